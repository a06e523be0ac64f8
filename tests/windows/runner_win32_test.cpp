// The Windows-only code of the mirelo executable, run under Windows or Wine:
//   runner_win32_test.exe RUNNER_EXE
// RUNNER_EXE is the real entry point and resources linked with a stand-in application
// (stub_application.cpp). Prints one line per failed check and "N passed, M failed".
#include "com_apartment.h"
#include "dpi_scaling.h"
#include "resource_ids.h"
#include "title_bar_theme.h"
#include "utf8_arguments.h"
#include "window_placement.h"

#include <cstdio>
#include <objbase.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace mirelo::win32;

namespace {

int passed = 0;
int failed = 0;

void check(bool condition, const char* what) {
    if (condition) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what);
    }
}

std::string hex(const std::string& bytes) {
    std::string text;
    char pair[3];
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

const wchar_t* const personalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void setAppsUseLightTheme(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_DWORD, &value,
                    sizeof value);
}

void removeAppsUseLightTheme() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
}

// What the title-bar code asked of the window manager.
struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
};
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    attributeCalls.push_back(
        {window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1});
    return S_OK;
}

LPWSTR* WINAPI unsplittable(LPCWSTR, int* count) {
    *count = 0;
    return nullptr;
}

HWND makeWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RunnerTestWindow";
    RegisterClassW(&windowClass);
    // Without a frame, so that no screen, however small, limits its size.
    return CreateWindowExW(0, windowClass.lpszClassName, L"test", WS_POPUP, 0, 0, 100, 100, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

void utf16Rules() {
    check(utf8FromUtf16(nullptr).empty(), "a missing text gives an empty text");
    check(utf8FromUtf16(L"").empty(), "an empty text stays empty");
    check(hex(utf8FromUtf16(L"caf\u00e9 \u65e5\u672c \U0001F600")) ==
              "636166c3a920e697a5e69cac20f09f9880",
          "accents, CJK and a surrogate pair become their UTF-8 bytes");
    check(utf8FromUtf16(L"a\xD800z").empty(), "a lone high surrogate makes the text empty");
    check(utf8FromUtf16(L"\xDC00").empty(), "a lone low surrogate makes the text empty");

    const std::wstring longText(40000, L'x');
    check(utf8FromUtf16(longText.c_str()) == std::string(maxConvertedLength, 'x'),
          "at most 32767 characters are read");
    // The cut falls between the two halves of the last character: what is read is not UTF-16.
    const std::wstring cutPair = std::wstring(maxConvertedLength - 1, L'x') + L"\U0001F600";
    check(utf8FromUtf16(cutPair.c_str()).empty(), "a surrogate pair cut by the limit gives empty");
}

void commandLineArguments() {
    const std::vector<std::string> arguments = argumentsAfterProgram(
        L"\"C:\\Program Files\\Mirelo\\mirelo.exe\" \"caf\u00e9 cr\u00e8me\" --endpoints "
        L"C:\\donn\u00e9es\\h\u00f4tes.json a\\\\\\\"b \"\"");
    check(arguments.size() == 5, "the program's name is not among the arguments");
    if (arguments.size() == 5) {
        check(hex(arguments[0]) == hex("caf\xc3\xa9 cr\xc3\xa8me"),
              "a quoted argument with accents");
        check(arguments[1] == "--endpoints", "an option");
        check(hex(arguments[2]) == hex("C:\\donn\xc3\xa9"
                                       "es\\h\xc3\xb4tes.json"),
              "backslashes of a path are kept");
        check(arguments[3] == "a\\\"b", "backslashes before a quote follow the Windows rules");
        check(arguments[4].empty(), "an empty quoted argument is kept");
    }
    check(argumentsAfterProgram(L"mirelo.exe").empty(), "the program alone gives no arguments");
    check(argumentsAfterProgram(L"mirelo.exe a b", unsplittable).empty(),
          "a command line that cannot be split gives no arguments");
    check(argumentsAfterProgram(L"mirelo.exe ok \"x\xD800y\"") ==
              std::vector<std::string>({"ok", ""}),
          "an argument that is not valid UTF-16 becomes empty, the others stay");
}

void dpiScaling() {
    const WindowRect logical{10, 10, 1280, 720};
    check(scaledToDpi(logical, 96) == logical, "100 % keeps the logical rectangle");
    check(scaledToDpi(logical, 144) == WindowRect{15, 15, 1920, 1080},
          "150 % gives (15, 15) and 1920 x 1080");
    check(scaledToDpi(logical, 120) == WindowRect{12, 12, 1600, 900}, "125 %");
    check(scaledToDpi(logical, 168) == WindowRect{17, 17, 2240, 1260}, "175 % is truncated");

    const HWND window = makeWindow();
    check(window != nullptr, "a window can be made");
    check(placeWindow(window, logical), "the window is placed");
    RECT placed{};
    GetWindowRect(window, &placed);
    const WindowRect expected = scaledToDpi(logical, monitorDpi(POINT{10, 10}));
    check(WindowRect{placed.left, placed.top, placed.right - placed.left,
                     placed.bottom - placed.top} == expected,
          "the window is where the scale of its monitor puts it");
    DestroyWindow(window);
}

void titleBarTheme() {
    setAppsUseLightTheme(0);
    check(appsUseDarkMode() == true, "AppsUseLightTheme 0 is the dark app mode");
    setAppsUseLightTheme(1);
    check(appsUseDarkMode() == false, "AppsUseLightTheme 1 is the light app mode");
    removeAppsUseLightTheme();
    check(!appsUseDarkMode().has_value(), "no value: nothing is known");

    const HWND window = makeWindow();
    attributeCalls.clear();
    applyTitleBarTheme(window, recordAttribute);
    check(attributeCalls.empty(), "without a value the title bar is left as Windows draws it");

    setAppsUseLightTheme(0);
    check(followTitleBarTheme(window, recordAttribute), "the window's messages are followed");
    check(attributeCalls.size() == 1 && attributeCalls[0].window == window &&
              attributeCalls[0].attribute == 20 && attributeCalls[0].value == TRUE,
          "dark from the start: attribute 20 set to true");

    setAppsUseLightTheme(1);
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    check(attributeCalls.size() == 2 && attributeCalls[1].value == FALSE,
          "a colour change applies the light title bar again");

    DestroyWindow(window);
    removeAppsUseLightTheme();
}

void comApartment() {
    const ComApartment apartment;
    check(apartment.initialized(), "COM is initialised");
    // Asking for another apartment model on the same thread is refused.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    check(again == RPC_E_CHANGED_MODE, "the thread is a single-threaded apartment");
    if (SUCCEEDED(again)) {
        CoUninitialize();
    }
}

std::string resourceText(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const HRSRC found = FindResourceW(module, name, type);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (!loaded) {
        return {};
    }
    return std::string(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(module, found));
}

std::wstring versionString(const std::vector<char>& block, const wchar_t* name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) {
        return {};
    }
    return static_cast<const wchar_t*>(value);
}

void resources(const wchar_t* runner) {
    const HMODULE module =
        LoadLibraryExW(runner, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(module != nullptr, "the runner's resources can be read");
    if (!module) {
        return;
    }
    check(FindResourceW(module, MAKEINTRESOURCEW(MIRELO_ICON_GROUP), RT_GROUP_ICON) != nullptr,
          "icon group 101");
    const std::string manifest =
        resourceText(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    check(manifest.find("level=\"asInvoker\"") != std::string::npos, "runs as the invoker");
    check(manifest.find(">PerMonitorV2<") != std::string::npos, "per-monitor (v2) DPI awareness");
    check(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
          "Windows 10 compatibility");
    FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(runner, &ignored);
    std::vector<char> block(size);
    check(size > 0 && GetFileVersionInfoW(runner, 0, size, block.data()), "a version block");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (size > 0 &&
        VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        check(fixed->dwFileVersionMS == MAKELONG(0, 1) && fixed->dwFileVersionLS == MAKELONG(1, 0),
              "file version 1.0.0.1");
        check(fixed->dwProductVersionMS == MAKELONG(0, 1) &&
                  fixed->dwProductVersionLS == MAKELONG(1, 0),
              "product version 1.0.0.1");
    }
    check(versionString(block, L"FileVersion") == L"1.0.0+1", "FileVersion 1.0.0+1");
    check(versionString(block, L"ProductVersion") == L"1.0.0+1", "ProductVersion 1.0.0+1");
    check(versionString(block, L"FileDescription") == L"mirelo", "description mirelo");
    check(versionString(block, L"InternalName") == L"mirelo", "internal name mirelo");
    check(versionString(block, L"ProductName") == L"mirelo", "product name mirelo");
    check(versionString(block, L"OriginalFilename") == L"mirelo.exe", "original name mirelo.exe");
}

// Runs the real entry point with `commandLine` and gives what it printed (lines ending in "\n").
std::string runRunner(const wchar_t* runner, std::wstring commandLine, DWORD* exitCode) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inheritable, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string output;
    if (CreateProcessW(runner, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(writeEnd);
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            for (DWORD index = 0; index < read; ++index) {
                if (buffer[index] != '\r') {
                    output += buffer[index];
                }
            }
        }
        WaitForSingleObject(process.hProcess, 30000);
        GetExitCodeProcess(process.hProcess, exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    } else {
        CloseHandle(writeEnd);
    }
    CloseHandle(readEnd);
    return output;
}

void entryPoint(const wchar_t* runner) {
    DWORD exitCode = 99;
    const std::string output = runRunner(
        runner, L"mirelo.exe \"\u00e9t\u00e9 \u65e5\u672c\" --endpoints x.json", &exitCode);
    check(exitCode == 0, "the entry point's exit code is the application's");
    const std::string expected = "arguments 3\n"
                                 "c3a974c3a920e697a5e69cac\n" +
                                 hex("--endpoints") + "\n" + hex("x.json") + "\n";
    check(output.rfind(expected, 0) == 0,
          "the application receives the arguments after the program's name in UTF-8, on the "
          "standard output the runner was given");
    const WindowRect placed = scaledToDpi({10, 10, 1280, 720}, monitorDpi(POINT{10, 10}));
    char line[80];
    std::snprintf(line, sizeof line, "window %d %d %d %d\n", placed.x, placed.y, placed.width,
                  placed.height);
    check(output.find(line) != std::string::npos,
          "the window handed to the runner is placed at (10, 10), 1280 x 720 logical");
    if (failed) {
        std::printf("runner printed:\n%s", output.c_str());
    }
}

} // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::printf("usage: runner_win32_test.exe RUNNER_EXE\n");
        return 2;
    }
    utf16Rules();
    commandLineArguments();
    dpiScaling();
    titleBarTheme();
    comApartment();
    resources(argv[1]);
    entryPoint(argv[1]);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
