#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace mirelo {

// Cuts a byte stream into lines and decodes each as strict UTF-8. A line is handed over only
// once its "\n" has arrived (or at the end), so a character split between two reads is whole.
class Utf8LineSplitter {
public:
    using LineHandler = std::function<void(const QString& line)>;

    // Hands every complete line of `bytes` (without its "\n") to `onLine`. Returns false at
    // the first malformed byte sequence; nothing after it is handed over.
    bool append(const QByteArray& bytes, const LineHandler& onLine);
    // Hands over what is left after the last "\n". Returns false when it is malformed.
    bool finish(const LineHandler& onLine);

private:
    QByteArray _pending;
};

} // namespace mirelo
