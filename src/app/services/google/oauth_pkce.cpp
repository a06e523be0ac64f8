#include "services/google/oauth_pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace mirelo {

QString _randomUrlSafeString(int length) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    static constexpr int alphabetSize = sizeof(alphabet) - 1;
    static_assert(alphabetSize == 66);
    QString text;
    text.reserve(length);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i) {
        text.append(QLatin1Char(alphabet[random->bounded(alphabetSize)]));
    }
    return text;
}

QString pkceChallengeS256(const QString& verifier) {
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace mirelo
