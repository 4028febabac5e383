// Helpers of the CSV tests: the stored records as a table, a cancellable
// job, and the debug log switched on into a fresh folder.
#pragma once

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TestRun.h"
#include "TestSupport.h"
#include "common/DebugLog.h"
#include "csv/CsvSource.h"

namespace tovrel::test {

using Table = std::vector<std::vector<std::string>>;

// Every stored value, read through the bounds-checked access.
inline Table Stored(const CsvSource& csv) {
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
    TestRun job{nullptr, &cancel};
};

}  // namespace tovrel::test
