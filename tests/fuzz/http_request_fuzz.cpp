// libFuzzer target: any bytes as a request head for the loopback range server, and every
// header value of it as a range against a few file lengths.
#include "services/playback/http_range_request.h"

#include <cstdint>
#include <cstdlib>

using namespace mirelo::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const HeadReading reading = readRequestHead(input);
    QList<QByteArray> values{input.toByteArray()};
    if (reading.status == HeadReading::Status::complete) {
        if (reading.head.method.isEmpty() || reading.head.path.contains('?')) {
            std::abort();
        }
        values.append(reading.head.headers.values());
    }
    for (const QByteArray& value : values) {
        for (const qint64 length : {qint64(1), qint64(1000), qint64(1) << 40}) {
            const std::optional<ByteSpan> span = parseRange(value, length);
            if (span && (span->start < 0 || span->start > span->end || span->end >= length)) {
                std::abort();
            }
        }
    }
    return 0;
}
