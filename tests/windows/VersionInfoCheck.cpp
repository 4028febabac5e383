// Prints a module's version information as Windows reads it
// (GetFileVersionInfoW), for scripts/test-windows to compare:
//
//   tovrel_version_info_check MODULE
//       Fixed=a.b.c.d            the numeric file version
//       ProductFixed=a.b.c.d     the numeric product version
//       NAME=text                each string of the first translation, UTF-8
//
// Exits 1 when the module has no version information or a string is
// missing.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each name is looked up in this order, and the output keeps it. A name added here becomes
// mandatory, since a missing string makes the exit code 1.
constexpr const wchar_t* kStrings[] = {L"CompanyName",  L"FileDescription", L"FileVersion",
                                       L"InternalName", L"LegalCopyright",  L"OriginalFilename",
                                       L"ProductName",  L"ProductVersion"};

// Converts in two calls: the first has no buffer and returns the size needed, which counts the
// terminator because the length is given as -1. A size of 0 (failure) or 1 (empty text) gives an
// empty string; "AB" gives 3, and the last resize cuts it to 2.
std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

// Each DWORD packs two 16-bit parts, the upper one first: high 0x00010002 and low 0x00030004 print
// as 1.2.3.4.
void PrintVersion(const char* label, DWORD high, DWORD low) {
    std::printf("%s=%lu.%lu.%lu.%lu\n", label, static_cast<unsigned long>(HIWORD(high)),
                static_cast<unsigned long>(LOWORD(high)), static_cast<unsigned long>(HIWORD(low)),
                static_cast<unsigned long>(LOWORD(low)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: tovrel_version_info_check MODULE\n", stderr);
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    std::vector<unsigned char> block(size);
    if (size == 0 || !GetFileVersionInfoW(argv[1], 0, size, block.data())) {
        std::puts("FAIL no version information");
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW returns pointers into block instead of copies, so block has to stay alive and
    // unchanged for as long as fixed, translations and value are read.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
        length < sizeof *fixed || fixed->dwSignature != VS_FFI_SIGNATURE) {
        std::puts("FAIL no fixed version information");
        return 1;
    }
    PrintVersion("Fixed", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    PrintVersion("ProductFixed", fixed->dwProductVersionMS, fixed->dwProductVersionLS);

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof *translations) {
        std::puts("FAIL no translation");
        return 1;
    }
    int status = 0;
    for (const wchar_t* name : kStrings) {
        wchar_t path[96];
        // Language and code page form an eight-digit hexadecimal key: 0x0409 and 0x04b0 give
        // \StringFileInfo\040904b0\ProductName. The longest name, OriginalFilename, makes 41
        // characters, well inside the 96.
        swprintf(path, sizeof path / sizeof *path, L"\\StringFileInfo\\%04x%04x\\%ls",
                 translations->language, translations->codePage, name);
        wchar_t* value = nullptr;
        if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &length) ||
            length == 0) {
            std::printf("FAIL %s missing\n", Utf8(name).c_str());
            // Goes on after a missing string, so one run reports each of them.
            status = 1;
            continue;
        }
        std::printf("%s=%s\n", Utf8(name).c_str(), Utf8(value).c_str());
    }
    return status;
}
