// Desktop on Windows: the shell's opener, and the console window that the
// system opened for the tool alone.
#include <cstdio>
#include <string>

#include <tovrel/platform/Utf8.h>
#include <tovrel/platform/win/WindowsHeaders.h>

#include <shellapi.h>  // needs the Windows headers first

#include "Desktop.h"

namespace tovrel::cli {

namespace {

std::wstring Wide(const std::string& utf8) {
    const std::u16string text = Utf8::ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

// COM on this thread for the time of a shell call (the shell's handlers
// may use it).
class ComForShell {
public:
    ComForShell()
        : initialised_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComForShell() {
        if (initialised_)
            CoUninitialize();
    }
    ComForShell(const ComForShell&) = delete;
    ComForShell& operator=(const ComForShell&) = delete;

private:
    bool initialised_;
};

}  // namespace

bool Desktop::Open(const std::string& file) {
    const std::wstring name = Wide(file);
    const ComForShell com;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The tool ends soon after: the shell finishes the call before it
    // returns.
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = name.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

void Desktop::HoldOwnConsole(const std::string& prompt) {
    DWORD processes[2] = {};
    if (GetConsoleProcessList(processes, 2) != 1)
        return;  // no console, or one that a command prompt keeps open
    // The window's keyboard, when standard input is still the console.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return;
    std::fputs(prompt.c_str(), stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0)
            return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
            return;
    }
}

}  // namespace tovrel::cli
