#include "core/utf8_line_splitter.h"

#include <QStringDecoder>

namespace mirelo {
namespace {

bool handOver(QByteArrayView bytes, const Utf8LineSplitter::LineHandler& onLine) {
    // Stateless: a sequence cut short at the end of the line is an error, not a state to keep.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString line = decoder.decode(bytes);
    if (decoder.hasError()) {
        return false;
    }
    onLine(line);
    return true;
}

} // namespace

bool Utf8LineSplitter::append(const QByteArray& bytes, const LineHandler& onLine) {
    _pending.append(bytes);
    qsizetype start = 0;
    for (qsizetype end = _pending.indexOf('\n'); end >= 0; end = _pending.indexOf('\n', start)) {
        if (!handOver(QByteArrayView(_pending).sliced(start, end - start), onLine)) {
            _pending.clear();
            return false;
        }
        start = end + 1;
    }
    _pending.remove(0, start);
    return true;
}

bool Utf8LineSplitter::finish(const LineHandler& onLine) {
    if (_pending.isEmpty()) {
        return true;
    }
    const QByteArray rest = std::exchange(_pending, {});
    return handOver(rest, onLine);
}

} // namespace mirelo
