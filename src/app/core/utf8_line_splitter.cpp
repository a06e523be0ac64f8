#include "core/utf8_line_splitter.h"

namespace mirelo {
namespace {

bool handOver(QByteArrayView line, const Utf8LineSplitter::LineHandler& onLine) {
    if (!line.isValidUtf8()) {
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
    const QByteArray rest = std::exchange(_pending, {});
    return rest.isEmpty() || handOver(rest, onLine);
}

} // namespace mirelo
