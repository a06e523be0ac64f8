#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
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
    qsizetype headBytes = 0;
};

// Requests whose head is longer than this are refused.
constexpr qsizetype maxHeadBytes = 16 * 1024;

// The request head at the start of `received`: incomplete until the blank line has come,
// malformed when it is not HTTP/1.x or too long. `headBytes` is the length of the head with its
// blank line once it is complete.
HeadReading readRequestHead(QByteArrayView received);

// Whether a "host" header value names the server listening on 127.0.0.1 at `port`: that
// address or "localhost" (any letter case), with that port. Anything else may be a page that
// had its own name pointed at 127.0.0.1.
bool namesLoopbackServer(QByteArrayView host, quint16 port);

// Whether `value` can be sent as a header value as it is: printable ASCII and spaces only, so
// that no line break or other control character can end the header early.
bool isSafeHeaderValue(QByteArrayView value);

// A moment in the form of the "date" header: "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray httpDate(const QDateTime& moment);

} // namespace mirelo::http
