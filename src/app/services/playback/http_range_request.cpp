#include "services/playback/http_range_request.h"

#include <QList>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace mirelo::http {
namespace {

bool allDigits(QByteArrayView text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A run of ASCII digits as a number; nothing when empty or beyond 64 bits.
std::optional<qint64> number(QByteArrayView digits) {
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : digits) {
        const int digit = c - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        if (c <= ' ' || c >= 127) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<ByteSpan> parseRange(QByteArrayView header, qint64 expectedLength) {
    const QByteArrayView value = header.trimmed();
    constexpr QByteArrayView prefix = "bytes=";
    if (expectedLength < 1 || value.size() < prefix.size() ||
        value.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const QByteArrayView rangeText = value.sliced(prefix.size());
    const qsizetype dash = rangeText.indexOf('-');
    if (dash < 0) {
        return std::nullopt;
    }
    const QByteArrayView first = rangeText.first(dash);
    const QByteArrayView second = rangeText.sliced(dash + 1);
    if (!allDigits(first) || !allDigits(second)) {
        return std::nullopt;
    }
    if (!first.isEmpty()) {
        const std::optional<qint64> start = number(first);
        if (!start || *start >= expectedLength) {
            return std::nullopt;
        }
        qint64 end = expectedLength - 1;
        if (!second.isEmpty()) {
            const std::optional<qint64> given = number(second);
            if (!given) {
                // Beyond 64 bits is still beyond the end of the file.
                return ByteSpan{*start, expectedLength - 1};
            }
            if (*given < *start) {
                return std::nullopt;
            }
            end = std::min(*given, expectedLength - 1);
        }
        return ByteSpan{*start, end};
    }
    const std::optional<qint64> count = number(second);
    if (!count || *count <= 0) {
        return std::nullopt;
    }
    return ByteSpan{std::max<qint64>(expectedLength - *count, 0), expectedLength - 1};
}

HeadReading readRequestHead(QByteArrayView received) {
    const qsizetype blank = received.indexOf(QByteArrayView("\r\n\r\n"));
    if (blank < 0) {
        return {received.size() > maxHeadBytes ? HeadReading::Status::malformed
                                               : HeadReading::Status::incomplete,
                {}};
    }
    if (blank > maxHeadBytes) {
        return {HeadReading::Status::malformed, {}};
    }
    const QList<QByteArray> lines = received.first(blank).toByteArray().split('\n');
    const auto withoutReturn = [](QByteArray line) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return line;
    };
    const QList<QByteArray> requestLine = withoutReturn(lines.first()).split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !isToken(requestLine[1]) ||
        !requestLine[2].startsWith("HTTP/1.")) {
        return {HeadReading::Status::malformed, {}};
    }
    HeadReading reading{HeadReading::Status::complete, {}, blank + 4};
    reading.head.method = requestLine[0];
    const QByteArray& target = requestLine[1];
    const qsizetype query = target.indexOf('?');
    reading.head.path = query < 0 ? target : target.first(query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutReturn(lines[i]);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon))) {
            return {HeadReading::Status::malformed, {}};
        }
        reading.head.headers.insert(line.first(colon).toLower(), line.sliced(colon + 1).trimmed());
    }
    return reading;
}

bool namesLoopbackServer(QByteArrayView host, quint16 port) {
    const qsizetype colon = host.lastIndexOf(':');
    if (colon < 0 || host.sliced(colon + 1) != QByteArray::number(port)) {
        return false;
    }
    const QByteArrayView name = host.first(colon);
    return name == "127.0.0.1" || name.compare("localhost", Qt::CaseInsensitive) == 0;
}

bool isSafeHeaderValue(QByteArrayView value) {
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

QByteArray httpDate(const QDateTime& moment) {
    return QLocale::c()
        .toString(moment.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace mirelo::http
