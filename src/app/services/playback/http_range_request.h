#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <optional>

// Reading the requests the loopback range server answers. Pure functions over bytes.
namespace mirelo::http {

// Bytes `start` to `end` of a file, both included.
struct ByteSpan {
    qint64 start = 0;
    qint64 end = 0;
    bool operator==(const ByteSpan&) const = default;
};

// One "range" header value against a file of `expectedLength` bytes (above 0): a single range
// "bytes=a-b", "bytes=a-" or "bytes=-n" (any letter case, surrounding blanks ignored). Nothing
// when it does not parse or lies outside the file.
std::optional<ByteSpan> parseRange(QByteArrayView header, qint64 expectedLength);

struct RequestHead {
    QByteArray method;
    QByteArray path;                       // without its query
    QHash<QByteArray, QByteArray> headers; // names lower-cased, values trimmed
};

struct HeadReading {
    enum class Status { incomplete, complete, malformed } status = Status::incomplete;
    RequestHead head;
};

// Requests whose head is longer than this are refused.
constexpr qsizetype maxHeadBytes = 16 * 1024;

// The request head at the start of `received`: incomplete until the blank line has come,
// malformed when it is not HTTP/1.x or too long.
HeadReading readRequestHead(QByteArrayView received);

} // namespace mirelo::http
