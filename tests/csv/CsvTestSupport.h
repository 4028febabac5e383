// Helpers of the CSV tests: the stored records as a table, a cancellable
// job, and the debug log switched on into a fresh folder.
#pragma once

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/QoCDebugDump.h"
#include "component/ConvJob.h"
#include "csv/QoCDedCsvFile.h"

namespace tovrel::test {

using Table = std::vector<std::vector<std::string>>;

// Every stored value, read through the bounds-checked access.
inline Table Stored(const QoCDedCsvFile& csv) {
    Table table;
    for (int r = 0; r < csv.RecordCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; csv.GetCell(r, c) != nullptr; ++c)
            row.push_back(*csv.GetCell(r, c));
        table.push_back(row);
    }
    return table;
}

// A job whose cancel flag the test sets.
struct CancellableJob {
    std::atomic<bool> cancel{false};
    ConvJob job{nullptr, nullptr, &cancel};
};

class CsvLogCapture {
public:
    CsvLogCapture() {
        const char* tmp = std::getenv("TMPDIR");
        const std::optional<std::string> saved =
            tmp ? std::optional<std::string>(tmp) : std::nullopt;
        ::setenv("TMPDIR", dir_.path().c_str(), 1);
        ::setenv("TOVREL_OUTPUT", "1", 1);
        QoCDebugDump::Init();
        path_ = QoCDebugDump::LogPath();
        if (saved)
            ::setenv("TMPDIR", saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    ~CsvLogCapture() { ::unsetenv("TOVREL_OUTPUT"); }

    // True when a record names the method and carries the message (UTF-8).
    bool Has(const std::string& method, const std::string& message) const {
        return ReadFileBytes(path_).find(method + "--\n" + ToSjis(message) + "\n") !=
               std::string::npos;
    }

private:
    TempDir dir_;
    std::string path_;
};

}  // namespace tovrel::test
