#include "DefinitionFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <tovrel/platform/Utf8.h>
#include "common/Text.h"
#include "definition/FormTable.h"

namespace tovrel::cli {

namespace {

// A UTF-8 name as a path, and back: on Windows a path made of a narrow text
// reads it in the ANSI code page, and path::string() answers in it.
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

constexpr std::string_view kValidationSuffix = "_vld.xml";
constexpr std::string_view kTemplateSuffix = "_tpl.xml";

}  // namespace

std::string DefinitionFolder::Trimmed(const std::string& utf8) {
    return Utf8::FromUtf16(TrimText(std::u16string_view(Utf8::ToUtf16(utf8))));
}

std::string DefinitionFolder::FormOf(const std::string& kind) {
    const FormTableRow* row = FormTable::FindByKind(Utf8::ToUtf16(Trimmed(kind)));
    return row == nullptr ? std::string() : Utf8::FromUtf16(std::u16string(row->form));
}

std::vector<std::string> DefinitionFolder::VersionsOf(const std::string& folder,
                                                      const std::string& kind) {
    std::vector<std::string> versions;
    const std::string form = FormOf(kind);
    if (form.empty())
        return versions;
    const std::filesystem::path dir = PathOf(Trimmed(folder));
    const std::string prefix = form + "_";
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = Utf8Of(it->path().filename());
        if (!name.starts_with(prefix) || !name.ends_with(kValidationSuffix) ||
            name.size() <= prefix.size() + kValidationSuffix.size())
            continue;
        const std::string version =
            name.substr(prefix.size(), name.size() - prefix.size() - kValidationSuffix.size());
        std::error_code missing;
        if (std::filesystem::is_regular_file(
                dir / PathOf(prefix + version + std::string(kTemplateSuffix)), missing))
            versions.push_back(version);
    }
    std::sort(versions.begin(), versions.end());
    return versions;
}

std::string DefinitionFolder::Contents(const std::string& folder) {
    std::string text;
    for (const FormTableRow& row : FormTable::Rows()) {
        const std::string kind = Utf8::FromUtf16(std::u16string(row.kind));
        for (const std::string& version : VersionsOf(folder, kind))
            text.append(text.empty() ? "" : ", ")
                .append(kind)
                .append(" ")
                .append(Utf8::FromUtf16(std::u16string(row.form)))
                .append(" ")
                .append(version);
    }
    return text;
}

}  // namespace tovrel::cli
