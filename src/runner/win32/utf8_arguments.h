#pragma once

#include <string>
#include <vector>
#include <windows.h>

namespace mirelo::win32 {

// The UTF-8 form of a UTF-16 text. A missing text gives an empty text; at most
// maxConvertedLength characters are read; a text that is not valid UTF-16, or converts to
// nothing, gives an empty text.
std::string utf8FromUtf16(const wchar_t* text);

inline constexpr int maxConvertedLength = 32767;

// Splits a command line into its arguments the Windows way (CommandLineToArgvW).
using CommandLineSplitter = LPWSTR*(WINAPI*)(LPCWSTR commandLine, int* count);

// The arguments of `commandLine` after the program's name, each in UTF-8. A command line that
// cannot be split gives none.
std::vector<std::string> argumentsAfterProgram(const wchar_t* commandLine,
                                               CommandLineSplitter split = CommandLineToArgvW);

} // namespace mirelo::win32
