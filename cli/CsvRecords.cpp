#include "CsvRecords.h"

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "common/ErrorCollector.h"
#include "csv/CsvRecordSet.h"
#include "platform/FileSystem.h"

namespace tovrel::cli {

CsvRecords CsvRecords::FromText(const std::string& ansi, const std::set<long>& wanted) {
    CsvRecords records;
    {
        ErrorCollector ignored;  // the run has reported its errors already
        CsvRecordSet parser(ignored);
        // At the record limit the parser stops with the records read so far,
        // which are all the component numbers.
        parser.Parse(ansi.c_str(), nullptr);
        records.count_ = parser.RecordCount();
        for (const long number : wanted) {
            if (number < 1 || number > records.count_)
                continue;
            const int index = static_cast<int>(number - 1);
            std::vector<std::string>& cells = records.cells_[number];
            for (int column = 0;; ++column) {
                const std::string* cell = parser.GetCell(index, column);
                if (cell == nullptr)
                    break;
                cells.push_back(Utf8::FromUtf16(CodePage932::ToWide(*cell)));
            }
        }
    }
    return records;
}

std::optional<std::string> CsvRecords::ReadFile(const std::string& path) {
    const std::u16string widePath = Utf8::ToUtf16(path);
    const std::optional<uint64_t> size = FileSystem::ReadableFileSize(widePath);
    if (!size || *size > CsvSource::kMaxFileSize)
        return std::nullopt;
    return FileSystem::ReadWholeFile(widePath);
}

const std::vector<std::string>* CsvRecords::Cells(long number) const {
    const auto found = cells_.find(number);
    return found == cells_.end() ? nullptr : &found->second;
}

}  // namespace tovrel::cli
