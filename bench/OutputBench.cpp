// Document writing over the largest inputs the limits allow: 10000 records
// of 224 columns as single-record documents, 100 grouped documents of 100
// records, and one donor document of 1010 records merged into two pages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "BenchErrors.h"
#include "common/ErrorCollector.h"
#include "csv/CsvRecordSet.h"
#include "output/DocumentStore.h"
#include "output/ReportNode.h"
#include "xml/DomCursor.h"

namespace {

using tovrel::CsvRecordSet;
using tovrel::DefinitionNode;
using tovrel::DocumentStore;
using tovrel::ReportNode;

constexpr int kColumns = 224;

std::string Num(const char* prefix, long number, const char* suffix = "") {
    std::string text = prefix;
    text += std::to_string(number);
    text += suffix;
    return text;
}

// The strings go into the markup as they are, with no escaping, and rest must begin with a blank
// to stand apart from the parent attribute.
std::string Item(const std::string& id, const std::string& parent, const std::string& rest = "") {
    return "<item type=\"Normal\" id=\"" + id + "\" parent=\"" + parent + "\"" + rest + "/>";
}

std::unique_ptr<ReportNode> BuildTemplate(const std::string& reportId, const std::string& items) {
    const std::string xml = "<definition><report reportId=\"" + reportId + "\" reportVR=\"1.0\">" +
                            items + "</report></definition>";
    auto report = std::make_unique<ReportNode>(BenchErrors());
    report->SetReportInfo(tovrel::Utf8::ToUtf16(reportId), u"1.0");
    tovrel::DomCursor dom{BenchErrors()};
    dom.Initialize();
    // Two steps down lead to the items, which are all siblings under the report element; the
    // nesting comes from their parent attributes, not from the markup. A text that does not parse
    // gives a report without items.
    if (dom.Parse(xml.c_str(), u"Tovrel", u"UTF-8") && dom.MoveToFirstChild() &&
        dom.MoveToFirstChild()) {
        // A continue in a do-while goes on to the condition, so the cursor moves to the next item
        // after a refused one as well.
        do {
            auto node = DefinitionNode::CreateNode(&dom, nullptr, tovrel::NodeChecks::kLeftOut,
                                                   BenchErrors());
            // The benchmark's own items all have a parent; one that does
            // not is left out, as a definition load would refuse it.
            if (node && !report->PlaceInTemplate(node))
                continue;
        } while (dom.MoveToNextSibling());
    }
    dom.Terminate();
    return report;
}

// Twelve sections of leaf elements, one per column from 3 on.
std::string WideItems(const std::string& root, const std::string& repeated) {
    std::string items;
    // Each section takes 19 columns: section 0 has 3 to 21, section 1 has 22 to 40. Section 11
    // starts at 212 and is cut off at 224, so it has 13. Together they cover columns 3 to 224 once
    // each.
    for (int section = 0; section < 12; ++section) {
        // The caller names the last section. For TEG840 it passes S110000, the id the numbering
        // would give anyway; for TEG800 it passes an id of another form.
        const std::string id = section == 11 ? repeated : Num("S", section, "0000");
        items += Item(id, root);
        for (int column = 3 + section * 19; column < 3 + (section + 1) * 19 && column <= kColumns;
             ++column) {
            // Spreads the options by the remainder: column 3 gets zeroSuppress, column 4
            // rejectEmpty, column 5 neither. Records fills every column from 3 on, so rejectEmpty
            // meets no empty cell.
            const std::string options = column % 3 == 0   ? " zeroSuppress=\"1\""
                                        : column % 3 == 1 ? " rejectEmpty=\"1\""
                                                          : "";
            items += Item(Num("C", column), id, Num(" column=\"", column, "\"") + options);
        }
    }
    return items;
}

// Makes the records in memory, without a file: the text is built as UTF-8, converted to UTF-16 and
// given to ReadData. The group function supplies column 2.
std::unique_ptr<CsvRecordSet> Records(const std::string& kind, int count,
                                      const std::string& (*group)(int)) {
    std::string csv;
    for (int record = 0; record < count; ++record) {
        csv += kind + "," + group(record);
        for (int column = 3; column <= kColumns; ++column) {
            csv += ',';
            // Every fifth column holds text with angle brackets, which cannot stand unescaped as
            // markup in the output. The others hold numbers with leading zeros for zeroSuppress to
            // work on: record 7, column 21 gives 000147. The product stays below 2.3 million, well
            // within an int.
            csv += column % 5 == 0 ? Num("東京都千代田区<", record, ">")
                                   : Num("000", record * column % 100000);
        }
        csv += "\r\n";
    }
    auto report = std::make_unique<CsvRecordSet>(BenchErrors());
    report->ReadData(tovrel::CsvInput::FromWide(tovrel::Utf8::ToUtf16(csv)),
                     tovrel::Utf8::ToUtf16(kind), kColumns, nullptr);
    report->CopyRecords();
    BenchErrors().Clear();
    return report;
}

// One pass writes all records into a new store, then adds the deferred roots, then closes the
// documents, in that order. The store is destroyed inside the loop, so freeing the documents is
// part of the measured time.
void WriteAll(benchmark::State& state, ReportNode& report, CsvRecordSet& records,
              const std::u16string& reportId) {
    size_t bytes = 0;
    for (auto _ : state) {
        report.SetReportInfo(reportId, u"1.0");
        DocumentStore store;
        for (int row = 0; row < records.RecordCount(); ++row) {
            if (!report.WriteNode(store, records.View(), row, u"Soft", u"")) {
                state.SkipWithError("a record failed");
                return;
            }
        }
        report.AddDeferredRoots(store);
        report.CloseDocuments(store);
        // Starts again in each pass, so that output_MB is the size of one pass and does not grow
        // with the number of iterations. Each unit of the text counts as two bytes.
        bytes = 0;
        for (const auto& [key, document] : store.documents)
            bytes += document.xml.size() * 2;
        benchmark::DoNotOptimize(store);
    }
    state.counters["records"] = records.RecordCount();
    state.counters["output_MB"] = static_cast<double>(bytes) / (1 << 20);
}

const std::string& NoGroup(int) {
    static const std::string empty;
    return empty;
}

// Records 0 to 99 give G0 and records 9900 to 9999 give G99. The returned string is overwritten by
// the next call, so the caller must copy it at once, as Records does by appending it.
const std::string& GroupOf100(int record) {
    static std::string text;
    text = Num("G", record / 100);
    return text;
}

const std::string& OneDonor(int) {
    static const std::string text = "D1";
    return text;
}

void BM_SingleRecordDocuments(benchmark::State& state) {
    // Static, because the library may call the function several times while it settles the number
    // of iterations; the input is built only once. The shared collector is constructed before
    // these objects are complete and therefore outlives them.
    static auto records = Records("005", 10000, NoGroup);
    static auto report = BuildTemplate("TEG840", WideItems("TEG840", "S110000"));
    report->SetRunInfo(0, u"005", u"1.0");
    WriteAll(state, *report, *records, u"TEG840");
}
BENCHMARK(BM_SingleRecordDocuments)->Unit(benchmark::kMillisecond);

void BM_GroupedDocuments(benchmark::State& state) {
    static auto records = Records("001", 10000, GroupOf100);
    static auto report = BuildTemplate("TEG800", WideItems("TEG800", "WCE00000"));
    report->SetRunInfo(1, u"001", u"1.1");
    WriteAll(state, *report, *records, u"TEG800");
}
BENCHMARK(BM_GroupedDocuments)->Unit(benchmark::kMillisecond);

void BM_Teg830DonorOf1010(benchmark::State& state) {
    static auto records = Records("004", 1010, OneDonor);
    // Both pages have a group whose child takes columns 21 and 22, so each record feeds both;
    // column 3 appears on the first page only. The records still carry all 224 columns, of which
    // this template names three.
    static auto report = BuildTemplate(
        "TEG830", Item("TEG830-1", "TEG830", " page=\"1\"") +
                      Item("A", "TEG830-1", " column=\"3\"") + Item("WML00000", "TEG830-1") +
                      Item("WML00010", "WML00000") + Item("E1", "WML00010", " column=\"21\"") +
                      Item("E2", "WML00010", " column=\"22\"") +
                      Item("TEG830-2", "TEG830", " page=\"2\"") + Item("WMN00000", "TEG830-2") +
                      Item("WMN00010", "WMN00000") + Item("F1", "WMN00010", " column=\"21\"") +
                      Item("F2", "WMN00010", " column=\"22\""));
    report->SetRunInfo(1, u"004", u"1.0");
    WriteAll(state, *report, *records, u"TEG830");
}
BENCHMARK(BM_Teg830DonorOf1010)->Unit(benchmark::kMillisecond);

}  // namespace
