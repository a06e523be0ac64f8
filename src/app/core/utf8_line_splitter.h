#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

namespace mirelo {

// Cuts a byte stream into lines, each checked to be strict UTF-8. A line is handed over only
// once its "\n" has arrived (or at the end), so a character split between two reads is whole.
class Utf8LineSplitter {
public:
    // Receives one line without its "\n", as valid UTF-8.
    using LineHandler = std::function<void(QByteArrayView line)>;

    // Hands every complete line of `bytes` to `onLine`. Returns false at the first malformed
    // byte sequence; nothing after it is handed over.
    bool append(const QByteArray& bytes, const LineHandler& onLine);
    // Hands over what is left after the last "\n". Returns false when it is malformed.
    bool finish(const LineHandler& onLine);
    // The bytes of the line still waiting for its "\n".
    qsizetype pendingSize() const { return _pending.size(); }

private:
    QByteArray _pending;
};

} // namespace mirelo
