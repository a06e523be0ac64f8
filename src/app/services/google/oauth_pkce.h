#pragma once

#include <QString>

namespace mirelo {

// `length` characters drawn uniformly from the 66 unreserved characters of RFC 7636
// ("A-Z a-z 0-9 - . _ ~") with the system's cryptographically secure random source.
QString _randomUrlSafeString(int length);

// The S256 code challenge of a PKCE verifier: base64url of the SHA-256 of its ASCII bytes, with
// no "=" padding.
QString pkceChallengeS256(const QString& verifier);

} // namespace mirelo
