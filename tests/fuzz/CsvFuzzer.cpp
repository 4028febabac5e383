// The CSV reader and record parser on any bytes: from a file, as one
// in-memory text, or as an array of lines. The first byte picks the way in
// and the column count; the rest is the CSV text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Variant.h>
#include "FuzzSupport.h"
#include "common/ErrorCollector.h"
#include "component/ComCsvData.h"
#include "csv/CsvRecordSet.h"
#include "csv/RecordView.h"

namespace {

using namespace tovrel;

enum class Way { kFile, kText, kLines, kParse };

bool Read(CsvRecordSet& report, Way way, std::string_view csv, int columns) {
    switch (way) {
        case Way::kFile: {
            const auto path = fuzz::ScratchFolder() / "input.csv";
            fuzz::WriteBytes(path, csv);
            return report.ReadFile(path.u16string(), u"001", columns, nullptr);
        }
        case Way::kText:
        case Way::kLines: {
            const std::u16string wide = CodePage932::ToWide(csv);
            VARIANT data = fuzz::CsvVariant(wide, way == Way::kLines);
            const bool ok = report.ReadData(ComCsvData::TextOf(data), u"001", columns, nullptr);
            VariantClear(&data);
            return ok;
        }
        case Way::kParse: {
            const std::string text(csv);  // ends at its first NUL, as the parser's contract says
            return report.Parse(text.c_str(), nullptr) && report.CheckFileLevel();
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const Way way = static_cast<Way>(data[0] & 3);
    const int columns = 1 + (data[0] >> 2);  // 1..64
    const std::string_view csv(reinterpret_cast<const char*>(data + 1), size - 1);

    {
        ErrorCollector errors;  // the input's own run
        CsvRecordSet report{errors};
        const bool ok = Read(report, way, csv, columns);
        const std::u16string detail = errors.TakeDetailText();
        fuzz::Require(fuzz::IsSortedDetailText(detail), "detail text shape");
        fuzz::Require(ok == detail.empty(), "a read fails exactly when it records an error");
        if (ok) {
            // Every stored record belongs to the kind and has the column count.
            for (int r = 0; r < report.RecordCount(); ++r) {
                fuzz::Require(report.GetCell(r, columns - 1) != nullptr, "column count");
                fuzz::Require(report.GetCell(r, columns) == nullptr, "column count");
                fuzz::Require(*report.GetCell(r, 0) == "001", "kind column");
            }
            fuzz::Require(report.CopyRecords(), "CopyRecords");
            const RecordView* view = report.View();
            fuzz::Require(view != nullptr && view->GetCount() == report.RecordCount(),
                          "generic view");
        }
        fuzz::Require(report.RecordCount() <= CsvRecordSet::kMaxRecords, "record limit");
    }
    return 0;
}
