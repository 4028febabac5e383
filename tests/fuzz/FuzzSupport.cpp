/*
 * Shared helpers for the fuzz targets: aborting checks, scratch files, CSV input in variant form,
 * the list of bundled definition sets, and a validator for the detail error text. The scratch
 * folder and the definition list are built on first use and then kept for the whole process, so
 * each input reuses them. Failed checks and failed setup alike end in Require, which aborts.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <tuple>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/SafeArray.h>
#include "common/ErrorTable.h"
#include "definition/FormTable.h"
#include "xml/XercesSecurity.h"

namespace tovrel::fuzz {

namespace fs = std::filesystem;

// Aborting makes the fuzzer treat a broken rule as a crash and keep the input. Unlike assert, it
// also works in builds with NDEBUG.
void Require(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Made once per process, so parallel fuzzing processes do not overwrite each other's files. An
// unset or empty TMPDIR means /tmp.
const fs::path& ScratchFolder() {
    static const fs::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/tmp");
        std::string pattern = (base / "tovrel-fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        Require(mkdtemp(pattern.data()) != nullptr, "scratch folder");
        return fs::path(pattern);
    }();
    return folder;
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "writing a scratch file");
}

std::u16string Wide(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The caller owns the result and must release it with VariantClear. As lines, the text is cut at
// each line feed, which is dropped, while a carriage return stays: "a\nb\n" gives "a", "b" and an
// empty last element. Empty text gives one empty element.
VARIANT CsvVariant(const std::u16string& text, bool asLines) {
    const auto bstr = [](std::u16string_view t) {
        return SysAllocStringLen(t.data(), static_cast<uint32_t>(t.size()));
    };
    VARIANT v;
    VariantInit(&v);
    if (!asLines) {
        v.vt = VT_BSTR;
        v.bstrVal = bstr(text);
        return v;
    }
    std::vector<std::u16string_view> lines;
    const std::u16string_view all(text);
    size_t start = 0;
    for (size_t end; (end = all.find(u'\n', start)) != std::u16string_view::npos; start = end + 1)
        lines.push_back(all.substr(start, end - start));
    lines.push_back(all.substr(start));
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        LONG index = static_cast<LONG>(i);
        BSTR element = bstr(lines[i]);
        SafeArrayPutElement(v.parray, &index, element);
        // SafeArrayPutElement stores its own copy of the string, so this one has to be freed here.
        SysFreeString(element);
    }
    return v;
}

// This initialisation is not paired with a termination. Xerces counts them, so the paired calls
// made during each input do not shut the library down.
void HoldXmlLibrary() {
    XercesSecurity::InitializeLibrary();
}

const fs::path& BundledDefinitionFolder() {
    static const fs::path folder = TOVREL_FUZZ_DEFINITIONS;
    return folder;
}

// Splits names at the first underscore: "F1_2_vld.xml" has 12 characters, so the version starts at
// 3 and is 12 - 8 - 2 - 1 = 1 long, giving form "F1" and version "2".
const std::vector<DefinitionSet>& BundledDefinitions() {
    static const std::vector<DefinitionSet> sets = [] {
        std::vector<DefinitionSet> found;
        const std::string suffix = "_vld.xml";
        // With the error code, a folder that cannot be opened gives an empty loop instead of an
        // exception, and the check for an empty list reports it.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(BundledDefinitionFolder(), ec)) {
            const std::string name = entry.path().filename().string();
            const size_t underscore = name.find('_');
            if (name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
                underscore == std::string::npos)
                continue;
            const std::string form = name.substr(0, underscore);
            const std::string version =
                name.substr(underscore + 1, name.size() - suffix.size() - underscore - 1);
            // A set counts only if its form is in the table, which supplies the kind, and its
            // template file exists too.
            const FormTableRow* row = FormTable::FindByForm(Wide(form));
            if (row == nullptr ||
                !fs::exists(BundledDefinitionFolder() / (form + "_" + version + "_tpl.xml")))
                continue;
            found.push_back({std::u16string(row->kind), Wide(form), Wide(version)});
        }
        // Directory order is unspecified. Sorting lets the same selector byte pick the same set on
        // each run, so that saved inputs can be replayed.
        std::sort(found.begin(), found.end(), [](const DefinitionSet& a, const DefinitionSet& b) {
            return std::tie(a.form, a.version) < std::tie(b.form, b.version);
        });
        Require(!found.empty(), "bundled definitions");
        return found;
    }();
    return sets;
}

namespace {

// Takes at least the given number of digits, so "00012" reads as 12 and longer numbers pass too.
// The limit stops a long run of digits from overflowing. On success, at stands on the first
// character after the number.
bool ReadNumber(const std::u16string& text, size_t& at, size_t digits, long& value) {
    value = 0;
    const size_t start = at;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at] - u'0');
        if (value > 1'000'000'000)
            return false;
        ++at;
    }
    return at - start >= digits;
}

}  // namespace

// Expects entries of row, column and message code joined by hyphens and separated by commas, such
// as 00001-002-CODE. Empty text is valid.
bool IsSortedDetailText(const std::u16string& text) {
    size_t at = 0;
    // Lower than anything ReadNumber can produce, so the first entry always passes the order
    // check.
    std::tuple<long, long, int32_t> previous{-1, -1, -1};
    while (at < text.size()) {
        long row = 0;
        long column = 0;
        if (!ReadNumber(text, at, 5, row) || at >= text.size() || text[at++] != u'-' ||
            !ReadNumber(text, at, 3, column) || at >= text.size() || text[at++] != u'-')
            return false;
        const size_t end = std::min(text.find(u',', at), text.size());
        const int32_t messageNo = ErrorTable::MessageNoOf(text.substr(at, end - at));
        if (messageNo == 0)
            return false;
        const std::tuple<long, long, int32_t> entry{row, column, messageNo};
        // HCD6021E closes a cut list after the sorted entries.
        const bool closing = messageNo == HCD6021E && row == 0 && column == 0 && end == text.size();
        // The strict comparison rejects duplicates as well as wrong order: after row 1, column 2,
        // the same message must come at column 3 or later, or in a later row.
        if (!(previous < entry) && !closing)
            return false;
        previous = entry;
        at = end;
        // Steps over the comma as part of the test, so the next round starts at a row number.
        if (at < text.size() && ++at == text.size())
            return false;  // a trailing comma
    }
    return true;
}

}  // namespace tovrel::fuzz
