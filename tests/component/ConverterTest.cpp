/*
 * Drives converter objects through their COM-style interface and checks what a caller can observe:
 * return codes, callback events, the error text, the documents kept in memory and the files
 * written. A typical test takes an object from the fixture, starts a check or a conversion, and
 * reads a RunResult that holds the start code, the stop code, the recorded events and the error
 * text. The work runs on a worker thread, so tests that must step in during a run build their own
 * TestCallback and collect the outcome with Finish. Error text and documents are state of the
 * object that outlives a run, and several tests chain runs on one object to show which calls
 * replace that state and which leave it alone.
 */
#include <tovrel/component/Converter.h>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <thread>

#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/SafeArray.h>
#include "ComponentFixture.h"
#include "FaultyFileSystem.h"
#include "csv/CsvSource.h"
#include "pipeline/RunPipeline.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Error texts have the form record-column-code, so 00002-006-HCD6034E is record 2, column 6. Both
// numbers are zero here because the failure belongs to no record or column.
constexpr const char* kUnexpected = "00000-000-HCD6000E";

class FacadeTest : public ComponentFixture {
protected:
    // Calling this twice for one name does no harm: create_directory leaves an existing folder as
    // it is.
    std::u16string OutFolder(const std::string& name = "out") const {
        fs::create_directory(dir_.path() / name);
        return dir_.U16Path(name);
    }
    // The folder must exist already, since directory_iterator throws on a missing one; call
    // OutFolder first. The order of the entries is unspecified, so callers count files or look at
    // their names instead of relying on positions.
    std::vector<fs::path> FilesIn(const std::string& name = "out") const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir_.path() / name))
            files.push_back(entry.path());
        return files;
    }
};

// ---- immediate results ----

TEST_F(FacadeTest, NullCallbackFailsAtOnceWithTheUnexpectedError) {
    ComRef<CDICsvConvXML> object = NewObject();
    const BstrHolder path(u"a.csv"), kind(u"005"), version(u"1.0"), defs(Defs()), soft(u"s"),
        none(u"");
    VARIANT data = TextVariant(u"");

    EXPECT_EQ(
        object->CsvCheckToDeduction(path.get(), kind.get(), version.get(), defs.get(), nullptr),
        E_POINTER);
    // With no callback there is nobody to report to, so the call has to be refused before a worker
    // is started. A live worker here would mean the pointer was checked too late.
    EXPECT_EQ(WorkerCount::Live(), 0u);
    EXPECT_EQ(Error(object.get()), kUnexpected);
    EXPECT_EQ(TakeDetail(), "");  // the collector is left empty

    EXPECT_EQ(object->CsvConvToDeduction(path.get(), kind.get(), version.get(), defs.get(),
                                         soft.get(), none.get(), none.get(), nullptr),
              E_POINTER);
    EXPECT_EQ(Error(object.get()), kUnexpected);
    // The in-memory variant has no output folder argument, hence one text less between the
    // software name and the callback than in the file conversion above.
    EXPECT_EQ(object->CsvConvToDeductionData(data, kind.get(), version.get(), defs.get(),
                                             soft.get(), none.get(), nullptr),
              E_POINTER);
    EXPECT_EQ(Error(object.get()), kUnexpected);
    EXPECT_EQ(WorkerCount::Live(), 0u);
    VariantClear(&data);
}

TEST_F(FacadeTest, NullOutPointersFailWithTheUnexpectedError) {
    using Call = std::function<HRESULT(CDICsvConvXML*, BSTR*)>;
    // Each entry passes null for one out pointer and hands t to the other one, so the loop can
    // check both the return code and what happens to the pointer that was valid.
    const std::vector<std::pair<const char*, Call>> cases = {
        {"GetFirst csv", [](CDICsvConvXML* o, BSTR* t) { return o->GetFirst(nullptr, t); }},
        {"GetFirst xml", [](CDICsvConvXML* o, BSTR* t) { return o->GetFirst(t, nullptr); }},
        {"GetNext csv", [](CDICsvConvXML* o, BSTR* t) { return o->GetNext(nullptr, t); }},
        {"GetNext xml", [](CDICsvConvXML* o, BSTR* t) { return o->GetNext(t, nullptr); }},
        {"GetError", [](CDICsvConvXML* o, BSTR*) { return o->GetError(nullptr); }},
    };
    for (const auto& [name, call] : cases) {
        // A fresh object for each case: the error text stays on an object after a call, so a
        // reused one could pass with the text of the previous case.
        ComRef<CDICsvConvXML> object = NewObject();
        BstrHolder sentinel(u"x");
        // other starts as a copy of the sentinel's pointer, so it is known to be non-null before
        // the call. The string itself still belongs to sentinel, and nulling the copy leaks
        // nothing.
        BSTR other = sentinel.get();
        EXPECT_EQ(call(object.get(), &other), E_POINTER) << name;
        // The GetError case ignores its second argument, so other still holds the sentinel there
        // and must be left out of the null check.
        if (std::string(name) != "GetError") {
            EXPECT_EQ(other, nullptr) << name;
        }
        EXPECT_EQ(Error(object.get()), kUnexpected) << name;
    }
}

TEST_F(FacadeTest, NullCallbackIsLoggedWithTheOperationName) {
    const test::LogCapture log(true);  // the new object sets the log up again
    ComRef<CDICsvConvXML> object = NewObject();
    const BstrHolder path(u"a.csv"), kind(u"005"), version(u"1.0"), defs(Defs());
    ASSERT_EQ(
        object->CsvCheckToDeduction(path.get(), kind.get(), version.get(), defs.get(), nullptr),
        E_POINTER);
    const std::string content = log.Content();
    // The log is compared as bytes, so the Japanese message goes through ToSjis first; the UTF-8
    // literal from this source would not match.
    EXPECT_THAT(content, HasSubstr(" Converter::CsvCheckToDeduction--\n" +
                                   ToSjis("無効なポインタが渡されました。") + "\n[File:"));
}

TEST_F(FacadeTest, NewObjectHasNoErrorTextAndNoDocuments) {
    ComRef<CDICsvConvXML> object = NewObject();
    BstrHolder error(u"x");
    EXPECT_EQ(object->GetError(error.out()), S_OK);
    EXPECT_EQ(error.get(), nullptr);  // never set
    EXPECT_TRUE(Documents(object.get()).empty());
    BstrHolder csv, xml;
    // The end of the documents is signalled by two empty texts together with S_OK, not by a
    // failure code. An object that has converted nothing answers in the same way.
    EXPECT_EQ(object->GetNext(csv.out(), xml.out()), S_OK);
    EXPECT_EQ(csv.text(), u"");
    EXPECT_EQ(xml.text(), u"");
    EXPECT_EQ(Error(object.get()), "");
}

TEST_F(FacadeTest, AnswersItsInterfacesAndCountsReferences) {
    ComRef<CDICsvConvXML> object = NewObject();
    void* p = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_CDICsvConvXML, &p), S_OK);
    EXPECT_EQ(p, object.get());
    // Gives back the reference QueryInterface added. The exact counts checked further down (2
    // after AddRef, 1 after Release) hold only while the test's own reference is the single one
    // left.
    static_cast<CDICsvConvXML*>(p)->Release();
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, &p), S_OK);
    static_cast<IUnknown*>(p)->Release();
    // p still holds the pointer from the previous query, so the null check that follows proves
    // that a refused query clears it.
    EXPECT_EQ(object->QueryInterface(IID_IBindStatusCallback, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(Converter::CreateInstance(nullptr), E_POINTER);
}

// ---- check runs ----

TEST_F(FacadeTest, CleanCheckReportsStartProgressAndStop) {
    ComRef<CDICsvConvXML> object = NewObject();
    const RunResult r = Check(object.get(), WriteCsv("clean.csv", Records(3)));
    ASSERT_EQ(r.started, S_OK);
    EXPECT_EQ(r.stopped, S_OK);
    EXPECT_EQ(r.error, "");
    // Three records give five events: one start, progress 1 of 3, 2 of 3 and 3 of 3, and one stop.
    // The assertion has to end the test on a mismatch because the loop indexes the events
    // directly.
    ASSERT_EQ(r.events.size(), 5u);
    EXPECT_EQ(r.events.front().kind, CallbackEvent::kStart);
    EXPECT_EQ(r.events.front().first, 0u);
    EXPECT_TRUE(r.events.front().nullPointer);
    for (ULONG i = 1; i <= 3; ++i) {
        EXPECT_EQ(r.events[i].kind, CallbackEvent::kProgress);
        EXPECT_EQ(r.events[i].first, i);
        EXPECT_EQ(r.events[i].second, 3u);
    }
    EXPECT_EQ(r.events.back().kind, CallbackEvent::kStop);
    EXPECT_EQ(r.events.back().hresult, S_OK);
    // Start passes a null text pointer, whereas stop passes a real but empty text. The two are
    // told apart here because text alone would look the same for both.
    EXPECT_FALSE(r.events.back().nullPointer);
    EXPECT_EQ(r.events.back().text, u"");
}

TEST_F(FacadeTest, CheckWithRecordErrorsStopsWithEFailAndTheDetailText) {
    ComRef<CDICsvConvXML> object = NewObject();
    std::vector<Cells> records = RecordsWithError();
    records[2][2].clear();  // record 3, column 3 empty as well
    const RunResult r = Check(object.get(), WriteCsv("errors.csv", records));
    ASSERT_EQ(r.started, S_OK);
    EXPECT_EQ(r.stopped, E_FAIL);
    // Errors are joined by commas in record order. RecordsWithError supplies the one in record 2,
    // column 6, and the cell cleared above supplies the one in record 3, column 3.
    EXPECT_THAT(r.error, StartsWith("00002-006-HCD6034E,00003-003-HCD6034E"));
    // The stop event carries no detail even for a failed run; a caller has to fetch it with
    // GetError.
    EXPECT_EQ(r.events.back().text, u"");
    // the error text stays until the next run
    EXPECT_EQ(Error(object.get()), r.error);
}

// One bad argument per case, the others being valid. In the expected text, 99999 stands in the
// record position and the middle part is the argument's place in the call, so 99999-003 is the
// version. An empty expected text means the run must succeed.
struct ArgumentCase {
    const char* name;
    std::string csvName;  // empty: the empty path; written when it ends in .csv
    std::u16string kind;
    std::u16string version;
    std::string defs;  // "" defs folder; "-" empty text; else a missing folder
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages;
// without it the parameter would be shown as raw bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.name;
}

class ArgumentTest : public FacadeTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentTest, CheckReportsTheArgument) {
    const ArgumentCase& c = GetParam();
    std::u16string path;
    if (!c.csvName.empty()) {
        path = dir_.U16Path(c.csvName);
        // data.Csv is really written to disk, so its case fails because of the extension's
        // spelling and not because the file is absent.
        if (c.csvName.ends_with(".csv") || c.csvName.ends_with(".Csv"))
            path = WriteCsv(c.csvName, Records(1));
        // missing.csv also ends in .csv and was therefore just written by the branch above. It is
        // removed again so that the path is well formed but leads nowhere.
        if (c.csvName == "missing.csv") {
            fs::remove(dir_.path() / c.csvName);
            path = dir_.U16Path(c.csvName);
        }
    }
    std::u16string defs = Defs();
    if (c.defs == "-")
        defs.clear();
    else if (!c.defs.empty())
        defs = dir_.U16Path(c.defs);
    ComRef<CDICsvConvXML> object = NewObject();
    const RunResult r = Check(object.get(), path, c.kind, c.version, defs);
    // Bad argument values do not fail the call itself. The run starts, and the error arrives with
    // the stop code and the error text, unlike a null callback, which is refused at once.
    ASSERT_EQ(r.started, S_OK);
    EXPECT_EQ(r.error, c.expected);
    EXPECT_EQ(r.stopped, std::string(c.expected).empty() ? S_OK : E_FAIL);
}

// KindWithBlanks is the one case expected to succeed: an ASCII blank before the kind and an
// ideographic space (U+3000) after it are both tolerated. An empty kind and an unknown one share a
// code, as do an empty version and one without definition files.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentTest,
    ::testing::Values(
        ArgumentCase{"EmptyPath", "", u"005", u"1.0", "", "99999-001-HCD6010E"},
        ArgumentCase{"WrongExtensionCase", "data.Csv", u"005", u"1.0", "", "99999-001-HCD6012E"},
        ArgumentCase{"MissingFile", "missing.csv", u"005", u"1.0", "", "99999-001-HCD6013E"},
        ArgumentCase{"EmptyKind", "a.csv", u"", u"1.0", "", "99999-002-HCD6026E"},
        ArgumentCase{"UnknownKind", "a.csv", u"7", u"1.0", "", "99999-002-HCD6026E"},
        ArgumentCase{"KindWithBlanks", "a.csv", u" 005\u3000", u"1.0", "", ""},
        ArgumentCase{"EmptyVersion", "a.csv", u"005", u"", "", "99999-003-HCD6022E"},
        ArgumentCase{"VersionWithoutFiles", "a.csv", u"005", u"2.0", "", "99999-003-HCD6022E"},
        ArgumentCase{"EmptyFolder", "a.csv", u"005", u"1.0", "-", "99999-004-HCD6011E"},
        ArgumentCase{"MissingFolder", "a.csv", u"005", u"1.0", "nowhere", "99999-004-HCD6020E"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(FacadeTest, ConversionArgumentsAreChecked) {
    ComRef<CDICsvConvXML> object = NewObject();
    const std::u16string path = WriteCsv("a.csv", Records(1));
    // The middle number again follows the parameter list of CsvConvToDeduction: the software name
    // is argument 5 and the output folder argument 7. The folder is empty in this call too, yet
    // the software name alone is reported.
    EXPECT_EQ(Convert(object.get(), path, u"", u"005", u"1.0", u"").error, "99999-005-HCD6031E");
    EXPECT_EQ(Convert(object.get(), path, dir_.U16Path("nowhere")).error, "99999-007-HCD6016E");
}

TEST_F(FacadeTest, FileLevelErrorsStopTheRun) {
    ComRef<CDICsvConvXML> object = NewObject();
    std::vector<Cells> wide = Records(2);
    // An extra cell makes the whole record wrong and not one column, so the expected text names
    // record 1 with column 000.
    wide[0].push_back("x");
    EXPECT_EQ(Check(object.get(), WriteCsv("wide.csv", wide)).error, "00001-000-HCD6029E");

    std::vector<Cells> otherKind = Records(2);
    // Column 1 holds the form kind. The check is run for the fixture's default kind, so a record
    // that says 001 is refused at record 1, column 1.
    otherKind[0][0] = "001";
    EXPECT_EQ(Check(object.get(), WriteCsv("kind.csv", otherKind)).error, "00001-001-HCD6025E");

    // One byte over the size limit.
    dir_.Write("big.csv", std::string(19922945, 'a'));  // NOLINT(bugprone-string-constructor)
    // 19922945 is 19 * 1024 * 1024 + 1. The content is not valid CSV either, but the size error is
    // the one reported, and it carries no record or column.
    const RunResult big = Check(object.get(), dir_.U16Path("big.csv"));
    EXPECT_EQ(big.error, "00000-000-HCD6063E");
    EXPECT_EQ(big.stopped, E_FAIL);
}

// In-memory text over the limit is refused however it is handed over, and
// only where a text would be read: an argument error still comes first.
TEST_F(FacadeTest, DataOverTheSizeLimitFailsWithTheLimitsError) {
    ComRef<CDICsvConvXML> object = NewObject();
    const size_t over = CsvSource::kMaxFileSize + 1;
    // The four characters of "005," plus over - 4 letters make exactly over characters, one more
    // than the limit. The text is plain ASCII, so characters and UTF-8 bytes agree.
    VARIANT text = TextVariant(u"005," + std::u16string(over - 4, u'a'));
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BSTR | VT_BYREF;
    // byRef and nested point into text and own nothing. text must therefore outlive both, and
    // neither of them is cleared at the end.
    byRef.pbstrVal = &text.bstrVal;
    VARIANT nested;
    VariantInit(&nested);
    nested.vt = VT_VARIANT | VT_BYREF;
    nested.pvarVal = &text;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1);
    {
        LONG index = 0;
        // The line has over - 2 characters and passes the limit only once its line end is counted:
        // 4 + (over - 6) + 2 = over. Measuring the bare line would let it through.
        const BstrHolder line(u"005," + std::u16string(over - 4 - 2, u'a'));  // + CR LF
        // The array takes its own copy of the string, so the holder may free its one at the end of
        // this block.
        SafeArrayPutElement(array, &index, line.get());
    }
    VARIANT lines;
    VariantInit(&lines);
    lines.vt = VT_ARRAY | VT_BSTR;
    // From here the array belongs to lines, and VariantClear on lines destroys it together with
    // its string.
    lines.parray = array;
    const struct {
        const char* name;
        const VARIANT* data;
    } cases[] = {{"text", &text},
                 {"text by reference", &byRef},
                 {"VARIANT by reference", &nested},
                 {"lines", &lines}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = ConvertData(object.get(), *c.data);
        EXPECT_EQ(r.error, "00000-000-HCD6063E");
        EXPECT_EQ(r.stopped, E_FAIL);
        // The same oversized data with an empty kind must give an argument error (99999-), which
        // shows that arguments are checked before the size.
        EXPECT_THAT(ConvertData(object.get(), *c.data, u"").error, StartsWith("99999-"));
    }
    VariantClear(&lines);
    VariantClear(&text);
}

TEST_F(FacadeTest, InterRecordErrorsOfAGroup) {
    ComRef<CDICsvConvXML> object = NewObject();
    std::vector<Cells> records = {Record001(1, "G1"), Record001(2, "G1")};
    // Index 6 is column 7. Both records carry grouping code G1, so the differing company name
    // breaks the agreement within the group.
    records[1][6] = "別の会社";  // column 7 must agree within a grouping code
    const RunResult r = Check(object.get(), WriteCsv("group.csv", records), u"001", u"1.1");
    EXPECT_EQ(r.stopped, E_FAIL);
    EXPECT_THAT(r.error, HasSubstr("HCD6064E"));

    std::vector<Cells> many;
    // All 101 records share the code G2 and are otherwise produced alike, so the error comes from
    // the size of the group.
    for (int i = 1; i <= 101; ++i)
        many.push_back(Record001(i, "G2"));
    EXPECT_THAT(Check(object.get(), WriteCsv("many.csv", many), u"001", u"1.1").error,
                HasSubstr("HCD6027E"));
}

// ---- conversions and documents ----

TEST_F(FacadeTest, DataConversionHandsOutDocumentsInProductionOrder) {
    ComRef<CDICsvConvXML> object = NewObject();
    const RunResult r = ConvertText(object.get(), Records(3));
    ASSERT_EQ(r.stopped, S_OK) << r.error;
    EXPECT_EQ(r.error, "");

    BstrHolder csv, xml;
    EXPECT_EQ(object->GetNext(csv.out(), xml.out()), S_OK);  // before GetFirst: nothing
    EXPECT_EQ(csv.text(), u"");
    EXPECT_EQ(xml.text(), u"");
    for (int i = 1; i <= 3; ++i) {
        // GetFirst sets the position to the first document and GetNext moves on from there, so the
        // loop must open with GetFirst. For i = 2 the CSV text has to begin with "00002", quotes
        // included.
        const HRESULT hr =
            i == 1 ? object->GetFirst(csv.out(), xml.out()) : object->GetNext(csv.out(), xml.out());
        EXPECT_EQ(hr, S_OK);
        EXPECT_THAT(Narrow(csv.text()), StartsWith("\"0000" + std::to_string(i) + "\","));
        EXPECT_THAT(Narrow(csv.text()), HasSubstr("山田　太郎" + std::to_string(i)));
        EXPECT_THAT(Narrow(xml.text()), StartsWith("<"));
        // Documents handed out in memory carry no XML declaration, whereas the files written by a
        // file conversion begin with one.
        EXPECT_THAT(Narrow(xml.text()), Not(HasSubstr("<?xml version")));
    }
    // Asked twice past the end, to show that the position stays there and does not wrap round to
    // the first document.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(object->GetNext(csv.out(), xml.out()), S_OK);
        EXPECT_EQ(csv.text(), u"");
        EXPECT_EQ(xml.text(), u"");
    }
    EXPECT_EQ(Documents(object.get()).size(), 3u);  // GetFirst starts again
}

TEST_F(FacadeTest, LinesGiveTheSameDocumentsAsOneText) {
    ComRef<CDICsvConvXML> object = NewObject();
    ASSERT_EQ(ConvertText(object.get(), Records(3)).stopped, S_OK);
    const std::vector<Document> fromText = Documents(object.get());

    SAFEARRAY* lines = SafeArrayCreateVector(VT_BSTR, 0, 3);
    const std::vector<Cells> records = Records(3);
    for (LONG i = 0; i < 3; ++i) {
        const BstrHolder line(Widen(Line(records[static_cast<size_t>(i)])));
        // The index is passed by address, as SafeArrayPutElement expects. The array copies the
        // string, so line may be freed at the end of each round.
        SafeArrayPutElement(lines, &i, line.get());
    }
    VARIANT data;
    VariantInit(&data);
    data.vt = VT_ARRAY | VT_BSTR;
    data.parray = lines;
    ASSERT_EQ(ConvertData(object.get(), data).stopped, S_OK);
    VariantClear(&data);
    const std::vector<Document> fromLines = Documents(object.get());
    ASSERT_EQ(fromLines.size(), fromText.size());
    for (size_t i = 0; i < fromText.size(); ++i)
        EXPECT_EQ(fromLines[i].csv, fromText[i].csv);
}

TEST_F(FacadeTest, TextPassedByReferenceIsCopiedBeforeTheCallReturns) {
    ComRef<CDICsvConvXML> object = NewObject();
    ComRef<TestCallback> callback = TestCallback::Create();
    // Holds the worker inside the start callback until ReleaseStart. That guarantees the text is
    // freed before the body of the run begins, instead of leaving it to thread timing.
    callback->HoldStart();
    BSTR text = BstrFromText(Widen(Utf8Text(Records(3))));
    VARIANT data;
    VariantInit(&data);
    data.vt = VT_BSTR | VT_BYREF;
    data.pbstrVal = &text;
    const BstrHolder kind(u"005"), version(u"1.0"), defs(Defs()), soft(u"s"), none(u"");
    ASSERT_EQ(object->CsvConvToDeductionData(data, kind.get(), version.get(), defs.get(),
                                             soft.get(), none.get(), callback.get()),
              S_OK);
    SysFreeString(text);  // the caller's text is gone before the worker reads it
    text = nullptr;
    callback->ReleaseStart();
    const RunResult r = Finish(object.get(), S_OK, callback.get());
    EXPECT_EQ(r.stopped, S_OK) << r.error;
    EXPECT_EQ(Documents(object.get()).size(), 3u);
}

TEST_F(FacadeTest, FileConversionWritesOneFilePerDocumentAndTheResultList) {
    ComRef<CDICsvConvXML> object = NewObject();
    const RunResult r = Convert(object.get(), WriteCsv("three.csv", Records(3)), OutFolder());
    ASSERT_EQ(r.stopped, S_OK) << r.error;
    const std::vector<fs::path> files = FilesIn();
    // Three documents plus one result list. The loop then sorts the files by name, because the
    // listing has no fixed order.
    ASSERT_EQ(files.size(), 4u);
    int xmlFiles = 0;
    int lists = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        if (name.ends_with(".xml")) {
            ++xmlFiles;
            EXPECT_THAT(ReadFileBytes(file),
                        StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><"));
        } else if (name.starts_with("保存結果_") && name.ends_with(".csv")) {
            ++lists;
        }
    }
    EXPECT_EQ(xmlFiles, 3);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(Documents(object.get()).size(), 3u);  // the documents stay in memory too
}

TEST_F(FacadeTest, FailedConversionLeavesNoDocuments) {
    ComRef<CDICsvConvXML> object = NewObject();
    ASSERT_EQ(ConvertText(object.get(), Records(3)).stopped, S_OK);
    const RunResult failed = ConvertText(object.get(), RecordsWithError());
    EXPECT_EQ(failed.stopped, E_FAIL);
    EXPECT_EQ(failed.error, "00002-006-HCD6034E");
    // The first conversion left three documents. A failed conversion must drop them, so that a
    // caller cannot mistake old documents for the result of the failed run.
    EXPECT_TRUE(Documents(object.get()).empty());
}

TEST_F(FacadeTest, DocumentsSurviveALaterFailedCheckAndGetFirstEmptiesTheErrorText) {
    ComRef<CDICsvConvXML> object = NewObject();
    ASSERT_EQ(ConvertText(object.get(), Records(3)).stopped, S_OK);
    const RunResult check = Check(object.get(), WriteCsv("errors.csv", RecordsWithError()));
    EXPECT_EQ(check.stopped, E_FAIL);
    // The error text has to be read before the documents: Documents goes through GetFirst, which
    // empties it, as the last line of this test confirms.
    EXPECT_EQ(Error(object.get()), "00002-006-HCD6034E");
    EXPECT_EQ(Documents(object.get()).size(), 3u);
    EXPECT_EQ(Error(object.get()), "");
}

// ---- cancellation ----

TEST_F(FacadeTest, CancelDuringACheckEndsItAsASuccess) {
    ComRef<CDICsvConvXML> object = NewObject();
    ComRef<TestCallback> callback = TestCallback::Create();
    CDICsvConvXML* raw = object.get();
    // Cancelling from the progress callback happens on the worker thread at a known point, after
    // record 1 is reported and before record 2, so the result does not depend on timing.
    callback->onProgress = [raw](ULONG progress, ULONG) {
        if (progress == 1)
            raw->SetCancel();
    };
    const BstrHolder path(WriteCsv("errors.csv", RecordsWithError())), kind(u"005"),
        version(u"1.0"), defs(Defs());
    const HRESULT hr = object->CsvCheckToDeduction(path.get(), kind.get(), version.get(),
                                                   defs.get(), callback.get());
    const RunResult r = Finish(object.get(), hr, callback.get());
    EXPECT_EQ(r.stopped, S_OK);
    EXPECT_EQ(r.error, "");  // record 2's error was never reached or is dropped
    EXPECT_EQ(callback->ProgressCalls(), 1u);
}

TEST_F(FacadeTest, CancelledFileConversionLeavesNoDocumentsAndNoFiles) {
    ComRef<CDICsvConvXML> object = NewObject();
    // Leaves two documents on the object, so the empty list at the end proves that the cancelled
    // run removed them. A new object would have none anyway.
    ASSERT_EQ(ConvertText(object.get(), Records(2)).stopped, S_OK);  // earlier documents
    ComRef<TestCallback> callback = TestCallback::Create();
    CDICsvConvXML* raw = object.get();
    callback->onProgress = [raw](ULONG progress, ULONG) {
        if (progress == 2)
            raw->SetCancel();
    };
    const BstrHolder path(WriteCsv("three.csv", Records(3))), kind(u"005"), version(u"1.0"),
        defs(Defs()), soft(u"s"), none(u""), out(OutFolder());
    const HRESULT hr =
        object->CsvConvToDeduction(path.get(), kind.get(), version.get(), defs.get(), soft.get(),
                                   none.get(), out.get(), callback.get());
    const RunResult r = Finish(object.get(), hr, callback.get());
    EXPECT_EQ(r.stopped, S_OK);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(Documents(object.get()).empty());
    EXPECT_TRUE(FilesIn().empty());
}

// The run is cancelled while its second file is being written: the folder
// keeps the file the run would have replaced, and a file of another run.
TEST_F(FacadeTest, CancelWhileWritingFilesLeavesTheFolderAsItWas) {
    ComRef<CDICsvConvXML> object = NewObject();
    const std::u16string out = OutFolder();
    // This is the name the first document of the run will get, so the conversion has to deal with
    // an existing file and put it back after the cancel.
    dir_.Write("out/国民年金保険料等控除証明書_00001_山田　太郎1.xml", "an older file");
    dir_.Write("out/other.xml", "another run's file");
    const std::map<std::string, std::string> before = FolderSnapshot(dir_.path() / "out");
    FaultyFileSystem files;
    int creates = 0;
    files.before = [&](const FileCallInfo& info) {
        // The hook is called before the file operation, so the cancel arrives just as the second
        // file is about to be created and the first has already been begun.
        if (info.call == FileCall::kCreateExclusive && ++creates == 2)
            object->SetCancel();
    };
    const RunResult r = Convert(object.get(), WriteCsv("three.csv", Records(3)), out);
    EXPECT_EQ(r.stopped, S_OK);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(Documents(object.get()).empty());
    // The snapshot maps file names to contents, so this catches a changed file, a lost one and a
    // temporary file left behind.
    EXPECT_EQ(FolderSnapshot(dir_.path() / "out"), before);
    // A cancelled run stops with S_OK and an empty text, which looks like success through the
    // interface. Telling the two apart takes the class's own accessors, hence the cast.
    auto* component = static_cast<Converter*>(object.get());
    EXPECT_TRUE(component->LastRunCancelled());
    EXPECT_TRUE(component->WrittenFiles().empty());
}

TEST_F(FacadeTest, CancelBeforeTheBodyKeepsThePreviousOutcome) {
    ComRef<CDICsvConvXML> object = NewObject();
    ASSERT_EQ(ConvertText(object.get(), Records(3)).stopped, S_OK);
    // The check fails but leaves the documents alone, so the object now holds three documents from
    // one run and an error text from another. Both must survive the cancelled run below.
    ASSERT_EQ(Check(object.get(), WriteCsv("errors.csv", RecordsWithError())).stopped, E_FAIL);

    ComRef<TestCallback> callback = TestCallback::Create();
    callback->HoldStart();
    VARIANT data = TextVariant(Widen(Utf8Text(Records(1))));
    const BstrHolder kind(u"005"), version(u"1.0"), defs(Defs()), soft(u"s"), none(u"");
    ASSERT_EQ(object->CsvConvToDeductionData(data, kind.get(), version.get(), defs.get(),
                                             soft.get(), none.get(), callback.get()),
              S_OK);
    VariantClear(&data);
    // Without this wait the cancel could come before the worker has started. Once the start
    // callback is reached, it is certain to fall inside this run and ahead of its body.
    ASSERT_TRUE(callback->WaitForStart());
    object->SetCancel();
    callback->ReleaseStart();
    const RunResult r = Finish(object.get(), S_OK, callback.get());
    EXPECT_EQ(r.stopped, S_OK);
    ASSERT_EQ(r.events.size(), 2u);  // start and stop only
    EXPECT_EQ(r.events[0].kind, CallbackEvent::kStart);
    EXPECT_EQ(r.events[1].kind, CallbackEvent::kStop);
    EXPECT_EQ(r.error, "00002-006-HCD6034E");
    EXPECT_EQ(Documents(object.get()).size(), 3u);
}

TEST_F(FacadeTest, ANewOperationClearsTheCancelFlag) {
    ComRef<CDICsvConvXML> object = NewObject();
    // No run is active at this point. If the flag were carried over, the check would end as a
    // cancelled one, with S_OK and no error text.
    object->SetCancel();
    const RunResult r = Check(object.get(), WriteCsv("errors.csv", RecordsWithError()));
    EXPECT_EQ(r.stopped, E_FAIL);
    EXPECT_EQ(r.error, "00002-006-HCD6034E");
}

// ---- runs that fail without a recorded error, or through an exception ----

class ThrowingComponent final : public Converter {
public:
    static ComRef<CDICsvConvXML> Create() { return ComRef<CDICsvConvXML>(new ThrowingComponent()); }

protected:
    // Replaces the step that supplies the pipeline, so the exception is thrown inside the run,
    // where it has to be turned into an E_FAIL stop and the general error text.
    std::unique_ptr<RunPipeline> CreateManager(ErrorCollector& /*errors*/) override {
        throw std::runtime_error("no manager");
    }
};

TEST_F(FacadeTest, RunEndedByAnExceptionReportsTheUnexpectedErrorAndLeavesACleanCollector) {
    ComRef<CDICsvConvXML> object = ThrowingComponent::Create();
    ASSERT_EQ(Check(object.get(), WriteCsv("a.csv", Records(1))).stopped, E_FAIL);
    EXPECT_EQ(Error(object.get()), kUnexpected);
    EXPECT_EQ(TakeDetail(), "");

    // a failed run's text is replaced, not kept
    ComRef<CDICsvConvXML> normal = NewObject();
    // A different object fails with a recorded error in between. The next run of the throwing
    // object must still report the general error, not this one.
    ASSERT_EQ(Check(normal.get(), WriteCsv("errors.csv", RecordsWithError())).stopped, E_FAIL);
    const RunResult conversion = ConvertText(object.get(), Records(1));
    EXPECT_EQ(conversion.stopped, E_FAIL);
    EXPECT_EQ(conversion.error, kUnexpected);
    EXPECT_TRUE(Documents(object.get()).empty());

    // the next run starts clean
    EXPECT_EQ(Check(normal.get(), WriteCsv("clean.csv", Records(2))).error, "");
}

TEST_F(FacadeTest, StepThatFailsWithoutARecordedErrorReportsTheUnexpectedError) {
    const test::LogCapture log(true);  // the object and its worker set the log up again
    const fs::path defs = dir_.path() / "defs";
    fs::create_directory(defs);
    // The validation definition is a good copy, so the records pass their check and the run gets
    // as far as loading the template.
    fs::copy_file(fs::path(TOVREL_TEST_DATA) / "defs" / "TEG840_1.0_vld.xml",
                  defs / "TEG840_1.0_vld.xml");
    // The single item names the parent NOWHERE, which nothing in this template defines. Loading
    // fails there without an entry in the collected errors, which is the situation under test.
    dir_.Write("defs/TEG840_1.0_tpl.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition>\n"
               "  <report reportId=\"TEG840\" reportVR=\"1.0\">\n"
               "    <item type=\"Normal\" id=\"KNA00010\" parent=\"NOWHERE\" column=\"3\"/>\n"
               "  </report>\n</definition>\n");
    ComRef<CDICsvConvXML> object = NewObject();
    VARIANT data = TextVariant(Widen(Utf8Text(Records(1))));
    const RunResult r = ConvertData(object.get(), data, u"005", u"1.0", Widen(defs.string()));
    VariantClear(&data);
    EXPECT_EQ(r.stopped, E_FAIL);
    EXPECT_EQ(r.error, kUnexpected);
    // The caller sees only the general error text; the name of the step that failed is found in
    // the log.
    EXPECT_THAT(log.Content(), HasSubstr("RunPipeline::LoadTemplate--"));
    EXPECT_TRUE(Documents(object.get()).empty());
}

}  // namespace
}  // namespace tovrel::test
