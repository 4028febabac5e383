/*
 * Drives a RunPipeline object through its steps and compares return values, the details left in
 * the error collector and the bytes on disk with fixed expectations. A conversion runs in a fixed
 * order: set-up checks and stores the arguments, the validation definition and CSV are loaded,
 * then the template, the records are checked and built into a DocumentStore, and FinishOutput
 * turns that store into files. Some tests take the whole path through PipelineRun; the
 * finalisation tests skip the loading steps and hand FinishOutput a store they filled themselves.
 * The error collector is shared by whatever runs in the process, so it is reset around each test
 * and inside the loops over cases. Failures of the file system are provoked through
 * FaultyFileSystem, whose callbacks see each file call by kind.
 */
#include "pipeline/RunPipeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "../definition/DefinitionFixture.h"
#include "FaultyFileSystem.h"
#include "FixedClock.h"
#include "TestRun.h"
#include "TestSupport.h"
#include "csv/CsvSource.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

// Common fixture. The collector is cleared on both sides of a test, so an error left by one test
// cannot show up in the detail string another one compares. GoogleTest builds a new fixture object
// per test, which gives each its own folder.
class RunPipelineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCollector(); }
    void TearDown() override { ResetCollector(); }

    // A folder with a copy of the kind 005 validation definition whose
    // report element carries the given attributes, and no template.
    std::string HeaderFolder(const std::string& name, const std::string& reportAttributes) {
        // Creates one folder level, so dir must exist already. The file name is fixed to form
        // TEG840 version 1.0 whatever the attributes say; that lets a caller build a definition
        // whose content contradicts its name.
        fs::create_directory(dir.path() / name);
        dir.Write(name + "/TEG840_1.0_vld.xml",
                  "<definition><report " + reportAttributes + " columnNum=\"224\"/></definition>");
        return (dir.path() / name).string();
    }

    TempDir dir;
};

// Placeholders in the argument texts: $CSV an existing CSV file, $DIR the
// test folder, $DEFS the definition fixtures; nullopt is a null argument.
using Arg = std::optional<std::string>;

// Turns the readable argument texts of the tables into the UTF-16 pointers the set-up calls take.
// The pointers stay valid as long as this object lives, so it has to outlive the call they are
// passed to.
struct ArgumentTexts {
    explicit ArgumentTexts(const TempDir& folder) : dir(folder) {}
    const char16_t* operator()(const Arg& arg) {
        // A null argument and an empty one are different cases for the set-up: nullopt becomes
        // nullptr, while "" becomes a pointer to an empty string.
        if (!arg)
            return nullptr;
        std::string text = *arg;
        for (auto [from, to] : {std::pair<std::string, std::string>{"$CSV", csvPath()},
                                {"$DIR", dir.path().string()},
                                {"$DEFS", DefsDir()}}) {
            // The search starts again from the beginning after each replacement, so it ends only
            // if the inserted path doesn't contain its own placeholder.
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from))
                text.replace(at, from.size(), to);
        }
        kept.push_back(Widen(text));
        return kept.back().c_str();
    }
    std::string csvPath() const { return (dir.path() / "data.csv").string(); }

    const TempDir& dir;
    // A list, because one call asks for up to seven pointers and its elements stay put while more
    // are added. In a vector, growth could move the strings and leave earlier c_str() results
    // dangling.
    std::list<std::u16string> kept;
};

// The middle number of a detail is the position of the argument at fault: 001 path, 002 kind, 003
// version, 004 folder. A row with two bad arguments shows which check runs first.
TEST_F(RunPipelineTest, CheckSetUpStopsAtTheFirstFailingArgument) {
    dir.Write("data.csv", "005\r\n");
    const std::string vr2 = HeaderFolder("vr2", "reportId=\"TEG840\" reportVR=\"2.0\"");
    const std::string other = HeaderFolder("other", "reportId=\"TEG850\" reportVR=\"1.0\"");
    fs::create_directory(dir.path() / "empty");
    struct Case {
        Arg csv, kind, version, folder;
        int16_t mode;
        int result;
        const char* detail;
    };
    // With an empty path and kind "7" the path is reported (001), so it comes before the kind.
    // With kind "7" and a null folder the folder is reported (004), so a missing folder argument
    // also comes before the kind. The vr2 folder has a definition of the right name but with
    // reportVR 2.0, and counts as having no definition for version 1.0; a wrong reportId gives the
    // general HCD6000E instead.
    const Case cases[] = {
        {" \t$CSV　", "001", "1.1", "$DEFS", 1, 1, ""},
        {"$DIR/data.Csv", "001", "1.1", "$DEFS", 1, 0, "99999-001-HCD6012E"},
        {"$DIR/none.csv", "001", "1.1", "$DEFS", 1, 0, "99999-001-HCD6013E"},
        {"", "7", "1.1", "$DEFS", 1, 0, "99999-001-HCD6010E"},
        {std::nullopt, "001", "1.1", "$DEFS", 1, 0, "99999-001-HCD6010E"},
        {"$CSV", "7", "1.1", "$DEFS", 1, 0, "99999-002-HCD6026E"},
        {"$CSV", " 001 ", "1.1", "$DEFS", 2, 1, ""},
        {"$CSV", "001", "", "$DEFS", 1, 0, "99999-003-HCD6022E"},
        {"$CSV", "001", "9.9", "$DEFS", 1, 0, "99999-003-HCD6022E"},
        {"$CSV", "001", "1.1", "$DIR/empty", 1, 0, "99999-003-HCD6022E"},
        {"$CSV", "001", "1.1", "$DIR/missing", 1, 0, "99999-004-HCD6020E"},
        {"$CSV", "7", "1.1", std::nullopt, 1, 0, "99999-004-HCD6011E"},
        {"$CSV", "001", "1.1", "  ", 1, 0, "99999-004-HCD6011E"},
        {"$CSV", "005", "1.0", vr2, 1, 0, "99999-003-HCD6022E"},
        {"$CSV", "005", "1.0", other, 1, 0, "00000-000-HCD6000E"},
        // The template is looked for only when converting.
        {"$CSV", "005", "1.0", (dir.path() / "vldonly").string(), 2, 0, "99999-003-HCD6022E"},
        {"$CSV", "005", "1.0", (dir.path() / "vldonly").string(), 1, 1, ""},
    };
    // The table above holds only the path of this folder; the folder itself has to exist before
    // the loop runs. It contains a validation definition and no template, so mode 2 fails on it
    // and mode 1 passes.
    HeaderFolder("vldonly", "reportId=\"TEG840\" reportVR=\"1.0\"");
    for (const Case& c : cases) {
        ResetCollector();
        ArgumentTexts args(dir);
        // A new manager for each row, so that nothing stored by an earlier successful set-up can
        // help a later row to pass.
        RunPipeline manager{tovrel::test::TestErrors()};
        EXPECT_EQ(manager.SetUpCheck(args(c.csv), args(c.kind), args(c.version), args(c.folder),
                                     static_cast<SetUpMode>(c.mode)),
                  c.result)
            << c.detail << " " << c.csv.value_or("null") << " " << c.kind.value_or("null");
        EXPECT_EQ(TakeDetail(), c.detail) << c.csv.value_or("null") << " " << c.kind.value_or("");
    }
}

// Each argument is given with blanks around it, and the getters must return it without them. Kind
// 001 leads to form TEG800, and the two definition paths are put together from folder, form code
// and version: TEG800 and 1.1 give TEG800_1.1_vld.xml and TEG800_1.1_tpl.xml.
TEST_F(RunPipelineTest, SetUpStoresTrimmedArgumentsAndDerivedPaths) {
    dir.Write("data.csv", "001\r\n");
    ArgumentTexts args(dir);
    RunPipeline manager{tovrel::test::TestErrors()};
    ASSERT_EQ(
        manager.SetUpFileConversion(args(" $CSV "), args(" 001 "), args("1.1\t"), args("$DEFS "),
                                    args(" ソフト "), args(""), args("$DIR ")),
        1);
    EXPECT_EQ(Narrow(manager.CsvFilePath()), args.csvPath());
    EXPECT_EQ(Narrow(manager.DeductionType()), "001");
    EXPECT_EQ(Narrow(manager.Version()), "1.1");
    EXPECT_EQ(Narrow(manager.FormCode()), "TEG800");
    EXPECT_EQ(Narrow(manager.FileFormVersion()), "1.1");
    EXPECT_EQ(Narrow(manager.SoftwareName()), "ソフト");
    EXPECT_EQ(Narrow(manager.OutputFolderPath()), dir.path().string());
    EXPECT_EQ(Narrow(manager.VldDefinitionPath()), DefsDir() + "/TEG800_1.1_vld.xml");
    EXPECT_EQ(Narrow(manager.TplDefinitionPath()), DefsDir() + "/TEG800_1.1_tpl.xml");
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(RunPipelineTest, ConversionSetUpChecksNamesAndOutputFolder) {
    dir.Write("data.csv", "005\r\n");
    std::string longName;
    // Makes 101 characters of three UTF-8 bytes each. Dropping the first three bytes with
    // substr(3) removes exactly one character, so the accepted name has 100 characters in 300
    // bytes: the limit counts characters, not bytes.
    for (int i = 0; i < 101; ++i)
        longName += "あ";
    struct Case {
        Arg soft, producer, output;
        int result;
        const char* detail;
    };
    // The positions go on from the check set-up: 005 software name, 006 producer, 007 output
    // folder. The software name is required; the producer may be empty or null, and an empty
    // output folder is valid, but one that is given must exist.
    const Case cases[] = {
        {"ソフト", "", "$DIR", 1, ""},
        {"ソフト", std::nullopt, "", 1, ""},  // documents in memory only
        {"ソフト", longName.substr(3), "$DIR", 1, ""},
        {"ソフト", longName, "$DIR", 0, "99999-006-HCD6066E"},
        {"", "作成者", "$DIR", 0, "99999-005-HCD6031E"},
        {"ソフト", "作成者", "$DIR/missing", 0, "99999-007-HCD6016E"},
    };
    for (const Case& c : cases) {
        ResetCollector();
        ArgumentTexts args(dir);
        RunPipeline manager{tovrel::test::TestErrors()};
        EXPECT_EQ(manager.SetUpFileConversion(args("$CSV"), args("005"), args("1.0"), args("$DEFS"),
                                              args(c.soft), args(c.producer), args(c.output)),
                  c.result)
            << c.detail;
        EXPECT_EQ(TakeDetail(), c.detail);
    }
    // The data form has no CSV path and no output folder.
    ArgumentTexts args(dir);
    RunPipeline data{tovrel::test::TestErrors()};
    EXPECT_TRUE(data.SetUpDataConversion(u"005", u"1.0", args("$DEFS"), u"ソフト", nullptr));
    EXPECT_TRUE(data.OutputFolderPath().empty());
    // The same object is set up a second time. A software name of one blank counts as missing, and
    // the error carries position 005 as in the file form, although this call has fewer arguments.
    EXPECT_FALSE(data.SetUpDataConversion(u"005", u"1.0", args("$DEFS"), u" ", nullptr));
    EXPECT_EQ(TakeDetail(), "99999-005-HCD6031E");
}

// --- loading and validating ------------------------------------------------

class PipelineRun {
public:
    // Keeps a reference to the test's folder, which therefore has to outlive the run.
    explicit PipelineRun(const TempDir& folder) : dir(folder) {}

    // The lines are written as the bytes given, so callers convert to Shift_JIS first. The file
    // name is fixed: two runs over one folder share data.csv, and a run must have loaded its
    // records before the next one is set up.
    bool SetUp(const std::string& kind, const std::string& version, const std::string& lines,
               const std::string& output = "") {
        dir.Write("data.csv", lines);
        const std::u16string csv = dir.U16Path("data.csv");
        return manager.SetUpFileConversion(csv.c_str(), Widen(kind).c_str(), Widen(version).c_str(),
                                           Widen(DefsDir()).c_str(), u"ソフト", u"",
                                           Widen(output).c_str());
    }
    // Set-up to finalisation, stopping at the first step that fails.
    bool Convert(const std::string& kind, const std::string& version,
                 const std::vector<std::string>& lines, const std::string& output) {
        // The && chain gives the order the manager needs and stops at the first failure, so later
        // steps don't run on half-prepared state. The errors of the failed step stay in the
        // collector for the caller to compare.
        return SetUp(kind, version, ToSjis(CsvText(lines)), output) &&
               manager.LoadValidationAndCsv(&job) && manager.LoadTemplate() &&
               manager.CheckAndBuildDocuments(store, &job) == StepResult::kDone &&
               manager.FinishOutput(store, &job) == StepResult::kDone;
    }

    const TempDir& dir;
    RunPipeline manager{tovrel::test::TestErrors()};
    DocumentStore store;
    std::atomic<bool> cancel{false};
    test::ProgressCount progress;
    // Declared after progress and cancel because it is given their addresses; both are then
    // constructed before it and destroyed after it.
    test::TestRun job{&progress, &cancel};
};

TEST_F(RunPipelineTest, ReadsACsvFileOfExactlyTheLargestSize) {
    const std::string first = ToSjis(Kind005Line()) + "\r\n";
    const std::string second = ToSjis(Kind005Line()) + "\r\n";
    // The second line is only measured here and not written as it stands. Putting pad one-byte
    // characters into its column 9 brings the file to first + second + pad = kMaxFileSize bytes.
    const size_t pad = CsvSource::kMaxFileSize - first.size() - second.size();
    // Column 9 has no checks, so it can carry the padding.
    std::string padded = ToSjis(Kind005Line({{9, std::string(pad, 'x')}})) + "\r\n";
    // Guards the arithmetic: if the default line ever had text in column 9, the padding would
    // replace it, and the test would no longer sit exactly on the limit.
    ASSERT_EQ(first.size() + padded.size(), CsvSource::kMaxFileSize);

    PipelineRun exact(dir);
    ASSERT_EQ(exact.SetUp("005", "1.0", first + padded), 1);
    EXPECT_TRUE(exact.manager.LoadValidationAndCsv(&exact.job));
    EXPECT_EQ(exact.manager.CheckRecords(&exact.job), StepResult::kDone);
    // Progress is counted per record, not per byte: two records give two calls although one of
    // them is nearly as large as the whole file.
    EXPECT_EQ(exact.progress.calls, 2);
    EXPECT_EQ(TakeDetail(), "");

    PipelineRun over(dir);
    // One byte more than the limit. Set-up still succeeds, since the size is judged when the file
    // is loaded, and the load then reports HCD6063E.
    padded = ToSjis(Kind005Line({{9, std::string(pad + 1, 'x')}})) + "\r\n";
    ASSERT_EQ(over.SetUp("005", "1.0", first + padded), 1);
    EXPECT_FALSE(over.manager.LoadValidationAndCsv(&over.job));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6063E");
}

TEST_F(RunPipelineTest, RejectsRecordsWithTheWrongColumnCount) {
    PipelineRun run(dir);
    // The extra comma adds one empty column at the end of the second record. The error names row
    // 00002 with column 000, because it concerns the record as a whole.
    ASSERT_EQ(run.SetUp("005", "1.0", ToSjis(CsvText({Kind005Line(), Kind005Line() + ","}))), 1);
    EXPECT_FALSE(run.manager.LoadValidationAndCsv(&run.job));
    EXPECT_EQ(run.progress.calls, 0);  // no record was validated
    EXPECT_EQ(TakeDetail(), "00002-000-HCD6029E");
}

TEST_F(RunPipelineTest, ValidationReportsEveryRecordsErrorsAndProgress) {
    PipelineRun run(dir);
    // Only the second record is wrong, and in two columns. Both errors must be listed in column
    // order, joined by a comma, and checking must go on to the third record, which is why three
    // progress calls are expected.
    const std::vector<std::string> lines{Kind005Line(), Kind005Line({{5, "12345"}, {6, ""}}),
                                         Kind005Line()};
    ASSERT_EQ(run.SetUp("005", "1.0", ToSjis(CsvText(lines))), 1);
    ASSERT_TRUE(run.manager.LoadValidationAndCsv(&run.job));
    EXPECT_EQ(run.manager.CheckRecords(&run.job), StepResult::kFoundErrors);
    EXPECT_EQ(run.progress.calls, 3);
    EXPECT_EQ(TakeDetail(), "00002-005-HCD6040E,00002-006-HCD6034E");
}

TEST_F(RunPipelineTest, ATemplateThatCannotBeBuiltEndsTheRun) {
    fs::create_directory(dir.path() / "defs");
    fs::copy_file(DefsDir() + "/TEG840_1.0_vld.xml", dir.path() / "defs/TEG840_1.0_vld.xml");
    // Item B names a parent A that doesn't exist. The report attributes are right, so set-up
    // accepts the file and the fault comes out only when LoadTemplate builds the template.
    dir.Write("defs/TEG840_1.0_tpl.xml",
              "<definition><report reportId=\"TEG840\" reportVR=\"1.0\">"
              "<item type=\"Normal\" id=\"B\" parent=\"A\"/></report></definition>");
    dir.Write("data.csv", ToSjis(CsvText({Kind005Line()})));
    RunPipeline manager{tovrel::test::TestErrors()};
    // Calling a step too early fails with an error and leaves the manager usable: the same object
    // is set up and loaded normally below.
    EXPECT_FALSE(manager.LoadTemplate());  // nothing loaded yet
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    ASSERT_EQ(manager.SetUpFileConversion(dir.U16Path("data.csv").c_str(), u"005", u"1.0",
                                          dir.U16Path("defs").c_str(), u"soft", u"", u""),
              1);
    // The job pointer is optional; with nullptr the step runs without progress or cancellation.
    ASSERT_TRUE(manager.LoadValidationAndCsv(nullptr));
    EXPECT_FALSE(manager.LoadTemplate());
}

TEST_F(RunPipelineTest, DataConversionKeepsTheDocumentsInMemory) {
    RunPipeline manager{tovrel::test::TestErrors()};
    ASSERT_EQ(
        manager.SetUpDataConversion(u"005", u"1.0", Widen(DefsDir()).c_str(), u"ソフト", u"作成"),
        1);
    // The records come from memory as wide text, with no conversion to Shift_JIS. The second one
    // has its own name in column 6, which must turn up in the file name of its result line.
    const CsvInput csv =
        CsvInput::FromWide(Widen(CsvText({Kind005Line(), Kind005Line({{6, "鈴木"}})})));
    DocumentStore store;
    EXPECT_TRUE(manager.LoadValidationAndCsv(csv, nullptr));
    ASSERT_TRUE(manager.LoadTemplate());
    ASSERT_EQ(manager.CheckAndBuildDocuments(store, nullptr), StepResult::kDone);
    ASSERT_EQ(manager.FinishOutput(store, nullptr), StepResult::kDone);
    ASSERT_EQ(store.keys.size(), 2u);
    EXPECT_EQ(Narrow(store.keys[0].text), "00001");
    const StoredDocument& second = store.documents.at(store.keys[1]);
    // rfind with position 0 can match only at the start of the text, so this tests for a prefix.
    // The stored XML has no declaration; FinishOutput puts one in front when it writes files.
    EXPECT_EQ(second.xml.rfind("<?xml-stylesheet", 0), 0u);  // no declaration
    EXPECT_NE(second.xml.find("sakuseiNM=\"作成\""), std::string::npos);
    EXPECT_TRUE(Narrow(second.resultLine).ends_with("_00002_鈴木.xml\""));
    // Without an output folder FinishOutput still returns kDone, but writes nothing and lists no
    // file.
    EXPECT_TRUE(store.writtenFiles.empty());
    EXPECT_EQ(TakeDetail(), "");
}

// --- finalisation of hand-made documents -----------------------------------

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Fixture for FinishOutput alone. The manager is set up with an output folder but loads no CSV and
// no template; the documents come from Add, so file names and XML can be chosen freely, including
// ones the builder might not produce.
class FinalizeTest : public RunPipelineTest {
protected:
    // The base SetUp comes first to clear the collector. The folder has to exist before the set-up
    // call, which refuses a missing one. If the ASSERT here fails, GoogleTest doesn't run the test
    // body.
    void SetUp() override {
        RunPipelineTest::SetUp();
        fs::create_directory(out());
        dir.Write("data.csv", "005\r\n");
        ASSERT_EQ(manager.SetUpFileConversion(dir.U16Path("data.csv").c_str(), u"005", u"1.0",
                                              Widen(DefsDir()).c_str(), u"soft", u"",
                                              Widen(out().string()).c_str()),
                  1);
    }
    fs::path out() const { return dir.path() / "out"; }
    // The file name is passed nowhere but in the last quoted field of the result line, which is
    // where FinishOutput finds it. The key goes into both containers: keys gives the writing
    // order, documents the content, and the two have to match.
    void Add(const std::string& key, const std::string& fileName, const std::string& xml) {
        const DocumentKey k{Widen(key), false};
        store.keys.push_back(k);
        store.documents[k] = {Widen("\"" + key + "\",\"-\",\"証明\",\"" + fileName + "\""), xml};
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Returns the first match in directory order, which is unspecified, so the answer is definite
    // only while the folder holds a single result list.
    std::optional<fs::path> ResultList() const {
        for (const auto& entry : fs::directory_iterator(out()))
            if (entry.path().filename().string().starts_with("保存結果_"))
                return entry.path();
        return std::nullopt;
    }

    RunPipeline manager{tovrel::test::TestErrors()};
    DocumentStore store;
    std::atomic<bool> cancel{false};
    test::ProgressCount progress;
    test::TestRun job{&progress, &cancel};
};

TEST_F(FinalizeTest, WritesOneFilePerDocumentAndTheResultList) {
    // The old content is longer than the new, so a write over it without truncation would leave a
    // tail behind and fail the byte comparison.
    dir.Write("out/A.xml", "an older file with a longer text than the new one");
    Add("A", "A.xml", "<a>寄附</a>");
    Add("B", "B.xml", "<b/>");
    ASSERT_EQ(manager.FinishOutput(store, &job), StepResult::kDone);
    EXPECT_EQ(ReadFileBytes(out() / "A.xml"), std::string(kDeclaration) + "<a>寄附</a>");
    EXPECT_EQ(ReadFileBytes(out() / "B.xml"), std::string(kDeclaration) + "<b/>");
    const auto list = ResultList();
    ASSERT_TRUE(list);
    const std::string name = list->filename().string();
    // After the prefix come 14 digits of date and time and the four characters of ".csv".
    EXPECT_EQ(name.size(), std::string("保存結果_").size() + 14 + 4) << name;
    EXPECT_TRUE(name.ends_with(".csv"));
    // The result list is in Shift_JIS with bare line feeds, while the documents are in UTF-8. Its
    // lines follow the order of the keys.
    EXPECT_EQ(ReadFileBytes(*list), ToSjis("\"A\",\"-\",\"証明\",\"A.xml\"\n"
                                           "\"B\",\"-\",\"証明\",\"B.xml\"\n"));
    // The documents come first in key order and the list last, hence index 2 for two documents.
    ASSERT_EQ(store.writtenFiles.size(), 3u);
    EXPECT_EQ(Narrow(store.writtenFiles[2]), list->string());
    EXPECT_EQ(store.keys.size(), 2u);  // the documents stay for GetFirst/GetNext
}

TEST_F(FinalizeTest, RefusesADocumentLargerThanTheLimitBeforeWritingAnything) {
    const size_t limit = RunPipeline::kMaxXmlBytes;
    Add("A", "A.xml", "<a/>");
    // The tags take 3 + 4 = 7 bytes, so limit - 7 characters make the XML exactly limit bytes
    // long. The declaration is not counted, which is why the file may be larger than the limit by
    // its length.
    Add("B", "B.xml", "<b>" + std::string(limit - 7, 'x') + "</b>");
    ASSERT_EQ(manager.FinishOutput(store, &job), StepResult::kDone);
    EXPECT_EQ(fs::file_size(out() / "B.xml"), limit + std::string(kDeclaration).size());

    ResetCollector();
    // Starts from an empty folder, so that the check at the end also proves that A.xml, which is
    // small enough, was not written before B was refused.
    fs::remove_all(out());
    fs::create_directory(out());
    store = DocumentStore();
    Add("A", "A.xml", "<a/>");
    // One character of two UTF-8 bytes makes it one byte too many.
    Add("B", "B.xml", "<b>é" + std::string(limit - 8, 'x') + "</b>");
    EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kFailed);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6062E");
    EXPECT_TRUE(Files().empty());
}

TEST_F(FinalizeTest, RefusesMalformedDocumentsAndResultLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"A.xml", "<a><b></a>"},  // not well formed
    };
    for (const auto& [file, xml] : cases) {
        ResetCollector();
        store = DocumentStore();
        // A valid document goes first. The folder must still be empty afterwards, so the XML of B
        // has to be checked before A is written.
        Add("A", "A.xml", "<a/>");
        Add("B", file, xml);
        EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kFailed);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
        EXPECT_TRUE(Files().empty());
    }
    // The first line has no quoted field to take a file name from; in the second, the last quote
    // is opened and not closed.
    for (const char* line : {"no quoted field", "\"A\",\""}) {
        ResetCollector();
        store = DocumentStore();
        const DocumentKey key{u"A", false};
        store.keys.push_back(key);
        store.documents[key] = {Widen(line), "<a/>"};
        EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kFailed) << line;
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << line;
    }
}

// Records that made no document are a fault of the run itself; a file
// without records converts into nothing, with no error and no file.
TEST_F(RunPipelineTest, AnEmptyStoreIsUnexpectedOnlyAfterRecords) {
    for (const bool records : {true, false}) {
        SCOPED_TRACE(records ? "records read" : "no records");
        PipelineRun run(dir);
        // Two blank lines make a file without records, and loading it still succeeds. The store is
        // empty in both rounds, so FinishOutput has to tell them apart by what the manager loaded.
        ASSERT_EQ(run.SetUp("005", "1.0", records ? ToSjis(CsvText({Kind005Line()})) : "\r\n\r\n"),
                  1);
        EXPECT_TRUE(run.manager.LoadValidationAndCsv(&run.job));
        DocumentStore empty;
        EXPECT_EQ(run.manager.FinishOutput(empty, &run.job),
                  records ? StepResult::kFailed : StepResult::kDone);
        EXPECT_EQ(TakeDetail(), records ? "00000-000-HCD6000E" : "");
        EXPECT_TRUE(empty.writtenFiles.empty());
    }
}

// A conversion that fails while it writes its files leaves the folder as it
// was, whichever step fails: nothing it wrote stays, and a user's own file
// of a document's name, replaced by the time of the failure, is there again
// with its own bytes.
TEST_F(FinalizeTest, AFailedConversionLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        FileCall call;
        int nth;  // the call that fails; 0: none (B.xml is read-only)
    };
    // Files are first staged under temporary names and then moved. With three documents, writes 1
    // to 3 belong to the documents and write 4 to the result list. Documents are moved with
    // kMoveReplacing, the list with kMoveNoReplace. When the second or third document move fails,
    // A.xml has already taken the place of the user's file, which must come back.
    const Case cases[] = {
        {"the second document cannot be created", FileCall::kCreateExclusive, 2},
        {"the disk fills while the second document is written", FileCall::kWrite, 2},
        {"the disk fills while the result list is written", FileCall::kWrite, 4},
        {"a read-only file has the second document's name", FileCall::kWrite, 0},
        {"the second document cannot be moved into place", FileCall::kMoveReplacing, 2},
        {"the third document cannot be moved into place", FileCall::kMoveReplacing, 3},
        {"the result list cannot be moved into place", FileCall::kMoveNoReplace, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCollector();
        fs::remove_all(out());
        fs::create_directory(out());
        dir.Write("out/A.xml", "the user's own A");
        dir.Write("out/unrelated.txt", "another program's file");
        if (c.nth == 0) {
            dir.Write("out/B.xml", "read-only");
            // On POSIX a rename needs write permission on the folder, not on the file it replaces.
            // The move alone would therefore succeed, and the refusal has to come from a check in
            // the pipeline.
            fs::permissions(out() / "B.xml", fs::perms::owner_read | fs::perms::group_read);
        }
        const std::map<std::string, std::string> before = FolderSnapshot(out());
        store = DocumentStore();
        Add("A", "A.xml", "<a/>");
        Add("B", "B.xml", "<b>" + std::string(4096, 'x') + "</b>");
        Add("C", "C.xml", "<c/>");
        // Not passed to the manager: it acts on the file calls by existing, and being local to the
        // loop body it lasts for one case.
        FaultyFileSystem files;
        int seen = 0;
        files.fails = [&](const FileCallInfo& info) {
            // Only calls of the chosen kind are counted, and just the nth one fails, so the calls
            // that undo the work succeed. With nth 0 the count, which is at least 1 when compared,
            // never matches and nothing is made to fail.
            return info.call == c.call && ++seen == c.nth;
        };
        EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kFailed);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6028E");
        EXPECT_EQ(FolderSnapshot(out()), before);
        EXPECT_TRUE(store.writtenFiles.empty());
    }
}

// Where the system refuses to undo a move (the folder turned read-only after
// the documents were moved into place), the run names what it left, in
// writing order: the document over the user's file, the user's file under
// the temporary name it was kept aside under (never removed), the new
// document, and the result list's temporary file.
TEST_F(FinalizeTest, AFailedConversionNamesWhatItCouldNotUndo) {
    dir.Write("out/A.xml", "the user's own A");
    Add("A", "A.xml", "<a/>");
    Add("B", "B.xml", "<b/>");
    FaultyFileSystem files;
    bool listTried = false;
    files.fails = [&](const FileCallInfo& info) {
        // The flag is set before it is tested, so the move of the result list is itself the first
        // call to fail. By then A.xml and B.xml are in place, and the steps meant to undo them
        // fail as well. kNamesFolder calls are left working.
        listTried = listTried || info.call == FileCall::kMoveNoReplace;
        return listTried && info.call != FileCall::kNamesFolder;
    };
    EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kFailed);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6028E");
    std::map<std::string, std::string> left;
    for (const std::u16string& path : store.writtenFiles) {
        const fs::path named(Narrow(path));
        EXPECT_EQ(named.parent_path(), out());
        left[named.filename().string()] = ReadFileBytes(named);
    }
    // Compared in both directions: a file left behind but not named, or named but not there, makes
    // the maps differ.
    EXPECT_EQ(left, FolderSnapshot(out()));  // every file there, and nothing else
    // A.xml replaced a file and so accounts for two entries, itself and the user's file kept
    // aside; B.xml replaced none and accounts for one; the staged list is the fourth.
    ASSERT_EQ(store.writtenFiles.size(), 4u);
    const auto name = [&](size_t i) { return fs::path(Narrow(store.writtenFiles[i])).filename(); };
    EXPECT_EQ(name(0), "A.xml");
    EXPECT_EQ(left["A.xml"], std::string(kDeclaration) + "<a/>");
    EXPECT_TRUE(name(1).string().starts_with("~tovrel-")) << name(1);
    EXPECT_EQ(left[name(1).string()], "the user's own A");
    EXPECT_EQ(name(2), "B.xml");
    EXPECT_TRUE(name(3).string().starts_with("~tovrel-")) << name(3);
    EXPECT_EQ(left[name(3).string()], ToSjis("\"A\",\"-\",\"証明\",\"A.xml\"\n"
                                             "\"B\",\"-\",\"証明\",\"B.xml\"\n"));
}

TEST_F(FinalizeTest, AResultListThatCannotBeWrittenIsReported) {
    Add("A", "A.xml", "<a/>");
    FaultyFileSystem files;
    // Fails each attempt to place the list, whichever name is tried, but leaves the other calls
    // working. In contrast to the test before, the document can be taken back and nothing remains
    // to be named.
    files.fails = [](const FileCallInfo& info) { return info.call == FileCall::kMoveNoReplace; };
    EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kFailed);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6028E");
    EXPECT_TRUE(Files().empty());  // the document taken back, no temporary file
    EXPECT_TRUE(store.writtenFiles.empty());
}

// Two runs in the same second: the second result list takes the next free
// name, and a name taken by anything (a link included) is never replaced.
TEST_F(FinalizeTest, AResultListNeverReplacesAnotherOne) {
    // Fixes the time so the name of the list is known in advance: 2024-01-31 15:30:45.123 gives
    // 20240131153045, without the milliseconds.
    FixedClock clock({2024, 1, 31, 15, 30, 45, 123});
    const std::string stem = "保存結果_20240131153045";
    dir.Write("out/" + stem + ".csv", "the first run's list");
    // The target of this link doesn't exist, so a test that follows links would take the name
    // "(2)" for free. It has to count as taken, which leads to "(3)"; the last check shows that
    // nothing was written through the link.
    ASSERT_EQ(::symlink((dir.path() / "elsewhere").c_str(), (out() / (stem + "(2).csv")).c_str()),
              0);
    Add("A", "A.xml", "<a/>");
    ASSERT_EQ(manager.FinishOutput(store, &job), StepResult::kDone);
    ASSERT_EQ(store.writtenFiles.size(), 2u);
    EXPECT_EQ(Narrow(store.writtenFiles[1]), (out() / (stem + "(3).csv")).string());
    EXPECT_EQ(ReadFileBytes(out() / (stem + ".csv")), "the first run's list");
    EXPECT_EQ(ReadFileBytes(out() / (stem + "(3).csv")),
              ToSjis("\"A\",\"-\",\"証明\",\"A.xml\"\n"));
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
}

// A link planted under a document's name is replaced by the document; its
// target outside the folder stays as it was.
TEST_F(FinalizeTest, LinksUnderDocumentNamesAreReplacedNotFollowed) {
    const fs::path outside = dir.Write("outside.txt", "not to be touched");
    ASSERT_EQ(::symlink(outside.c_str(), (out() / "A.xml").c_str()), 0);
    // The first link points to an existing file and this one to a missing file: following it would
    // create new.txt instead of changing something.
    ASSERT_EQ(::symlink((dir.path() / "new.txt").c_str(), (out() / "B.xml").c_str()), 0);
    Add("A", "A.xml", "<a/>");
    Add("B", "B.xml", "<b/>");
    ASSERT_EQ(manager.FinishOutput(store, &job), StepResult::kDone);
    EXPECT_EQ(ReadFileBytes(outside), "not to be touched");
    EXPECT_FALSE(fs::exists(dir.path() / "new.txt"));
    for (const char* name : {"A.xml", "B.xml"}) {
        EXPECT_FALSE(fs::is_symlink(out() / name)) << name;
        EXPECT_TRUE(ReadFileBytes(out() / name).starts_with(kDeclaration)) << name;
    }
}

// A document that replaces a private file stays private: it is staged
// readable by its owner only and takes the old file's mode. A document
// with no file before it gets a plain new file's mode.
TEST_F(FinalizeTest, ADocumentKeepsTheModeOfTheFileItReplaces) {
    // Fixes the mask so that the mode of a plain new file is known: 0666 without the bits of 022
    // is 0644, as expected for A.xml below.
    const mode_t umask = ::umask(022);
    dir.Write("out/B.xml", "the old B");
    ASSERT_EQ(::chmod((out() / "B.xml").c_str(), 0640), 0);
    Add("A", "A.xml", "<a/>");
    Add("B", "B.xml", "<b/>");
    FaultyFileSystem files;
    std::optional<mode_t> stagedB;  // the mode of B's document while it waits to be moved
    // Runs just before each replacing move, while staged files still have their temporary names.
    // Those names are not predictable, so B's document is recognised by its bytes. If it is not
    // found, stagedB stays empty and the final comparison fails.
    files.before = [&](const FileCallInfo& info) {
        if (info.call != FileCall::kMoveReplacing)
            return;
        for (const auto& entry : fs::directory_iterator(out())) {
            struct stat st {};
            if (entry.path().filename().string().starts_with("~tovrel-") &&
                ReadFileBytes(entry.path()) == std::string(kDeclaration) + "<b/>" &&
                ::lstat(entry.path().c_str(), &st) == 0)
                stagedB = st.st_mode & 0777;
        }
    };
    // The result is kept and checked after the mask has been put back, because a failing ASSERT
    // returns from the test at once and would leave the changed mask to later tests.
    const StepResult result = manager.FinishOutput(store, &job);
    ::umask(umask);
    ASSERT_EQ(result, StepResult::kDone);
    struct stat st {};
    ASSERT_EQ(::stat((out() / "B.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFileBytes(out() / "B.xml"), std::string(kDeclaration) + "<b/>");
    ASSERT_EQ(::stat((out() / "A.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // While B's document waited to be moved, nobody but its owner could open it.
    EXPECT_EQ(stagedB, 0600u);
}

// As root, another user's file that the user kept to themselves is not
// replaced: HCD6028E, as for a read-only file, and the folder stays as it
// was.
TEST_F(FinalizeTest, RootDoesNotReplaceAnotherUsersFile) {
    // Giving a file to another user needs root, and permission bits don't hold root back, so the
    // case can be set up and has a meaning only there.
    if (::geteuid() != 0)
        GTEST_SKIP() << "root only";
    dir.Write("out/B.xml", "another user's B");
    ASSERT_EQ(::chown((out() / "B.xml").c_str(), 54321, 54321), 0);
    // With 0644 only the owner may write. The system would let root replace the file all the same,
    // so the refusal depends on the pipeline looking at owner and mode.
    ASSERT_EQ(::chmod((out() / "B.xml").c_str(), 0644), 0);
    Add("A", "A.xml", "<a/>");
    Add("B", "B.xml", "<b/>");
    EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kFailed);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6028E");
    EXPECT_EQ(FolderSnapshot(out()),
              (std::map<std::string, std::string>{{"B.xml", "another user's B"}}));
}

// The output folder is renamed, and a link to another folder put under its
// name, while the run stages or moves its files: nothing goes to the other
// folder and no temporary file is left in the moved one. Found before the
// documents are moved, the run fails with HCD6028E (documents moved before
// it was found stay complete in the moved folder, the one the run was
// given); a move after the last check only finds the files in the folder
// the run was given.
TEST_F(FinalizeTest, AnOutputFolderMovedDuringTheRunGetsNoStrayFiles) {
    struct Case {
        const char* when;
        FileCall call;
        int nth;
        bool fails;
    } cases[] = {
        {"while staging", FileCall::kCreateExclusive, 2, true},
        {"while the documents are moved", FileCall::kMoveReplacing, 2, true},
        {"while the result list is moved", FileCall::kMoveNoReplace, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // Each case needs a real output folder and an empty second one, so whatever the case
        // before left under the three names is cleared first.
        ResetCollector();
        fs::remove_all(dir.path() / "moved");
        fs::remove_all(dir.path() / "elsewhere");
        fs::remove_all(out());
        fs::create_directory(out());
        fs::create_directory(dir.path() / "elsewhere");
        dir.Write("out/before.txt", "there before the run");
        store = DocumentStore();
        Add("A", "A.xml", "<a/>");
        Add("B", "B.xml", "<b/>");
        Add("C", "C.xml", "<c/>");
        FaultyFileSystem files;
        int seen = 0;
        bool wroteElsewhere = false;  // at any call after the move, not only at the end
        // The callback runs before the call it announces, so the folder is swapped right between
        // two steps of the run. From then on the path of out() leads to elsewhere, and the folder
        // the run was given can be reached by that path no longer.
        files.before = [&](const FileCallInfo& info) {
            if (info.call == c.call && ++seen == c.nth) {
                fs::rename(out(), dir.path() / "moved");
                fs::create_directory_symlink(dir.path() / "elsewhere", out());
            }
            // Looked at on each file call, because a stray file that is created and removed again
            // would not be seen at the end.
            wroteElsewhere = wroteElsewhere || !fs::is_empty(dir.path() / "elsewhere");
        };
        EXPECT_EQ(manager.FinishOutput(store, &job),
                  c.fails ? StepResult::kFailed : StepResult::kDone);
        EXPECT_EQ(TakeDetail(), c.fails ? "00000-000-HCD6028E" : "");
        ASSERT_GT(seen, 0);
        EXPECT_FALSE(wroteElsewhere);
        EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
        for (const auto& [name, bytes] : FolderSnapshot(dir.path() / "moved")) {
            EXPECT_FALSE(name.starts_with("~tovrel-")) << name;
            // A document that reached the moved folder must be complete, starting with the
            // declaration. The result list and before.txt have other first letters and are left
            // out of this check.
            if (name.starts_with("A") || name.starts_with("B") || name.starts_with("C")) {
                EXPECT_TRUE(bytes.starts_with(kDeclaration)) << name;
            }
        }
        EXPECT_EQ(ReadFileBytes(dir.path() / "moved" / "before.txt"), "there before the run");
        // At this point out() is the link; remove deletes the link itself and not the folder it
        // points to.
        fs::remove(out());
    }
    fs::create_directory(out());
}

TEST_F(FinalizeTest, FileNamesMayNotLeaveTheOutputFolder) {
    // The backslash is refused as well, although it is an ordinary character in a POSIX file name.
    // "../x" would end up beside the output folder, which the check after the loop looks for.
    for (const char* name : {"../x", "a/b", "..", ".", "", "a\\b", "/x"}) {
        ResetCollector();
        store = DocumentStore();
        Add("A", name, "<a/>");
        EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kFailed) << name;
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6028E") << name;
        EXPECT_TRUE(Files().empty()) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

TEST_F(FinalizeTest, CancellationAfterTheThirdFileLeavesTheFolderAsItWas) {
    dir.Write("out/1.xml", "a file from before the run");
    dir.Write("out/unrelated.txt", "another program's file");
    const std::map<std::string, std::string> before = FolderSnapshot(out());
    for (int i = 1; i <= 5; ++i)
        Add("K" + std::to_string(i), std::to_string(i) + ".xml", "<d/>");
    // The run is cancelled while the third file is being created.
    FaultyFileSystem files;
    int creates = 0;
    // The flag is raised from inside the run, when two documents are staged and the third is about
    // to be created. No document has been moved into place yet, so 1.xml from before the run must
    // survive with its bytes.
    files.before = [&](const FileCallInfo& info) {
        if (info.call == FileCall::kCreateExclusive && ++creates == 3)
            cancel = true;
    };
    EXPECT_EQ(manager.FinishOutput(store, &job), StepResult::kCancelled);
    EXPECT_TRUE(store.keys.empty() && store.documents.empty());
    EXPECT_TRUE(store.writtenFiles.empty());
    // The cancelled run has already emptied the store. Deleting its files once more must do
    // nothing; in particular it must not remove the older 1.xml, which has the name of one of the
    // documents.
    manager.DeleteFiles(store);
    EXPECT_EQ(FolderSnapshot(out()), before);
    EXPECT_EQ(TakeDetail(), "");
}

// --- whole conversions into files ------------------------------------------

TEST_F(RunPipelineTest, DocumentsWithTheSameFileNameGetDistinctFiles) {
    fs::create_directory(dir.path() / "out");
    const std::string out = (dir.path() / "out").string();
    PipelineRun run(dir);
    // The slash in "A/B" becomes "_" in the file name, so the first two records both want
    // A_B_K.xml. The last two clash in another way: the record in row 4 has no number of its own
    // and gets its row number 00004, which row 3 already uses. The later document of each pair
    // gets "(2)".
    const std::vector<std::string> lines{
        Kind001Line("A/B", {{7, "K"}, {9, "P-1"}}), Kind001Line("A_B", {{7, "K"}, {9, "P-2"}}),
        Kind001Line("00004", {{7, "K"}, {9, "P-3"}}),
        Kind001Line("", {{4, "K"}, {9, "P-4"}}),  // the single-record document 00004
    };
    ASSERT_EQ(run.Convert("001", "1.1", lines, out), 1) << TakeDetail();
    const std::string stem = "生命保険料控除証明書_";
    // The P values in column 9 mark the records, so finding them in the XML shows which record
    // went into which file.
    EXPECT_NE(ReadFileBytes(out + "/" + stem + "A_B_K.xml").find("P-1"), std::string::npos);
    EXPECT_NE(ReadFileBytes(out + "/" + stem + "A_B_K(2).xml").find("P-2"), std::string::npos);
    EXPECT_NE(ReadFileBytes(out + "/" + stem + "00004_K.xml").find("P-3"), std::string::npos);
    EXPECT_NE(ReadFileBytes(out + "/" + stem + "00004_K(2).xml").find("P-4"), std::string::npos);
    // The result lines name the files written.
    const DocumentKey second{u"A_B", false};
    EXPECT_TRUE(Narrow(run.store.documents.at(second).resultLine).ends_with("A_B_K(2).xml\""));
    // Four documents and the result list, which is last and so at index 4. Its lines must carry
    // the names with "(2)", not the names first wanted.
    ASSERT_EQ(run.store.writtenFiles.size(), 5u);
    const std::string list = ReadFileBytes(Narrow(run.store.writtenFiles[4]));
    EXPECT_NE(list.find(ToSjis("\"A_B\",\"-\",\"K\",\"" + stem + "A_B_K(2).xml\"\n")),
              std::string::npos);
    EXPECT_NE(list.find(ToSjis("\"00004\",\"K\",\"契約者\",\"" + stem + "00004_K(2).xml\"\n")),
              std::string::npos)
        << list;
}

TEST_F(RunPipelineTest, CellsThatLookLikePathsStayInsideTheOutputFolder) {
    fs::create_directory(dir.path() / "out");
    PipelineRun run(dir);
    // Slashes are replaced but dots are kept: "../x" and "a/b" give ".._x_a_b.xml", and two cells
    // of ".." give ".." + "_" + ".." + ".xml". The fixed text in front keeps such a name from
    // being a path step.
    const std::vector<std::string> lines{Kind001Line("../x", {{7, "a/b"}}),
                                         Kind001Line("..", {{7, ".."}})};
    ASSERT_EQ(run.Convert("001", "1.1", lines, (dir.path() / "out").string()), 1) << TakeDetail();
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out"))
        names.insert(entry.path().filename().string());
    // Two documents and the result list. A name that still contained a slash would have led to a
    // subfolder or out of the folder, and the count would be different.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count("生命保険料控除証明書_.._x_a_b.xml"), 1u);
    EXPECT_EQ(names.count("生命保険料控除証明書_.._...xml"), 1u);
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

TEST_F(RunPipelineTest, AConversionWithErrorsWritesNothing) {
    fs::create_directory(dir.path() / "out");
    PipelineRun run(dir);
    // The first record is valid, yet no file may appear for it either: errors in one record make
    // CheckAndBuildDocuments return something other than kDone, and Convert stops before
    // FinishOutput.
    EXPECT_EQ(run.Convert("005", "1.0", {Kind005Line(), Kind005Line({{8, "x"}})},
                          (dir.path() / "out").string()),
              0);
    EXPECT_EQ(TakeDetail(), "00002-008-HCD6037E");
    EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

}  // namespace
}  // namespace tovrel::test
