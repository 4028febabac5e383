// The collector's part of an error-heavy check: 10000 records with 189
// faulty cells each. Per cell the check asks whether the cell already has an
// error, then records one; at the end it takes the detail text. Shared by the
// microbenchmark and the Windows timing program, so that both time the same
// work.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace tovrel::bench {

constexpr int32_t kErrorHeavyRecords = 10000;
constexpr int32_t kFaultyCellsPerRecord = 189;

// The length of the detail text, so that the work cannot be optimised away.
inline size_t RunErrorHeavyCheck(ErrorCollector& collector) {
    for (int32_t row = 1; row <= kErrorHeavyRecords; ++row) {
        for (int32_t column = 1; column <= kFaultyCellsPerRecord; ++column) {
            if (!collector.HasErrorAt(row, column))
                collector.AddError(HCD6034E, row, column);
        }
        if (!collector.HasErrorInRow(row))
            return 0;
    }
    return collector.TakeDetailText().size();
}

}  // namespace tovrel::bench
