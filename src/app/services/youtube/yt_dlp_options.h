#pragma once

#include <QString>
#include <QStringList>

namespace mirelo {

// The options every flat listing starts with: no user configuration, no chatter, UTF-8 output,
// a 15 s socket time-out and `retries` retries.
inline QStringList flatListingOptions(const QString& retries) {
    return {QStringLiteral("--ignore-config"),
            QStringLiteral("--quiet"),
            QStringLiteral("--no-warnings"),
            QStringLiteral("--encoding"),
            QStringLiteral("utf-8"),
            QStringLiteral("--socket-timeout"),
            QStringLiteral("15"),
            QStringLiteral("--retries"),
            retries,
            QStringLiteral("--flat-playlist")};
}

} // namespace mirelo
