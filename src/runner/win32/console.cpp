#include "console.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>

namespace mirelo::win32 {
namespace {

bool leadsSomewhere(DWORD standardHandle) {
    const HANDLE handle = GetStdHandle(standardHandle);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Reopens `stream` on the console; when that fails, descriptor `descriptor` is made a copy of
// the standard output's.
void reopenOnConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0) {
        _dup2(_fileno(stdout), descriptor);
    }
}

} // namespace

void attachToConsole() {
    const bool outputKept = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool errorKept = leadsSomewhere(STD_ERROR_HANDLE);
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && !(IsDebuggerPresent() && AllocConsole())) {
        return;
    }
    if (!outputKept) {
        reopenOnConsole(stdout, 1);
    }
    if (!errorKept) {
        reopenOnConsole(stderr, 2);
    }
    std::ios::sync_with_stdio();
}

} // namespace mirelo::win32
