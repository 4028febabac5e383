// The entry of tovrel.exe: the command line arrives as UTF-16 and goes to
// the tool as UTF-8, as on Linux; the console shows the tool's UTF-8 output
// (its code page is set to UTF-8 for the run and put back afterwards).
// Redirected output gets the same bytes as on Linux.
#include <string>
#include <vector>

#include <tovrel/platform/win/WindowsHeaders.h>

// cli/main.cpp's main, compiled under this name for Windows.
int ToolMain(int argc, char** argv);

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string out(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// The console's output code page for the life of the tool.
class ConsoleCodePage {
public:
    ConsoleCodePage() : previous_(GetConsoleOutputCP()) {
        if (previous_ != 0 && previous_ != CP_UTF8)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~ConsoleCodePage() {
        if (previous_ != 0 && previous_ != CP_UTF8)
            SetConsoleOutputCP(previous_);
    }
    ConsoleCodePage(const ConsoleCodePage&) = delete;
    ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

private:
    UINT previous_;  // 0 without a console
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        std::vector<std::string> arguments;
        arguments.reserve(static_cast<size_t>(argc));
        for (int i = 0; i < argc; ++i)
            arguments.push_back(Utf8(argv[i]));
        std::vector<char*> pointers;
        pointers.reserve(arguments.size() + 1);
        for (std::string& argument : arguments)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        const ConsoleCodePage codePage;
        return ToolMain(argc, pointers.data());
    } catch (...) {
        return 2;  // no memory for the command line; the tool's own failures are caught inside
    }
}
