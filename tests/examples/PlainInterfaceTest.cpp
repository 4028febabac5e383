// The plain interface against the COM facade: on every bundled sample, and
// on the set-up mistakes callers make, both give the same detail error text
// and the same documents; and the plain interface's own parts (its error
// structs, the files it lists, cancellation, progress, the message table).
#include <tovrel/tovrel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <tovrel/platform/CodePage932.h>
#include "ExampleRunner.h"
#include "TestSupport.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

struct Sample {
    const char* file;
    const char* kind;
    const char* version;
};

const Sample kSamples[] = {
    {"kind001.csv", "001", "1.1"}, {"kind001-mistakes.csv", "001", "1.1"},
    {"kind002.csv", "002", "1.1"}, {"kind002-mistakes.csv", "002", "1.1"},
    {"kind003.csv", "003", "1.0"}, {"kind003-mistakes.csv", "003", "1.0"},
    {"kind004.csv", "004", "1.0"}, {"kind004-mistakes.csv", "004", "1.0"},
    {"kind005.csv", "005", "1.0"}, {"kind005-mistakes.csv", "005", "1.0"},
    {"kind006.csv", "006", "1.0"}, {"kind006-mistakes.csv", "006", "1.0"},
};

// A document's text without what differs from run to run (its id, the day).
std::string Stable(const std::string& xml) {
    return BlankAttribute(BlankAttribute(xml, "id"), "sakuseiDay");
}

std::string Bytes(const fs::path& path) {
    return ReadFileBytes(path);
}

RunOptions Options(const std::string& kind, const std::string& version) {
    RunOptions options;
    options.kind = kind;
    options.form_version = version;
    options.software_name = ExampleRunner::kSoftware;
    return options;
}

Engine Bundled() {
    return Engine({ExampleRunner::Definitions()});
}

void ExpectSameDocuments(const std::vector<ProducedDocument>& facade,
                         const std::vector<Document>& plain, const std::string& name) {
    ASSERT_EQ(facade.size(), plain.size()) << name;
    for (size_t i = 0; i < facade.size(); ++i) {
        EXPECT_EQ(facade[i].resultLine, plain[i].result_line) << name << " #" << i;
        EXPECT_EQ(Stable(facade[i].xml), Stable(plain[i].xml)) << name << " #" << i;
        ASSERT_EQ(plain[i].fields.size(), 4u) << name;
        EXPECT_EQ(plain[i].key, plain[i].fields[0]);
        EXPECT_EQ(plain[i].file_name, plain[i].fields[3]);
    }
}

TEST(PlainInterfaceTest, BothInterfacesAgreeOnEveryBundledSample) {
    const Engine engine = Bundled();
    for (const Sample& s : kSamples) {
        const fs::path csv = ExampleRunner::Sample(s.file);
        const RunOptions options = Options(s.kind, s.version);

        const RunOutcome facadeCheck = ExampleRunner::Check(csv, s.kind, s.version);
        const Result check = engine.Check(csv, options);
        EXPECT_EQ(check.detail_text, facadeCheck.error) << s.file;
        EXPECT_EQ(check.Succeeded(), facadeCheck.error.empty()) << s.file;
        EXPECT_GT(check.records_read, 0) << s.file;

        const RunOutcome facadeData = ExampleRunner::ConvertData(csv, s.kind, s.version);
        const Result data = engine.ConvertData(Bytes(csv), options, TextEncoding::kShiftJis);
        EXPECT_EQ(data.detail_text, facadeData.error) << s.file;
        ExpectSameDocuments(facadeData.documents, data.documents, s.file);
    }
}

TEST(PlainInterfaceTest, SetUpMistakesAreReportedAsTheFacadeReportsThem) {
    const TempDir dir;
    const fs::path csv = ExampleRunner::Sample("kind005.csv");
    const struct {
        const char* name;
        fs::path csv;
        const char* kind;
        const char* version;
        fs::path definitions;
    } cases[] = {
        {"no such file", dir.path() / "missing.csv", "005", "1.0", ExampleRunner::Definitions()},
        {"unknown kind", csv, "009", "1.0", ExampleRunner::Definitions()},
        {"unknown version", csv, "005", "9.9", ExampleRunner::Definitions()},
        {"no definitions folder", csv, "005", "1.0", dir.path() / "nothing"},
        {"definitions without the form", csv, "005", "1.0", dir.path()},
    };
    for (const auto& c : cases) {
        const RunOutcome facade = ExampleRunner::Check(c.csv, c.kind, c.version, c.definitions);
        const Result plain = Engine({c.definitions}).Check(c.csv, Options(c.kind, c.version));
        ASSERT_FALSE(facade.error.empty()) << c.name;
        EXPECT_EQ(plain.detail_text, facade.error) << c.name;
        EXPECT_EQ(plain.outcome, Outcome::kSetUpError) << c.name;
        ASSERT_FALSE(plain.errors.empty()) << c.name;
        EXPECT_EQ(plain.errors[0].row, 99999) << c.name;
        EXPECT_EQ(plain.errors[0].scope, ErrorScope::kArgument) << c.name;
        EXPECT_FALSE(plain.errors[0].column_name.empty()) << c.name;
    }
}

TEST(PlainInterfaceTest, ErrorsSayWhereTheyAreAndWhatTheyMean) {
    const Result r =
        Bundled().Check(ExampleRunner::Sample("kind005-mistakes.csv"), Options("005", "1.0"));
    ASSERT_EQ(r.outcome, Outcome::kFoundErrors);
    ASSERT_FALSE(r.errors.empty());
    std::string joined;
    for (const Error& e : r.errors) {
        joined += (joined.empty() ? "" : ",") + e.entry;
        EXPECT_EQ(e.message, Message(e.code)) << e.entry;
        EXPECT_FALSE(e.message.empty()) << e.entry;
        if (e.scope == ErrorScope::kCell) {
            EXPECT_FALSE(e.column_name.empty()) << e.entry;
        }
    }
    EXPECT_EQ(joined, r.detail_text);
    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(r.records_checked, r.records_read);
}

TEST(PlainInterfaceTest, AFileConversionListsTheFilesItWrote) {
    const TempDir dir;
    const Result r = Bundled().ConvertFile(ExampleRunner::Sample("kind005.csv"),
                                           Options("005", "1.0"), dir.path());
    ASSERT_EQ(r.outcome, Outcome::kSucceeded) << r.detail_text;
    ASSERT_EQ(r.written_files.size(), r.documents.size() + 1);  // and the result list
    for (const Document& d : r.documents) {
        EXPECT_EQ(d.written_file.filename(), fs::path(d.file_name));
        EXPECT_TRUE(fs::is_regular_file(d.written_file)) << d.file_name;
    }
    EXPECT_TRUE(fs::is_regular_file(r.written_files.back()));
}

TEST(PlainInterfaceTest, ACancelledRunLeavesNothingAndProgressReachesTheEnd) {
    const TempDir dir;
    const fs::path csv = ExampleRunner::Sample("kind005.csv");
    RunOptions options = Options("005", "1.0");
    const CancelSource cancel;
    options.cancel = cancel.Token();
    cancel.RequestCancel();
    const Result cancelled = Bundled().ConvertFile(csv, options, dir.path());
    EXPECT_EQ(cancelled.outcome, Outcome::kCancelled);
    EXPECT_TRUE(cancelled.errors.empty());
    EXPECT_TRUE(cancelled.documents.empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));

    RunOptions watched = Options("005", "1.0");
    int32_t last = 0;
    int32_t total = 0;
    watched.progress = [&](int32_t done, int32_t all) {
        last = done;
        total = all;
    };
    const Result r = Bundled().Check(csv, watched);
    EXPECT_EQ(r.outcome, Outcome::kSucceeded);
    EXPECT_EQ(total, r.records_read);
    EXPECT_EQ(last, total);
}

TEST(PlainInterfaceTest, LinesAndUtf8TextConvertAsTheFileDoes) {
    const Engine engine = Bundled();
    const RunOptions options = Options("005", "1.0");
    const Result file = engine.ConvertData(Bytes(ExampleRunner::Sample("kind005.csv")), options,
                                           TextEncoding::kShiftJis);
    ASSERT_EQ(file.outcome, Outcome::kSucceeded);
    const std::string utf8 =
        Narrow(CodePage932::ToWide(Bytes(ExampleRunner::Sample("kind005.csv"))));
    std::vector<std::string> lines;
    for (size_t start = 0; start < utf8.size();) {
        const size_t end = utf8.find("\r\n", start);
        lines.push_back(utf8.substr(start, end - start));
        start = end == std::string::npos ? utf8.size() : end + 2;
    }
    const Result text = engine.ConvertData(utf8, options);
    const Result array = engine.ConvertLines(lines, options);
    ASSERT_EQ(text.documents.size(), file.documents.size());
    ASSERT_EQ(array.documents.size(), file.documents.size());
    for (size_t i = 0; i < file.documents.size(); ++i) {
        EXPECT_EQ(Stable(text.documents[i].xml), Stable(file.documents[i].xml));
        EXPECT_EQ(Stable(array.documents[i].xml), Stable(file.documents[i].xml));
    }
}

TEST(PlainInterfaceTest, TextOverTheLimitIsRefusedWhole) {
    constexpr size_t kLimit = 19922944;  // the largest file the component reads
    const std::string over(kLimit + 1, 'a');
    const Engine engine = Bundled();
    const RunOptions options = Options("005", "1.0");
    for (const TextEncoding encoding : {TextEncoding::kShiftJis, TextEncoding::kUtf8}) {
        const Result text = engine.ConvertData(over, options, encoding);
        EXPECT_EQ(text.detail_text, "00000-000-HCD6063E");
        EXPECT_EQ(text.outcome, Outcome::kFoundErrors);
    }
    const Result lines =
        engine.ConvertLines({std::string(kLimit / 2, 'a'), std::string(kLimit / 2, 'a')}, options,
                            TextEncoding::kShiftJis);
    EXPECT_EQ(lines.detail_text, "00000-000-HCD6063E");
}

TEST(PlainInterfaceTest, RunsSideBySideGiveTheirOwnResults) {
    const Engine engine = Bundled();
    std::vector<std::string> alone;
    for (const Sample& s : kSamples)
        alone.push_back(
            engine.Check(ExampleRunner::Sample(s.file), Options(s.kind, s.version)).detail_text);
    std::vector<std::string> together(std::size(kSamples));
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < std::size(kSamples); ++i)
            threads.emplace_back([&, i] {
                const Sample& s = kSamples[i];
                together[i] =
                    engine.Check(ExampleRunner::Sample(s.file), Options(s.kind, s.version))
                        .detail_text;
            });
    }
    EXPECT_EQ(together, alone);
}

TEST(PlainInterfaceTest, TheMessageTableIsAvailable) {
    const std::vector<MessageEntry> all = Messages();
    ASSERT_EQ(all.size(), 84u);
    EXPECT_EQ(all.front().code, "HCD6000E");
    for (const MessageEntry& m : all)
        EXPECT_EQ(Message(m.code), m.message) << m.code;
    EXPECT_EQ(Message("HCD9999E"), "");
    EXPECT_EQ(Message(""), "");
    EXPECT_FALSE(Version().empty());
}

}  // namespace
}  // namespace tovrel::test
