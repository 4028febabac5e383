// Stands in for the program that opens a file type: appends the names it
// was given, in UTF-8, one a line, to the file that TOVREL_OPEN_LOG names.
// scripts/test-windows registers it as the opener of .html files while it
// tests what tovrel.exe does with a file dropped onto it.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string out(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const wchar_t* log = _wgetenv(L"TOVREL_OPEN_LOG");
    if (log == nullptr)
        return 2;
    std::FILE* out = _wfopen(log, L"ab");
    if (out == nullptr)
        return 2;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", Utf8(argv[i]).c_str());
    return std::fclose(out) == 0 ? 0 : 2;
}
