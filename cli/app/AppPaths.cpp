#include "AppPaths.h"

#include <system_error>

namespace tovrel::cli {

namespace {

bool ValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t extra = lead < 0x80                    ? 0
                             : lead >= 0xC2 && lead <= 0xDF ? 1
                             : lead >= 0xE0 && lead <= 0xEF ? 2
                             : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                            : 4;
        if (extra == 4 || (extra > 0 && i + extra >= text.size()))
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> AppPaths::Checked(const std::string& name,
                                                       const std::filesystem::path& base) {
    if (name.empty() || !ValidUtf8(name))
        return std::nullopt;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
    std::filesystem::path path(std::u8string(name.begin(), name.end()));
    if (path.is_relative())
        path = base / path;
    return path.lexically_normal();
}

std::string AppPaths::Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path AppPaths::Unused(const std::filesystem::path& folder, const std::string& stem,
                                       const std::string& extension) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::string name = stem;
        if (n > 1)
            name += "-" + std::to_string(n);
        name += extension;
        std::filesystem::path candidate = folder / std::u8string(name.begin(), name.end());
        if (!std::filesystem::exists(candidate, ec) && !ec)
            return candidate;
        if (n > 9999)
            return candidate;
    }
}

}  // namespace tovrel::cli
