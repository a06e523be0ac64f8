#include "utf8_arguments.h"

#include <cwchar>
#include <shellapi.h>

namespace mirelo::win32 {

std::string utf8FromUtf16(const wchar_t* text) {
    if (!text) {
        return {};
    }
    const int length = static_cast<int>(wcsnlen(text, maxConvertedLength));
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string converted(static_cast<size_t>(size), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length,
                                            converted.data(), size, nullptr, nullptr);
    if (written != size) {
        return {};
    }
    return converted;
}

std::vector<std::string> argumentsAfterProgram(const wchar_t* commandLine,
                                               CommandLineSplitter split) {
    int count = 0;
    LPWSTR* arguments = split(commandLine, &count);
    if (!arguments) {
        return {};
    }
    std::vector<std::string> converted;
    for (int index = 1; index < count; ++index) {
        converted.push_back(utf8FromUtf16(arguments[index]));
    }
    LocalFree(arguments);
    return converted;
}

} // namespace mirelo::win32
