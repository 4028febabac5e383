// The record's own checks shared out to helper threads, against the same
// pass with every check on the run's thread: whatever the pass leaves
// behind (result, errors in their order, records checked, progress,
// documents) must be the same.
#include "pipeline/RecordCheckHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "../definition/DefinitionFixture.h"
#include "FixedClock.h"
#include "ScopedSharing.h"
#include "TestRun.h"
#include "TestSupport.h"
#include "common/Stamps.h"
#include "pipeline/RecordPass.h"

namespace tovrel::test {
namespace {

using Sharing = RecordCheckHelpers::Sharing;

// Every check on the run's thread, as before there were helpers.
constexpr Sharing kRunThreadAlone{INT32_MAX, 1, 32, true};
// Four threads on any machine and blocks of three records, so that small
// files share; the run's thread checks no record itself.
constexpr Sharing kHelpersOnly{2, 4, 3, false};
// The same, the run's thread taking the blocks no helper has taken yet.
constexpr Sharing kHelpersAndRunThread{2, 4, 3, true};

struct Input {
    std::string form;  // TEG800 (kind 001), TEG830 (004) or TEG840 (005)
    std::string kind;
    std::vector<std::string> lines;
    std::string validation;  // the validation file's text; empty: the fixture's
};

struct Outcome {
    int32_t result = 0;
    std::string detail;
    std::vector<RecordedError> entries;  // the collector's, in the order recorded
    int32_t checked = 0;
    int progressCalls = 0;
    std::vector<std::string> documents;  // key, result line and text of each, in key order
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "result " << o.result << ", checked " << o.checked << ", progress "
               << o.progressCalls << ", " << o.entries.size() << " entries, " << o.documents.size()
               << " documents, detail \"" << o.detail.substr(0, 200) << "\"";
}

std::string FormStem(const std::string& form) {
    return form + (form == "TEG800" ? "_1.1" : "_1.0");
}

// One pass over the input: a conversion or a check, cancelled once
// progress reaches cancelAt (0: never). helped receives the records whose
// own checks a helper made.
Outcome RunPass(const Input& input, bool convert, uint32_t cancelAt, int32_t& helped) {
    ResetCollector();
    TempDir dir;
    CsvRecordSet csv{TestErrors()};
    FormDefinition definition{TestErrors()};
    RecordPass pass{definition, TestErrors()};
    int columnCount = 0;
    int ignored = 0;
    std::u16string validation = DefPath(FormStem(input.form) + "_vld.xml");
    if (!input.validation.empty()) {
        dir.Write("vld.xml", input.validation);
        validation = dir.U16Path("vld.xml");
    }
    definition.Parser().Initialize();
    EXPECT_TRUE(definition.Load(validation, DefinitionKind::kValidation, &csv, columnCount,
                                NodeChecks::kBuilt));
    EXPECT_TRUE(definition.Load(DefPath(FormStem(input.form) + "_tpl.xml"),
                                DefinitionKind::kTemplate, &csv, ignored, NodeChecks::kLeftOut));
    definition.Parser().Terminate();
    dir.Write("in.csv", ToSjis(CsvText(input.lines)));
    EXPECT_TRUE(csv.ReadFile(dir.U16Path("in.csv"), Widen(input.kind), columnCount, nullptr));

    ProgressCount progress;
    std::atomic<bool> cancel{false};
    progress.onProgress = [&](uint32_t done) {
        if (done == cancelAt)
            cancel = true;
    };
    TestRun job(&progress, &cancel);
    Outcome outcome;
    DocumentStore store;
    if (convert) {
        definition.SetCertificate(Widen(input.kind), input.form == "TEG800" ? u"1.1" : u"1.0");
        outcome.result = pass.CheckAndBuildAllRecords(store, &csv, u"soft", u"", &job);
    } else {
        outcome.result = pass.CheckAllRecords(&csv, &job);
    }
    outcome.entries = TestErrors().GetErrorList();
    outcome.detail = TakeDetail();
    outcome.checked = pass.CheckedRecords();
    outcome.progressCalls = progress.calls;
    for (const DocumentKey& key : store.keys) {
        const StoredDocument& document = store.documents.at(key);
        outcome.documents.push_back(Narrow(key.text) + "|" + Narrow(document.resultLine) + "|" +
                                    BlankAttribute(document.xml, "id"));
    }
    helped = pass.HelpedRecords();
    return outcome;
}

Outcome RunPass(const Input& input, bool convert, uint32_t cancelAt, const Sharing& sharing,
                int32_t& helped) {
    ScopedSharing scoped(sharing);
    return RunPass(input, convert, cancelAt, helped);
}

std::string Numbered(int i) {
    return "名前" + std::to_string(i);
}

Input Clean005(int records) {
    Input input{"TEG840", "005", {}, {}};
    for (int i = 0; i < records; ++i)
        input.lines.push_back(Kind005Line({{6, Numbered(i)}}));
    return input;
}

// Several errors in every record, of several columns.
Input ErrorsEverywhere005(int records) {
    Input input{"TEG840", "005", {}, {}};
    for (int i = 0; i < records; ++i)
        input.lines.push_back(Kind005Line({{5, "12ab"}, {6, ""}, {8, "x" + std::to_string(i)}}));
    return input;
}

Input FewErrors005(int records, const std::vector<int>& faulty) {
    Input input = Clean005(records);
    for (int i : faulty)
        input.lines[static_cast<size_t>(i)] = Kind005Line({{6, Numbered(i)}, {8, "x"}});
    return input;
}

// Groups of kind 001: one over its limit of records, a record that
// disagrees with its group's first, records with errors of their own (no
// part in the checks across records) and records of no group.
Input Groups001() {
    Input input{"TEG800", "001", {}, {}};
    for (int i = 0; i < 104; ++i) {
        std::map<int, std::string> cells{{9, "P-" + std::to_string(i)}};
        if (i == 10)
            cells[8] = "x";
        if (i == 50)
            cells[49] = "別人";
        input.lines.push_back(Kind001Line("G1", cells));
        if (i % 9 == 0)
            input.lines.push_back(Kind001Line("G2", {{9, "Q-" + std::to_string(i)}}));
        if (i % 25 == 0)
            input.lines.push_back(Kind001Line(""));
    }
    return input;
}

// Kind 004 donors: one over the 1010 records of a donor, one that
// disagrees, and a record with an error of its own.
Input Donors004(bool withErrors) {
    Input input{"TEG830", "004", {}, {}};
    for (int i = 0; i < 1012; ++i) {
        std::map<int, std::string> cells;
        if (withErrors && i == 500)
            cells[18] = "x";
        if (withErrors && i == 700)
            cells[3] = "別人";
        input.lines.push_back(Kind004Line("D1", cells));
    }
    for (int i = 0; i < 15; ++i)
        input.lines.push_back(Kind004Line("D2"));
    return input;
}

// Kind 005 whose record `at` (0-based) makes a check fail unexpectedly:
// its group column holds a value that the column's list, without a
// message of its own, can only report as the unexpected error. The
// records before and after it have errors, which must not stay recorded.
Input UnexpectedAt005(int records, int at) {
    Input input = ErrorsEverywhere005(records);
    input.lines[static_cast<size_t>(at)] = Kind005Line({{2, "BOOM"}, {6, ""}});
    std::string text = ReadDef("TEG840_1.0_vld.xml");
    const std::string group = "<item type=\"Normal\" id=\"group\" parent=\"TEG840\" column=\"2\"/>";
    const size_t place = text.find(group);
    EXPECT_NE(place, std::string::npos);
    text.replace(place, group.size(),
                 "<item type=\"Normal\" id=\"group\" parent=\"TEG840\" column=\"2\">"
                 "<valid id=\"contain\" value=\"G\"/></item>");
    input.validation = text;
    return input;
}

class RecordCheckHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCollector(); }
    void TearDown() override { ResetCollector(); }

    FixedClock clock_{{2024, 1, 31, 15, 30, 45, 123}};
};

TEST_F(RecordCheckHelpersTest, HelpersLeaveWhatTheRunsThreadAloneLeaves) {
    struct Case {
        const char* name;
        Input input;
        bool convert;
        uint32_t cancelAt;
    };
    const Case cases[] = {
        {"clean, checked", Clean005(40), false, 0},
        {"clean, converted", Clean005(40), true, 0},
        {"errors in every record", ErrorsEverywhere005(40), false, 0},
        {"errors in every record, converted", ErrorsEverywhere005(40), true, 0},
        {"a few errors stop the conversion", FewErrors005(40, {7, 8, 23}), true, 0},
        {"groups of 001, checked", Groups001(), false, 0},
        {"groups of 001, converted", Groups001(), true, 0},
        {"004 donors, converted", Donors004(false), true, 0},
        {"004 donors with errors", Donors004(true), true, 0},
        {"unexpected error in the middle", UnexpectedAt005(40, 16), false, 0},
        {"unexpected error in the middle, converted", UnexpectedAt005(40, 16), true, 0},
        {"cancelled in the middle", ErrorsEverywhere005(40), false, 20},
        {"cancelled in the middle, converted", Clean005(40), true, 20},
    };
    for (const Case& c : cases) {
        int32_t helped = 0;
        const Outcome alone = RunPass(c.input, c.convert, c.cancelAt, kRunThreadAlone, helped);
        EXPECT_EQ(helped, 0) << c.name;
        const Outcome shared = RunPass(c.input, c.convert, c.cancelAt, kHelpersOnly, helped);
        EXPECT_EQ(shared, alone) << c.name;
        // Every record taken was a helper's; the one that failed is not
        // among those checked.
        EXPECT_GE(helped, shared.checked) << c.name;
        EXPECT_LE(helped, shared.checked + 1) << c.name;
        const Outcome mixed = RunPass(c.input, c.convert, c.cancelAt, kHelpersAndRunThread, helped);
        EXPECT_EQ(mixed, alone) << c.name;
    }
}

// What the cases above compare is what a pass must leave: the stop at the
// record that failed and the cancellation at the progress that asked.
TEST_F(RecordCheckHelpersTest, StopsWhereThePassStopsOnTheRunsThread) {
    struct Case {
        const char* name;
        Input input;
        bool convert;
        uint32_t cancelAt;
        const char* detail;
        int32_t checked;  // also the progress reports
    };
    const Case cases[] = {
        {"unexpected error at record 17", UnexpectedAt005(40, 16), false, 0, "00000-000-HCD6000E",
         16},
        {"unexpected error at record 17, converted", UnexpectedAt005(40, 16), true, 0,
         "00000-000-HCD6000E", 16},
        {"cancelled at 20", ErrorsEverywhere005(40), false, 20, "", 20},
        {"cancelled at 20, converted", Clean005(40), true, 20, "", 20},
    };
    for (const Case& c : cases) {
        int32_t helped = 0;
        const Outcome outcome = RunPass(c.input, c.convert, c.cancelAt, kHelpersOnly, helped);
        EXPECT_EQ(outcome.detail, c.detail) << c.name;
        EXPECT_EQ(outcome.checked, c.checked) << c.name;
        EXPECT_EQ(outcome.progressCalls, c.checked) << c.name;
        if (c.cancelAt != 0) {
            EXPECT_TRUE(outcome.documents.empty()) << c.name;
        }
    }
}

TEST_F(RecordCheckHelpersTest, SmallFilesAndSingleThreadsCheckOnTheRunsThreadAlone) {
    struct Case {
        const char* name;
        int records;
        Sharing sharing;
        bool helpers;
    };
    const Sharing defaults = RecordCheckHelpers::DefaultSharing();
    const Sharing fourThreads{defaults.minRecords, 4, defaults.blockRecords, true};
    const Case cases[] = {
        {"one record", 1, fourThreads, false},
        {"fewer than the minimum", defaults.minRecords - 1, fourThreads, false},
        {"the minimum", defaults.minRecords, fourThreads, true},
        {"one thread", defaults.minRecords, {defaults.minRecords, 1, 32, true}, false},
        {"one block", 20, {2, 4, 32, true}, false},
    };
    for (const Case& c : cases) {
        ResetCollector();
        DefinitionRun run;
        ASSERT_TRUE(run.Load(DefPath("TEG840_1.0_vld.xml"), 1));
        ASSERT_TRUE(run.Read(
            "005", std::vector<std::string>(static_cast<size_t>(c.records), Kind005Line())));
        ScopedSharing scoped(c.sharing);
        EXPECT_EQ(RecordCheckHelpers::Start(run.definition, run.csv) != nullptr, c.helpers)
            << c.name;
    }
}

}  // namespace
}  // namespace tovrel::test
