// Helpers of the fuzz targets: a scratch folder, the bundled definitions,
// and the checks that every run's outcome must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <tovrel/platform/Variant.h>

namespace tovrel::fuzz {

// Aborts (a finding) with the text when the condition does not hold.
void Require(bool condition, const char* what);

// A folder of its own below the temporary folder, for the whole process.
const std::filesystem::path& ScratchFolder();
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// One form and version of the bundled definitions: both files present.
struct DefinitionSet {
    std::u16string kind;     // "001".."006"
    std::u16string form;     // "TEG800"..
    std::u16string version;  // as in the file names
};
// Every set in the folder, in name order; read once.
const std::vector<DefinitionSet>& BundledDefinitions();
const std::filesystem::path& BundledDefinitionFolder();

// True for the empty text and for "rrrrr-ccc-HCDnnnnE" entries of codes in
// the error table, joined by ",", sorted and without duplicates.
bool IsSortedDetailText(const std::u16string& text);

std::u16string Wide(std::string_view ascii);

// The caller's CSV data: one text, or an array with one element per line
// (split at LF). The VARIANT owns what it holds (VariantClear).
VARIANT CsvVariant(const std::u16string& text, bool asLines);

// Starts one use of the XML library for the whole process, so that the runs
// do not each start and end it (LLVMFuzzerInitialize).
void HoldXmlLibrary();

}  // namespace tovrel::fuzz
