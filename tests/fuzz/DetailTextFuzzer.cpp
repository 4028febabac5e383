// The detail error text: any sequence of recorded errors (and unexpected
// errors) gives a sorted text without duplicates, of at most 100000
// entries, that the tool's reader takes back entry for entry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ErrorEntries.h"
#include "FuzzSupport.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace {

using namespace tovrel;

constexpr size_t kMaxEntries = 100000;
constexpr int32_t kMessageCount = 85;  // rows of the error table, 0 included

// Rows and columns as the component records them, plus the odd ones.
int32_t Position(uint8_t a, uint8_t b) {
    switch (a >> 5) {
        case 0:
            return 0;
        case 1:
            return 99999;
        default:
            return (a & 0x1F) << 8 | b;  // 0..8191
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ErrorCollector collector;
    std::set<std::tuple<int32_t, int32_t, int32_t>> expected;
    // Five bytes an error; a last byte 0xFF records 1000 errors in
    // consecutive rows, so that long lists are cheap to reach (the cut at
    // 100000 entries is there too, though rarely reached).
    for (size_t at = 0; at + 5 <= size; at += 5) {
        const uint8_t* e = data + at;
        const int32_t messageNo = e[0] % kMessageCount;
        if (messageNo == 0) {
            collector.SetUnexpectedError();
            expected = {{0, 0, HCD6000E}};
            continue;
        }
        const int32_t row = Position(e[1], e[2]);
        const int32_t column = Position(e[3], e[4]) & 0x3FF;
        const int repeat = e[4] == 0xFF ? 1000 : 1;
        for (int i = 0; i < repeat; ++i) {
            collector.AddError(messageNo, row + i, column);
            expected.insert({row + i, column, messageNo});
        }
    }
    const std::u16string text = collector.TakeDetailText();
    fuzz::Require(!collector.HasErrors(), "the collector is empty afterwards");
    fuzz::Require(fuzz::IsSortedDetailText(text), "detail text shape");

    const std::vector<cli::ErrorEntry> entries = cli::ErrorEntries::Parse(text);
    std::vector<std::tuple<int32_t, int32_t, int32_t>> want(expected.begin(), expected.end());
    if (want.size() > kMaxEntries) {
        want.resize(kMaxEntries - 1);
        want.push_back({0, 0, HCD6021E});
    }
    fuzz::Require(entries.size() == want.size(), "one entry per distinct error");
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [row, column, messageNo] = want[i];
        fuzz::Require(entries[i].row == row && entries[i].column == column, "entry position");
        fuzz::Require(fuzz::Wide(entries[i].code) == ErrorTable::CodeOf(messageNo), "entry code");
        fuzz::Require(!entries[i].message.empty(), "every code has its message");
    }
    return 0;
}
