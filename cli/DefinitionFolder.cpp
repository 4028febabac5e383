/*
 * Works out which form versions a folder can serve. A kind is first mapped to its form code
 * through the library's table; the engine then lists the versions it finds for that kind, and
 * those lacking a template are dropped. Contents repeats this for every kind and joins the results
 * into one text. Nothing is cached: each listing builds a new Engine.
 */
#include "DefinitionFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <tovrel/text.h>
#include <tovrel/tovrel.h>

namespace tovrel::cli {

namespace {

constexpr std::string_view kTemplateSuffix = "_tpl.xml";

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::string DefinitionFolder::Trimmed(const std::string& utf8) {
    // The namespace must stay: without it the name would resolve to this same function, which
    // would call itself without end.
    return tovrel::Trimmed(utf8);
}

std::string DefinitionFolder::FormOf(const std::string& kind) {
    const std::string trimmed = Trimmed(kind);
    for (const KindInfo& info : Kinds())
        if (info.kind == trimmed)
            return info.form;
    return std::string();
}

// The library lists the validation files; a version counts here only with
// its template beside it.
std::vector<std::string> DefinitionFolder::VersionsOf(const std::string& folder,
                                                      const std::string& kind) {
    std::vector<std::string> versions;
    const std::string form = FormOf(kind);
    if (form.empty())
        return versions;
    const std::filesystem::path dir = PathOf(Trimmed(folder));
    const Engine engine({dir});
    for (std::string& version : engine.FormVersions(Trimmed(kind))) {
        // With an error code, a path that cannot be examined counts as a missing template instead
        // of throwing.
        std::error_code missing;
        if (std::filesystem::is_regular_file(
                dir / PathOf(std::string(form).append("_").append(version).append(kTemplateSuffix)),
                missing))
            versions.push_back(std::move(version));
    }
    return versions;
}

std::string DefinitionFolder::Contents(const std::string& folder) {
    std::string text;
    // A kind without a usable version adds nothing, not even a separator.
    for (const KindInfo& kind : Kinds())
        for (const std::string& version : VersionsOf(folder, kind.kind))
            text.append(text.empty() ? "" : ", ")
                .append(kind.kind)
                .append(" ")
                .append(kind.form)
                .append(" ")
                .append(version);
    return text;
}

}  // namespace tovrel::cli
