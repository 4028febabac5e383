// The definition loader on any bytes: the input replaces either the
// validation file or the template file of one of the bundled definition
// sets, and a data conversion of that kind's example records runs through
// the pipeline on it (loading, checks, document building, finalisation).
// The first byte picks the file (bit 0) and the set (the rest).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <tovrel/platform/CodePage932.h>
#include "FuzzSupport.h"
#include "common/ErrorCollector.h"
#include "output/DocumentStore.h"
#include "pipeline/RunPipeline.h"

namespace {

namespace fs = std::filesystem;
using namespace tovrel;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example records of the kind, as the caller's in-memory text.
const std::u16string& ExampleText(const std::u16string& kind) {
    static std::u16string texts[7];
    static bool read[7] = {};
    const int index = kind.back() - u'0';
    if (index < 0 || index > 6)
        return texts[0];
    if (!read[index]) {
        const fs::path csv = fs::path(TOVREL_FUZZ_EXAMPLES) /
                             ("kind" + std::string(kind.begin(), kind.end()) + ".csv");
        texts[index] = CodePage932::ToWide(ReadAll(csv));
        read[index] = true;
    }
    return texts[index];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::HoldXmlLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const auto& sets = fuzz::BundledDefinitions();
    const fuzz::DefinitionSet& set = sets[(data[0] >> 1) % sets.size()];
    const bool fuzzTemplate = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const fs::path folder = fuzz::ScratchFolder() / "defs";
    fs::create_directories(folder);
    const std::string stem = std::string(set.form.begin(), set.form.end()) + "_" +
                             std::string(set.version.begin(), set.version.end());
    for (const char* suffix : {"_vld.xml", "_tpl.xml"}) {
        const bool fuzzed = (suffix[1] == 't') == fuzzTemplate;
        const fs::path target = folder / (stem + suffix);
        if (fuzzed)
            fuzz::WriteBytes(target, bytes);
        else
            fuzz::WriteBytes(target, ReadAll(fuzz::BundledDefinitionFolder() / (stem + suffix)));
    }

    {
        ErrorCollector errors;  // the input's own run
        DocumentStore store;
        RunPipeline manager{errors};
        const std::u16string folderText = folder.u16string();
        const bool ok =
            manager.SetUpDataConversion(set.kind.c_str(), set.version.c_str(), folderText.c_str(),
                                        u"fuzz", u"fuzz") &&
            manager.LoadValidationAndCsv(CsvInput::FromWide(ExampleText(set.kind)), nullptr) &&
            manager.LoadTemplate() &&
            manager.CheckAndBuildDocuments(store, nullptr) == StepResult::kDone &&
            manager.FinishOutput(store, nullptr) == StepResult::kDone;
        const std::u16string detail = errors.TakeDetailText();
        fuzz::Require(fuzz::IsSortedDetailText(detail), "detail text shape");
        if (ok)
            fuzz::Require(detail.empty(), "a successful run records no error");
    }
    return 0;
}
