// Column validation over the largest CSV the limits allow: 10000 records of
// 224 columns, every column with a validator read from a definition, as a
// run checks them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "BenchErrors.h"
#include "common/ErrorCollector.h"
#include "csv/CsvRecordSet.h"
#include "validation/CheckList.h"
#include "xml/DomCursor.h"

namespace {

using tovrel::CheckList;
using tovrel::CsvRecordSet;

constexpr int kRecords = 10000;
constexpr int kColumns = 224;

// Makes a 13-digit number whose first digit is a check digit over the other twelve. Seed 0 gives
// the body 074185296307; its weighted sum is 72, 72 % 9 is 0, and the result is 9074185296307.
std::string CorporateNumber(unsigned seed) {
    std::string body;
    // The shift binds tighter than the exclusive or, so the position is mixed into the shifted
    // seed before the last decimal digit is taken.
    for (int i = 0; i < 12; ++i)
        body += static_cast<char>('0' + (seed >> (i % 8) ^ i * 7) % 10);
    int sum = 0;
    // Weights alternate 2, 1 from the left. The check digit is 9 minus the remainder by 9, so it
    // lies between 1 and 9 and the number has no leading zero.
    for (int i = 0; i < 12; ++i)
        sum += (body[i] - '0') * (i % 2 == 0 ? 2 : 1);
    return std::to_string(9 - sum % 9) + body;
}

// The kind of content and checks of a column, by its 1-based number. The
// data are valid throughout, as in most runs; the or-groups are empty in
// every other record and pass through the column after them.
enum class Shape { Kind, Group, CorporateNumber, Code, Amount, Text, Latin, OrGroup };

Shape ShapeOf(int column) {
    if (column == 1)
        return Shape::Kind;
    if (column == 2)
        return Shape::Group;
    if (column == 3)
        return Shape::CorporateNumber;
    // Must come before the switch, since multiples of 20 are multiples of 4 too and would become
    // Code. The column after each of them, such as 21 or 221, leaves remainder 1 and is an Amount,
    // which is filled in every record.
    if (column % 20 == 0)
        return Shape::OrGroup;
    switch (column % 4) {
        case 0:
            return Shape::Code;
        case 1:
            return Shape::Amount;
        case 2:
            return Shape::Text;
        default:
            return Shape::Latin;
    }
}

std::string Cell(int column, int record) {
    switch (ShapeOf(column)) {
        case Shape::Kind:
            return "001";
        case Shape::Group:
            // Ten records in a row share a group: 0 to 9 are G0, 9990 to 9999 are G999.
            return "G" + std::to_string(record / 10);
        case Shape::CorporateNumber:
            // The unsigned product wraps around at 32 bits, which is well defined, and spreads
            // neighbouring records over different seeds.
            return CorporateNumber(static_cast<unsigned>(record) * 2654435761u);
        case Shape::Code:
            return std::to_string(1 + (record + column) % 3);
        case Shape::Amount:
            // Needs 64 bits: record 9999 gives 12345670000 before the remainder and 345669916
            // after it. The result has at most ten digits, within the length and range that Valids
            // sets.
            return std::to_string((int64_t{record} + 1) * 1234567 % 1000000007);
        case Shape::Text:
            return "東京都千代田区";
        case Shape::Latin:
            return "Pol-" + std::to_string(record);
        case Shape::OrGroup:
            return record % 2 == 0 ? "" : "x";
    }
    // Each enumerator returns inside the switch; this only gives the function a value on every
    // path.
    return "";
}

// Must agree with Cell: a change to the cells or to these checks alone can turn valid data into
// failures and so alter what the benchmark measures.
std::string Valids(int column) {
    switch (ShapeOf(column)) {
        case Shape::Kind:
            return R"(<valid id="exist" messageId="HCD6034E"/><valid id="contain" value="001" messageId="HCD6025E"/>)";
        case Shape::Group:
            return R"(<valid id="exist" messageId="HCD6034E"/><valid id="charSet" value="alphaNumeric"/>)"
                   R"(<valid id="length" max="20" messageId="HCD6050E"/>)";
        case Shape::CorporateNumber:
            return R"(<valid id="charSet" value="numeral"/><valid id="length" value="13" messageId="HCD6048E"/>)"
                   R"(<valid id="format" value="checkDigits"/>)";
        case Shape::Code:
            return R"(<valid id="charSet" value="numeral"/><valid id="contain" value="1 2 3" messageId="HCD6049E"/>)";
        case Shape::Amount:
            return R"(<valid id="exist" messageId="HCD6034E"/><valid id="charSet" value="numeral"/>)"
                   R"(<valid id="length" max="15" messageId="HCD6045E"/>)"
                   R"(<valid id="range" min="0" max="999999999999999" messageId="HCD6046E"/>)";
        case Shape::Text:
            return R"(<valid id="klvString" messageId="HCD6023E"/><valid id="length" max="50" messageId="HCD6059E"/>)";
        case Shape::Latin:
            return R"(<valid id="charSet" value="latinString"/><valid id="length" max="30" messageId="HCD6036E"/>)";
        case Shape::OrGroup:
            // Names the column itself and the next one, by 1-based number: column 20 gives "20
            // 21". In even records the first is empty and the amount in the second satisfies the
            // group.
            return R"(<valid id="exist" checkColumns=")" + std::to_string(column) + " " +
                   std::to_string(column + 1) + R"(" conditions="or" messageId="HCD6034E"/>)";
    }
    return "";
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Workload {
    std::unique_ptr<CsvRecordSet> records;
    std::vector<std::unique_ptr<CheckList>> validators;
    size_t csvBytes = 0;  // the CSV file's size in code page 932

    // Builds the records first, because each validator is initialised with a pointer to them. A
    // definition that does not parse leaves the validator list empty, which the benchmark checks
    // before it starts.
    Workload() {
        std::string csv;
        csv.reserve(size_t{20} << 20);
        for (int r = 0; r < kRecords; ++r) {
            for (int c = 1; c <= kColumns; ++c) {
                if (c > 1)
                    csv += ',';
                csv += Cell(c, r);
            }
            csv += "\r\n";
        }
        const std::u16string wide = tovrel::Utf8::ToUtf16(csv);
        // Converted back only to get the size, since the UTF-8 text is longer than the file would
        // be: the address cell takes 21 bytes in UTF-8 and 14 in code page 932.
        csvBytes = tovrel::CodePage932::ToAnsi(wide).size();
        records = std::make_unique<CsvRecordSet>(BenchErrors());
        records->ReadData(tovrel::CsvInput::FromWide(wide), u"001", kColumns, nullptr);

        std::string xml = R"(<definition><report reportId="TEG800" reportVR="1.0">)";
        for (int c = 1; c <= kColumns; ++c) {
            xml += R"(<item type="Normal" id="c)" + std::to_string(c) + R"(" column=")" +
                   std::to_string(c) + R"(">)" + Valids(c) + "</item>";
        }
        xml += "</report></definition>";
        tovrel::DomCursor dom{BenchErrors()};
        dom.Initialize();
        if (dom.Parse(xml.c_str(), u"Tovrel", u"UTF-8") && dom.MoveToFirstChild() &&
            dom.MoveToFirstChild()) {
            int column = 0;
            do {
                auto validator = std::make_unique<CheckList>();
                // The index passed here counts from 0 while the column attribute counts from 1, so
                // the item for column 1 is initialised with 0. The cursor must stand on that item
                // during the call.
                validator->Initialize(column++, dom, records.get(), BenchErrors());
                validators.push_back(std::move(validator));
            } while (dom.MoveToNextSibling());
        }
        dom.Terminate();
    }
};

// Built on the first call, so a run that filters this benchmark out does not pay for it.
const Workload& Data() {
    static const Workload workload;
    return workload;
}

void BM_ValidateAllRecords(benchmark::State& state) {
    const Workload& w = Data();
    if (w.records->RecordCount() != kRecords || w.validators.size() != kColumns ||
        w.csvBytes > CsvRecordSet::kMaxFileSize) {
        state.SkipWithError("workload not built");
        return;
    }
    // The collector is shared with the other benchmarks and was also passed along while the
    // workload was built, so it is emptied before the timing.
    BenchErrors().Clear();
    int64_t failures = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRecords; ++r) {
            for (const auto& validator : w.validators) {
                // Adds 1 for each check that does not return kNoError. The cells are made to pass,
                // so the count per pass should be 0.
                failures +=
                    validator->CheckRecord(w.records.get(), r, BenchErrors()) != tovrel::kNoError;
            }
        }
    }
    // An item is one record, not one cell: each stands for 224 validator calls.
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.csvBytes));
    state.counters["failures/pass"] =
        static_cast<double>(failures) / static_cast<double>(state.iterations());
    state.counters["peakRSS_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
}
BENCHMARK(BM_ValidateAllRecords)->Unit(benchmark::kMillisecond);

}  // namespace
