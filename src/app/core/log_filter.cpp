#include "core/log_filter.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace mirelo::logfilter {
namespace {

QString jsonEscaped(const QString& text, bool escapeSlash) {
    QString escaped;
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\' || (escapeSlash && c == u'/')) {
            escaped += u'\\';
            escaped += c;
        } else if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (c == u'\r') {
            escaped += QStringLiteral("\\r");
        } else if (c == u'\t') {
            escaped += QStringLiteral("\\t");
        } else if (c.unicode() < 0x20) {
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString withoutAddressDetails(const QString& line) {
    if (!line.contains(QLatin1String("://")) && !line.contains(QLatin1String(":\\/\\/"))) {
        return line;
    }
    // 1: scheme and separator, 2: user information, 3: host and path, 4: query and fragment.
    static const QRegularExpression address(
        QStringLiteral(R"(\b([A-Za-z][A-Za-z0-9+.\-]*:(?://|\\/\\/))([^\s"'<>/\\?#@]*@)?)"
                       R"(([^\s"'<>?#]*)([?#][^\s"'<>]*)?)"));
    QString result = line;
    result.replace(address, QStringLiteral("\\1\\3"));
    return result;
}

QStringList secretForms(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    QSet<QString> forms{
        secret,
        QString::fromLatin1(QUrl::toPercentEncoding(secret)),
        QString::fromLatin1(QUrl::toPercentEncoding(secret, "/:@!$'()*,;")),
        jsonEscaped(secret, false),
        jsonEscaped(secret, true),
    };
    QStringList sorted(forms.cbegin(), forms.cend());
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    return sorted;
}

QString onOneLine(const QString& line) {
    const auto isControl = [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f;
    };
    if (std::none_of(line.cbegin(), line.cend(), isControl)) {
        return line;
    }
    QString result;
    result.reserve(line.size() + 8);
    for (const QChar c : line) {
        if (c == u'\n') {
            result += QStringLiteral("\\n");
        } else if (c == u'\r') {
            result += QStringLiteral("\\r");
        } else if (isControl(c)) {
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace mirelo::logfilter
