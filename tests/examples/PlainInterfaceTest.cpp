// The plain interface against the COM facade: on every bundled sample, and
// on the set-up mistakes callers make, both give the same detail error text
// and the same documents; and the plain interface's own parts (its error
// structs, the files it lists, cancellation, progress, the message table).
#include <tovrel/tovrel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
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

// Kinds 001 and 002 go with form version 1.1, the other four with 1.0. A version the definitions
// do not have ends the run as a set-up error, before the records can be compared.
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

// Producer name, progress and cancel keep their defaults; tests that need them set them on the
// returned copy. The software name is the one ExampleRunner gives the facade, so that the
// documents of both sides can be equal.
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

// A failed ASSERT returns from this helper but not from the calling test, which goes on with its
// next sample. The sizes are compared first because the loop indexes both vectors by the facade's
// count.
void ExpectSameDocuments(const std::vector<ProducedDocument>& facade,
                         const std::vector<Document>& plain, const std::string& name) {
    ASSERT_EQ(facade.size(), plain.size()) << name;
    for (size_t i = 0; i < facade.size(); ++i) {
        EXPECT_EQ(facade[i].resultLine, plain[i].result_line) << name << " #" << i;
        EXPECT_EQ(Stable(facade[i].xml), Stable(plain[i].xml)) << name << " #" << i;
        // The count is asserted before fields[0] and fields[3] are read: key has to repeat the
        // first field, file_name the fourth.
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
        // The facade shows success by an empty error text, so emptiness there has to go with
        // Succeeded() here.
        EXPECT_EQ(check.Succeeded(), facadeCheck.error.empty()) << s.file;
        // Two runs that read nothing would agree as well, so at least one record must have been
        // read.
        EXPECT_GT(check.records_read, 0) << s.file;

        const RunOutcome facadeData = ExampleRunner::ConvertData(csv, s.kind, s.version);
        // The facade received this file as UTF-16 text, while the plain interface gets the raw
        // bytes and is told their encoding. Both ways have to lead to the same documents.
        const Result data = engine.ConvertData(Bytes(csv), options, TextEncoding::kShiftJis);
        EXPECT_EQ(data.detail_text, facadeData.error) << s.file;
        ExpectSameDocuments(facadeData.documents, data.documents, s.file);
    }
}

TEST(PlainInterfaceTest, SetUpMistakesAreReportedAsTheFacadeReportsThem) {
    const TempDir dir;
    const fs::path csv = ExampleRunner::Sample("kind005.csv");
    // Each case spoils one argument and keeps the others valid. The last two differ in that
    // dir.path() / "nothing" does not exist, while dir.path() is an existing folder that holds no
    // definitions.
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
        // Without this, two empty texts would pass the comparison that follows.
        ASSERT_FALSE(facade.error.empty()) << c.name;
        EXPECT_EQ(plain.detail_text, facade.error) << c.name;
        EXPECT_EQ(plain.outcome, Outcome::kSetUpError) << c.name;
        ASSERT_FALSE(plain.errors.empty()) << c.name;
        // An error in an argument has 99999 where an error in a record has the record's number, as
        // in 99999-002-HCD6026E for the kind against 00001-006-HCD6023E for column 6 of record 1.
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
    // Rebuilds the detail text from the single errors: their entries in order, with a comma
    // between them and none at the ends. A lost, added or reordered error would make the two texts
    // differ.
    std::string joined;
    for (const Error& e : r.errors) {
        joined += (joined.empty() ? "" : ",") + e.entry;
        EXPECT_EQ(e.message, Message(e.code)) << e.entry;
        EXPECT_FALSE(e.message.empty()) << e.entry;
        // A column name is demanded here of cell errors alone, because other scopes need not point
        // at a column.
        if (e.scope == ErrorScope::kCell) {
            EXPECT_FALSE(e.column_name.empty()) << e.entry;
        }
    }
    EXPECT_EQ(joined, r.detail_text);
    EXPECT_FALSE(r.truncated);
    // Finding errors does not end the check early: the records after a faulty one are checked as
    // well.
    EXPECT_EQ(r.records_checked, r.records_read);
}

TEST(PlainInterfaceTest, AFileConversionListsTheFilesItWrote) {
    const TempDir dir;
    const Result r = Bundled().ConvertFile(ExampleRunner::Sample("kind005.csv"),
                                           Options("005", "1.0"), dir.path());
    ASSERT_EQ(r.outcome, Outcome::kSucceeded) << r.detail_text;
    // With three documents, for example, four files are expected. The assertion also ensures that
    // back() below is not called on an empty vector.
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
    // The request is made before the run starts, so the result does not depend on how far a run
    // gets before it notices the token.
    cancel.RequestCancel();
    const Result cancelled = Bundled().ConvertFile(csv, options, dir.path());
    EXPECT_EQ(cancelled.outcome, Outcome::kCancelled);
    // Cancellation is an outcome of its own: it adds no entry to errors, and the output folder
    // stays as empty as it was.
    EXPECT_TRUE(cancelled.errors.empty());
    EXPECT_TRUE(cancelled.documents.empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));

    RunOptions watched = Options("005", "1.0");
    int32_t last = 0;
    int32_t total = 0;
    // The callback keeps the numbers of its latest call, so after the run they are those of the
    // last report. The captured locals outlive the run because Check hands back its finished
    // result directly.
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
    // The same text as the file's, taken from code page 932 through UTF-16 to UTF-8, so that the
    // results differ in nothing but the way the input arrives.
    const std::string utf8 =
        Narrow(CodePage932::ToWide(Bytes(ExampleRunner::Sample("kind005.csv"))));
    std::vector<std::string> lines;
    // Cuts the text at \r\n and leaves the line ends out. On the last line without one, end is
    // npos and substr limits the huge length to what remains. A final \r\n adds no empty line:
    // "a\r\nb\r\n" gives "a" and "b", since start then equals the size.
    for (size_t start = 0; start < utf8.size();) {
        const size_t end = utf8.find("\r\n", start);
        lines.push_back(utf8.substr(start, end - start));
        start = end == std::string::npos ? utf8.size() : end + 2;
    }
    const Result text = engine.ConvertData(utf8, options, TextEncoding::kUtf8);
    const Result array = engine.ConvertLines(lines, options, TextEncoding::kUtf8);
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
        // Row and column are both 0 because the refusal concerns the text as a whole. It counts as
        // an error found in the input, not as a set-up error, which is kept for the arguments.
        EXPECT_EQ(text.detail_text, "00000-000-HCD6063E");
        EXPECT_EQ(text.outcome, Outcome::kFoundErrors);
    }
    // Two lines of 9961472 bytes add up to exactly kLimit, which alone would not be over. The
    // refusal shows that the line ends between the lines count towards the size.
    const Result lines =
        engine.ConvertLines({std::string(kLimit / 2, 'a'), std::string(kLimit / 2, 'a')}, options,
                            TextEncoding::kShiftJis);
    EXPECT_EQ(lines.detail_text, "00000-000-HCD6063E");
}

// Text whose encoding does not hold what it says is refused whole, never
// converted with a '?' in a character's place.
TEST(PlainInterfaceTest, Utf8TextThatCodePage932CannotHoldIsRefused) {
    const Engine engine = Bundled();
    const RunOptions options = Options("005", "1.0");
    const std::string clean =
        Narrow(CodePage932::ToWide(Bytes(ExampleRunner::Sample("kind005.csv"))));
    const size_t name = clean.find("山田");
    // replace would throw on npos, so the test stops here if the sample no longer holds the name.
    ASSERT_NE(name, std::string::npos);
    struct Case {
        const char* what;
        std::string replacement;  // put in the place of the first name's first character
    };
    // The cases fall into two groups: well-formed UTF-8 for characters that are refused, and
    // malformed UTF-8. The cut sequence is the first character, E5 B1 B1, without its last byte,
    // so that the lead byte of the next character follows too early.
    const Case cases[] = {
        {"an emoji", "\xF0\x9F\x98\x80"},
        {"the replacement character itself", "\xEF\xBF\xBD"},
        {"a character outside code page 932", "\xC3\xA9"},  // é
        {"a stray continuation byte", "\x80"},
        {"a cut sequence", "\xE5\xB1"},
    };
    for (const Case& c : cases) {
        std::string text = clean;
        // name is a byte offset, and the character there takes three bytes in UTF-8. Removing 3
        // therefore takes out exactly that character, whatever the length of the replacement, and
        // leaves the rest of the text valid.
        text.replace(name, 3, c.replacement);
        for (const Result& r : {engine.ConvertData(text, options, TextEncoding::kUtf8),
                                engine.CheckData(text, options, TextEncoding::kUtf8)}) {
            EXPECT_EQ(r.outcome, Outcome::kFoundErrors) << c.what;
            EXPECT_EQ(r.detail_text, "00000-000-HCD6023E") << c.what;
            EXPECT_TRUE(r.documents.empty()) << c.what;
        }
        // ConvertLines takes lines without their line ends, so the text is cut before the first
        // \r\n. The changed name has to lie in this first line for the refusal to come.
        const std::vector<std::string> lines = {text.substr(0, text.find("\r\n"))};
        EXPECT_EQ(engine.ConvertLines(lines, options, TextEncoding::kUtf8).detail_text,
                  "00000-000-HCD6023E")
            << c.what;
    }
    // Valid text converts as before.
    EXPECT_EQ(engine.ConvertData(clean, options, TextEncoding::kUtf8).outcome, Outcome::kSucceeded);
}

// UTF-8 text far over the limit is measured as it is converted, and refused
// once its code page 932 form passes the limit.
TEST(PlainInterfaceTest, LargeUtf8TextIsMeasuredBeforeItIsConverted) {
    // This string serves for its size alone: room for kMaxCsvBytes / 2 + 2 characters of three
    // bytes. At two bytes each in code page 932 they come to kMaxCsvBytes + 4 for an even limit,
    // so the converted form is just over it.
    const std::string kana(3 * (kMaxCsvBytes / 2 + 2), '\0');
    std::string text;
    text.reserve(kana.size());
    // The target size is a multiple of three, so the loop fills it exactly and does not end in a
    // cut character.
    while (text.size() + 3 <= kana.size())
        text += "\xE3\x81\x82";  // あ: three bytes of UTF-8, two of code page 932
    const Result r = Bundled().CheckData(text, Options("005", "1.0"), TextEncoding::kUtf8);
    EXPECT_EQ(r.detail_text, "00000-000-HCD6063E");
}

// A NUL inside an argument is refused as that argument, never cut there.
TEST(PlainInterfaceTest, ANulInAnArgumentIsRefusedAsThatArgument) {
    using namespace std::string_literals;
    const Engine engine = Bundled();
    const fs::path csv = ExampleRunner::Sample("kind005.csv");
    const fs::path out = fs::temp_directory_path();
    // run is a std::function so that the cases can call different methods, and even another
    // engine. entry is the whole detail text expected, and name is the argument's name as
    // errors[0].column_name gives it.
    struct Case {
        const char* what;
        std::function<Result()> run;
        const char* entry;
        const char* name;
    };
    // Starts from valid options and lets change spoil one of them. The lambdas passed in capture
    // nothing, which is what lets them convert to a plain function pointer.
    const auto with = [](void (*change)(RunOptions&)) {
        RunOptions o = Options("005", "1.0");
        change(o);
        return o;
    };
    // The s suffix keeps the characters after the NUL; a std::string made from a plain literal
    // would end there. The part before the NUL, "005", is a valid kind, so an argument cut at the
    // NUL would pass unnoticed.
    const RunOptions kind = with([](RunOptions& o) { o.kind = "005\0garbage"s; });
    const RunOptions version = with([](RunOptions& o) { o.form_version = "1.0\0x"s; });
    // The space after \0 keeps the 5 out of the escape: \05 would be read as one octal character
    // and leave no NUL in the text.
    const RunOptions software =
        with([](RunOptions& o) { o.software_name = "Payroll\0 5 (evil)"s; });
    const RunOptions producer = with([](RunOptions& o) { o.producer_name = "a\0b"s; });
    const std::string text = Bytes(csv);
    // The middle number of an entry is the argument's place in the facade's conversion call: csv
    // 1, kind 2, version 3, definitions 4, software name 5, producer name 6, output folder 7. The
    // cases also vary the method called, so the refusal is seen on files and on text in memory.
    const Case cases[] = {
        {"kind", [&] { return engine.Check(csv, kind); }, "99999-002-HCD6026E", "kind"},
        {"version", [&] { return engine.CheckData(text, version, TextEncoding::kShiftJis); },
         "99999-003-HCD6022E", "form_version"},
        {"csv path",
         [&] { return engine.Check(fs::path(csv.string() + "\0.other"s), Options("005", "1.0")); },
         "99999-001-HCD6013E", "csv"},
        {"software name",
         [&] { return engine.ConvertData(text, software, TextEncoding::kShiftJis); },
         "99999-005-HCD6017E", "software_name"},
        {"producer name", [&] { return engine.ConvertFile(csv, producer, out); },
         "99999-006-HCD6017E", "producer_name"},
        {"output folder",
         [&] {
             return engine.ConvertFile(csv, Options("005", "1.0"), fs::path(out.string() + "\0x"s));
         },
         "99999-007-HCD6016E", "output_folder"},
        {"definitions folder",
         [&] {
             // The definitions folder belongs to the engine and not to the options, so this case
             // needs an engine of its own. The error comes with the result of Check.
             return Engine({fs::path(ExampleRunner::Definitions().string() + "\0x"s)})
                 .Check(csv, Options("005", "1.0"));
         },
         "99999-004-HCD6020E", "definitions"},
    };
    for (const Case& c : cases) {
        const Result r = c.run();
        EXPECT_EQ(r.outcome, Outcome::kSetUpError) << c.what;
        EXPECT_EQ(r.detail_text, c.entry) << c.what;
        // Exactly one error is expected, so a spoiled argument must not set off further errors
        // about the other arguments or the records.
        ASSERT_EQ(r.errors.size(), 1u) << c.what;
        EXPECT_EQ(r.errors[0].column_name, c.name) << c.what;
        EXPECT_EQ(r.errors[0].scope, ErrorScope::kArgument) << c.what;
    }
    // A check takes no names: a NUL in them does not matter there.
    EXPECT_EQ(engine.Check(csv, software).outcome, Outcome::kSucceeded);
    // Looking up a form refuses the kind with the same entry as a check does.
    const FormLookup form = engine.DescribeForm(kind);
    EXPECT_EQ(form.result.detail_text, "99999-002-HCD6026E");
}

TEST(PlainInterfaceTest, RunsSideBySideGiveTheirOwnResults) {
    const Engine engine = Bundled();
    std::vector<std::string> alone;
    // The expected texts come from runs made one after another on the same engine that the threads
    // share later.
    for (const Sample& s : kSamples)
        alone.push_back(
            engine.Check(ExampleRunner::Sample(s.file), Options(s.kind, s.version)).detail_text);
    // The vector gets its full size before the threads start. Each thread then assigns to its own
    // element and nothing is reallocated, so the writes need no lock.
    std::vector<std::string> together(std::size(kSamples));
    {
        // The inner block is what waits for the threads: std::jthread joins in its destructor, so
        // together is complete before it is compared. i is captured by value because the loop
        // changes it while threads are running.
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

// The facts of the errors and records a caller sees, in one comparable
// text per error and per record (offsets left out: they are into different
// texts for different encodings).
std::vector<std::string> Facts(const Result& r) {
    std::vector<std::string> facts;
    // An absent value is written as none and an empty one as [], so the two do not compare equal.
    for (const Error& e : r.errors)
        facts.push_back(e.entry + " line " + std::to_string(e.line) + " value " +
                        (e.value ? "[" + *e.value + "]" : "none"));
    for (const Record& record : r.error_records) {
        // Every cell is followed by a bar, which keeps empty cells visible: "a" alone gives a|
        // while "a" and an empty cell give a||.
        std::string cells;
        for (const std::string& cell : record.cells)
            cells += cell + "|";
        facts.push_back("record " + std::to_string(record.number) + " line " +
                        std::to_string(record.line) + ": " + cells);
    }
    return facts;
}

// Every record's bytes as the text handed over holds them.
void ExpectRecordsAreTheirBytes(const std::vector<Record>& records, std::string_view text,
                                TextEncoding encoding, const std::string& name) {
    for (const Record& record : records) {
        // substr shortens a length that runs past the end without a word and throws on an offset
        // beyond it, so the bounds are checked first.
        ASSERT_LE(record.offset + record.length, text.size()) << name;
        const std::string_view bytes = text.substr(record.offset, record.length);
        // The record's slice is split again on its own. It has to be exactly one record with the
        // same cells, which fails if offset or length is wrong by part of a cell. Number and line
        // are not compared, as they start anew in the slice.
        const SplitText again = SplitRecords(bytes, encoding);
        ASSERT_EQ(again.records.size(), 1u) << name << " record " << record.number;
        EXPECT_EQ(again.records[0].cells, record.cells) << name << " record " << record.number;
    }
}

TEST(PlainInterfaceTest, CheckDataChecksTextAsCheckChecksTheFile) {
    const Engine engine = Bundled();
    for (const Sample& s : kSamples) {
        const fs::path csv = ExampleRunner::Sample(s.file);
        const std::string bytes = Bytes(csv);
        const std::string utf8 = Narrow(CodePage932::ToWide(bytes));
        const RunOptions options = Options(s.kind, s.version);
        const Result file = engine.Check(csv, options);
        // Both views point into strings that live until the end of this sample's pass. The UTF-8
        // run has to match the file's results although its bytes differ.
        for (const auto& [text, encoding] :
             {std::pair{std::string_view(bytes), TextEncoding::kShiftJis},
              std::pair{std::string_view(utf8), TextEncoding::kUtf8}}) {
            const Result data = engine.CheckData(text, options, encoding);
            EXPECT_EQ(data.outcome, file.outcome) << s.file;
            EXPECT_EQ(data.detail_text, file.detail_text) << s.file;
            EXPECT_EQ(Facts(data), Facts(file)) << s.file;
            EXPECT_EQ(data.records_read, file.records_read) << s.file;
            EXPECT_EQ(data.records_checked, file.records_checked) << s.file;
            EXPECT_EQ(data.errors_found, file.errors_found) << s.file;
            // The offsets are tested against the text that was handed over, in its own encoding,
            // and not against the file's records.
            ExpectRecordsAreTheirBytes(data.error_records, text, encoding, s.file);
        }
        // The count and the list agree for these samples, so no error was counted without being
        // listed.
        EXPECT_EQ(file.errors_found, static_cast<int64_t>(file.errors.size())) << s.file;
        // What the file's records are: the error records among them.
        const SplitText split = SplitRecords(bytes, TextEncoding::kShiftJis);
        EXPECT_EQ(static_cast<int32_t>(split.records.size()), file.records_read) << s.file;
        ExpectRecordsAreTheirBytes(split.records, bytes, TextEncoding::kShiftJis, s.file);
        for (const Record& record : file.error_records) {
            ASSERT_LE(record.number, static_cast<int32_t>(split.records.size())) << s.file;
            // Record numbers start at 1 and the vector at 0: record 1 is split.records[0]. The
            // assertion before this keeps the index within the vector at its upper end.
            const Record& same = split.records[static_cast<size_t>(record.number - 1)];
            EXPECT_EQ(same.line, record.line) << s.file;
            EXPECT_EQ(same.offset, record.offset) << s.file;
            EXPECT_EQ(same.cells, record.cells) << s.file;
        }
        if (!file.Succeeded()) {
            ASSERT_FALSE(file.error_records.empty()) << s.file;
            bool anyValue = false;
            for (const Error& e : file.errors) {
                // Compares two truth values: an error has a line exactly when its row is a
                // record's. Row 0, which stands for the whole text, and the argument row have
                // none.
                EXPECT_EQ(e.line > 0, e.row > 0 && e.row < kArgumentRow) << s.file << e.entry;
                anyValue = anyValue || e.value.has_value();
            }
            // Not each error has a value to show, but at least one in a sample with errors must
            // carry it.
            EXPECT_TRUE(anyValue) << s.file;
        }
    }
}

// Shift_JIS bytes in memory reach the run as they are: a pair that is not
// code page 932 is refused as the check of the file refuses it (never
// replaced), by every call that takes bytes, and the records' places are
// the bytes' own.
TEST(PlainInterfaceTest, ShiftJisBytesAreCheckedAsTheFileIs) {
    const Engine engine = Bundled();
    std::string bytes = Bytes(ExampleRunner::Sample("kind005.csv"));
    size_t past = 0;  // just past the comma that ends column 6 of the first record
    // Each pass moves past to one beyond the next comma. With "a,b,c,d,e,f,g" it is 12 after six
    // passes, and the comma that ends column 6 is at 11. Searching bytes is sound because a trail
    // byte in code page 932 is 0x40 or higher and so cannot be a comma.
    for (int column = 0; column < 6; ++column)
        past = bytes.find(',', past) + 1;
    // Inserting at the comma's own place puts the pair at the end of column 6: "f," becomes
    // "f\x85\x40,".
    bytes.insert(past - 1, "\x85\x40");  // not a character of the code page, in column 6
    TempDir dir;
    const fs::path file = dir.Write("bad.csv", bytes);
    const RunOptions options = Options("005", "1.0");
    const Result check = engine.Check(file, options);
    // The expected entry names record 1 and column 6, where the pair was put. This has to hold
    // first, because the calls below are compared with this text.
    ASSERT_EQ(check.detail_text, "00001-006-HCD6023E");
    std::vector<std::string> lines;
    for (size_t from = 0; from < bytes.size();) {
        const size_t end = bytes.find("\r\n", from);
        lines.push_back(bytes.substr(from, end - from));
        from = end == std::string::npos ? bytes.size() : end + 2;
    }
    for (const Result& data : {engine.CheckData(bytes, options, TextEncoding::kShiftJis),
                               engine.ConvertData(bytes, options, TextEncoding::kShiftJis),
                               engine.ConvertLines(lines, options, TextEncoding::kShiftJis)}) {
        EXPECT_EQ(data.outcome, Outcome::kFoundErrors);
        EXPECT_EQ(data.detail_text, check.detail_text);
        // One bad pair keeps back the documents of the whole text, not just the one of its record.
        EXPECT_TRUE(data.documents.empty());
    }
    const Result data = engine.CheckData(bytes, options, TextEncoding::kShiftJis);
    ASSERT_EQ(data.error_records.size(), 1u);
    EXPECT_EQ(data.error_records[0].offset, 0u);
    // The length takes in the two inserted bytes and stops before the line end. Together with
    // offset 0 this is the first record as it stands in the changed text.
    EXPECT_EQ(data.error_records[0].length, bytes.find("\r\n"));
}

TEST(PlainInterfaceTest, ErrorLinesCountBlankLinesAndQuotedLineEnds) {
    const Engine engine = Bundled();
    const RunOptions options = Options("005", "1.0");
    const std::string bytes = Bytes(ExampleRunner::Sample("kind005-mistakes.csv"));
    const Result plain = engine.CheckData(bytes, options, TextEncoding::kShiftJis);
    ASSERT_FALSE(plain.errors.empty());
    // Two blank lines before the text: every record starts two lines later.
    const Result later = engine.CheckData("\r\n\n" + bytes, options, TextEncoding::kShiftJis);
    ASSERT_EQ(later.errors.size(), plain.errors.size());
    for (size_t i = 0; i < plain.errors.size(); ++i) {
        if (plain.errors[i].line > 0) {
            EXPECT_EQ(later.errors[i].line, plain.errors[i].line + 2) << plain.errors[i].entry;
        }
    }

    const struct {
        const char* name;
        std::string text;
        std::vector<std::pair<int32_t, std::string>> lineAndBytes;
    } cases[] = {
        {"line ends of every kind",
         "a,b\r\nc,d\ne,f\rg,h",
         {{1, "a,b"}, {2, "c,d"}, {3, "e,f"}, {4, "g,h"}}},
        {"blank and one-empty-column lines",
         "\r\na,b\r\n\r\n   \r\nc,d\r\n",
         {{2, "a,b"}, {5, "c,d"}}},
        {"a quoted line end", "a,\"x\r\ny\"\r\nb,c", {{1, "a,\"x\r\ny\""}, {3, "b,c"}}},
        {"a quoted part of several lines",
         "\"1\n2\n3\",z\nq,r",
         {{1, "\"1\n2\n3\",z"}, {4, "q,r"}}},
        {"an empty second column", "a,\r\n", {{1, "a,"}}},
    };
    for (const auto& c : cases) {
        const SplitText split = SplitRecords(c.text, TextEncoding::kUtf8);
        EXPECT_FALSE(split.over_limit) << c.name;
        ASSERT_EQ(split.records.size(), c.lineAndBytes.size()) << c.name;
        for (size_t i = 0; i < split.records.size(); ++i) {
            const Record& r = split.records[i];
            // Numbers run on without gaps while lines may jump: a blank line takes up a line but
            // no number.
            EXPECT_EQ(r.number, static_cast<int32_t>(i + 1)) << c.name;
            EXPECT_EQ(r.line, c.lineAndBytes[i].first) << c.name << " #" << i;
            EXPECT_EQ(c.text.substr(r.offset, r.length), c.lineAndBytes[i].second) << c.name;
        }
    }
    // In the second cell the doubled quote stands for one quote, the line end inside the quotes is
    // kept, and the blank between the closing quote and the comma is dropped.
    const SplitText quoted =
        SplitRecords("a,\"x\"\"\r\ny\" ,\xe6\x9d\xb1\r\n", TextEncoding::kUtf8);
    ASSERT_EQ(quoted.records.size(), 1u);
    EXPECT_EQ(quoted.records[0].cells, (std::vector<std::string>{"a", "x\"\r\ny", "\xe6\x9d\xb1"}));

    std::string many;
    // The loop runs once more than kMaxRecords, so the text is over the limit by a single record.
    for (int i = 0; i <= kMaxRecords; ++i)
        many += "a,b\n";
    const SplitText over = SplitRecords(many, TextEncoding::kUtf8);
    EXPECT_TRUE(over.over_limit);
    // Once over the limit, the split may hold one record more than allowed, but it must not go on
    // collecting.
    EXPECT_LE(over.records.size(), static_cast<size_t>(kMaxRecords) + 1);
}

TEST(PlainInterfaceTest, DescribeFormTellsTheDefinitionsFacts) {
    const Engine engine = Bundled();
    const FormLookup lookup = engine.DescribeForm(Options("005", "1.0"));
    ASSERT_EQ(lookup.result.outcome, Outcome::kSucceeded) << lookup.result.detail_text;
    EXPECT_EQ(lookup.form.kind, "005");
    EXPECT_EQ(lookup.form.form, "TEG840");
    EXPECT_EQ(lookup.form.version, "1.0");
    EXPECT_EQ(lookup.form.column_count, 224);
    EXPECT_FALSE(lookup.form.grouped);
    const ColumnInfo* paid = nullptr;
    // The column is looked up by its number, so the test does not depend on the order of columns.
    // The pointer stays valid because lookup is const and lives to the end of the test.
    for (const ColumnInfo& column : lookup.form.columns)
        if (column.number == 8)
            paid = &column;
    ASSERT_NE(paid, nullptr);
    EXPECT_EQ(paid->name, "\xe7\xb4\x8d\xe4\xbb\x98\xe9\xa1\x8d 1\xe6\x9c\x88");  // 納付額 1月
    ASSERT_EQ(paid->checks.size(), 3u);
    EXPECT_EQ(paid->checks[0].keyword, "charSet");
    EXPECT_EQ(paid->checks[0].codes,
              (std::vector<std::string>{"HCD6014E", "HCD6037E", "HCD6065E"}));
    EXPECT_EQ(paid->checks[1].keyword, "length");
    EXPECT_EQ(paid->checks[1].codes, std::vector<std::string>{"HCD6045E"});
    // Attributes are kept as text under the definition's own names, and messageId is among them
    // although codes gives the same code.
    EXPECT_EQ(paid->checks[1].attributes,
              (std::map<std::string, std::string>{{"max", "15"}, {"messageId", "HCD6045E"}}));
    EXPECT_EQ(paid->checks[1].columns, std::vector<int32_t>{8});
    EXPECT_EQ(paid->checks[2].keyword, "range");
    // at throws when the attribute is missing, which fails the test, whereas operator[] cannot be
    // used on a const map.
    EXPECT_EQ(paid->checks[2].attributes.at("min"), "0");
    EXPECT_EQ(paid->checks[2].attributes.at("max"), "999999999999999");
    // The names are those errors give.
    const Result mistakes =
        engine.Check(ExampleRunner::Sample("kind005-mistakes.csv"), Options("005", "1.0"));
    for (const Error& e : mistakes.errors) {
        for (const ColumnInfo& column : lookup.form.columns) {
            // Cell errors alone are compared, because the column number of another scope, such as
            // an argument's place, is not a column of the form.
            if (e.scope == ErrorScope::kCell && column.number == e.column) {
                EXPECT_EQ(column.name, e.column_name) << e.entry;
            }
        }
    }

    const TempDir dir;
    const fs::path csv = ExampleRunner::Sample("kind005.csv");
    const struct {
        const char* name;
        const char* kind;
        const char* version;
        fs::path definitions;
    } mistakesOfSetUp[] = {
        {"unknown kind", "009", "1.0", ExampleRunner::Definitions()},
        {"unknown version", "005", "9.9", ExampleRunner::Definitions()},
        {"no definitions folder", "005", "1.0", dir.path() / "nothing"},
        {"definitions without the form", "005", "1.0", dir.path()},
    };
    // The lookup and the check get the same engine and options, so a wrong set-up must be
    // described in the same words by both. The failed lookup also has to leave the form without
    // columns.
    for (const auto& c : mistakesOfSetUp) {
        const Engine other({c.definitions});
        const FormLookup failed = other.DescribeForm(Options(c.kind, c.version));
        const Result run = other.Check(csv, Options(c.kind, c.version));
        EXPECT_EQ(failed.result.outcome, Outcome::kSetUpError) << c.name;
        EXPECT_EQ(failed.result.detail_text, run.detail_text) << c.name;
        EXPECT_TRUE(failed.form.columns.empty()) << c.name;
    }
}

TEST(PlainInterfaceTest, KindsAndTheirFormVersions) {
    const std::vector<KindInfo> kinds = Kinds();
    // The count is asserted before kinds[4] is read; the kinds are expected in order, with "005"
    // in fifth place.
    ASSERT_EQ(kinds.size(), 6u);
    EXPECT_EQ(kinds[4].kind, "005");
    EXPECT_EQ(kinds[4].form, "TEG840");
    const Engine engine = Bundled();
    EXPECT_EQ(engine.FormVersions("005"), std::vector<std::string>{"1.0"});
    EXPECT_EQ(engine.FormVersions("001"), std::vector<std::string>{"1.1"});
    // An unknown kind gives an empty list here, while a check with it ends in a set-up error.
    EXPECT_TRUE(engine.FormVersions("009").empty());

    const TempDir dir;
    // Two of these five names count for kind 005, whose form is TEG840. 1.5 ends in _tpl instead
    // of _vld, TEG800 is another form, and the last name has no version between its underscores.
    // 2.0 is written before 1.0, but the list is expected in ascending order.
    for (const char* name : {"TEG840_2.0_vld.xml", "TEG840_1.0_vld.xml", "TEG840_1.5_tpl.xml",
                             "TEG800_3.0_vld.xml", "TEG840__vld.xml"})
        std::ofstream(dir.path() / name) << "<definition/>";
    // The name fits the pattern, yet 4.0 must not be listed, because it is a folder and not a
    // file.
    fs::create_directory(dir.path() / "TEG840_4.0_vld.xml");
    EXPECT_EQ(Engine({dir.path()}).FormVersions("005"), (std::vector<std::string>{"1.0", "2.0"}));
    EXPECT_TRUE(Engine({dir.path() / "nothing"}).FormVersions("005").empty());
}

TEST(PlainInterfaceTest, ShiftJisConversionsRefuseWhatTheCodePageCannotHold) {
    // refused and at are 0 when the text converts. Otherwise refused is the character that stopped
    // the conversion and at is its byte offset in the UTF-8 text: 2 for "ab" followed by a
    // two-byte letter. Malformed bytes are reported as U+FFFD, the same as that character itself.
    // The emoji literal is in two parts because a b straight after \x80 would be read as a hex
    // digit.
    const struct {
        const char* name;
        std::string utf8;
        bool ok;
        char32_t refused;
        size_t at;
    } cases[] = {
        {"ASCII", "abc,1", true, 0, 0},
        {"kanji and kana", "\xe6\x9d\xb1\xe4\xba\xac\xe3\x82\xa2\xef\xbd\xb1", true, 0, 0},
        {"an emoji",
         "a\xf0\x9f\x98\x80"
         "b",
         false, U'\U0001F600', 1},
        {"a letter outside the code page", "ab\xc3\xa9", false, U'\u00e9', 2},
        {"U+FFFD itself", "\xef\xbf\xbd", false, U'\ufffd', 0},
        {"a stray continuation byte", "ok\x80", false, U'\ufffd', 2},
        {"a cut sequence", "\xe6\x9d", false, U'\ufffd', 0},
    };
    for (const auto& c : cases) {
        const ShiftJisText text = ToShiftJis(c.utf8);
        EXPECT_EQ(text.ok, c.ok) << c.name;
        EXPECT_EQ(text.refused, c.refused) << c.name;
        EXPECT_EQ(text.refused_at, c.at) << c.name;
        if (c.ok) {
            // The bytes are compared with those of the platform layer's conversion, and then
            // converted back, which has to give the original UTF-8 again.
            EXPECT_EQ(text.bytes, CodePage932::ToAnsi(Widen(c.utf8))) << c.name;
            EXPECT_EQ(FromShiftJis(text.bytes), c.utf8) << c.name;
        }
    }
    // The first two bytes are a complete character, so the refusal is due to the lone 0x81 at the
    // end.
    EXPECT_FALSE(FromShiftJis("\x93\x8c\x81").has_value());  // a lead byte without its trail
    // 0x7f lies in the gap of the trail byte range, so the pair is refused although it has both
    // its bytes.
    EXPECT_FALSE(FromShiftJis("\x81\x7f").has_value());
    // An empty text converts to an empty text, which differs from the missing value that stands
    // for a refusal.
    EXPECT_EQ(FromShiftJis(""), "");
}

TEST(PlainInterfaceTest, TheMessageTableIsAvailable) {
    const std::vector<MessageEntry> all = Messages();
    ASSERT_EQ(all.size(), 84u);
    EXPECT_EQ(all.front().code, "HCD6000E");
    // Looking a code up has to give the text in its own entry. If a code stood in the table twice
    // with different texts, one of the two would fail here.
    for (const MessageEntry& m : all)
        EXPECT_EQ(Message(m.code), m.message) << m.code;
    // An unknown code gives an empty text and not an error, which is why the errors of a run are
    // tested for a non-empty message as well.
    EXPECT_EQ(Message("HCD9999E"), "");
    EXPECT_EQ(Message(""), "");
    EXPECT_FALSE(Version().empty());
}

}  // namespace
}  // namespace tovrel::test
