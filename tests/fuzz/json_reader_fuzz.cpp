// libFuzzer target: any bytes as JSON read from outside (a yt-dlp line, an HTTP answer, a file),
// through the depth-limited reader and the flat entry reader of yt-dlp's listings. Whatever they
// accept is walked whole (copy, comparison, text), which must never run out of stack.
#include "core/json.h"
#include "services/youtube/flat_entry_reader.h"

#include <cstdint>
#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    if (const std::optional<Json> parsed = parseJsonUtf8(input, &error)) {
        const Json copy = *parsed;
        if (copy != *parsed || !error.isEmpty()) {
            std::abort();
        }
        (void)copy.dump(-1, ' ', false, Json::error_handler_t::replace);
    } else if (error.isEmpty()) {
        std::abort();
    }
    static FlatEntryReader reader;
    if (const std::optional<Json> entry = reader.read(input)) {
        if (!entry->is_object()) {
            std::abort();
        }
        (void)Json(*entry).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return 0;
}
