/*
 * Drives CsvRecordSet::ReadFile with real files in a temporary folder and checks three results:
 * the return value, the stored cells and the detail text that TakeDetail() builds from collected
 * errors. The record sets report into the collector behind TestErrors(), so it is reset before a
 * test and again wherever one test makes several independent reads. In a detail such as
 * 00001-001-HCD6025E the parts are record, column and message code, with zeros where the problem
 * has no single place. Between them the cases fix which problem wins when a file has several.
 */
#include "csv/CsvSource.h"

#include <type_traits>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CsvTestSupport.h"
#include "TestSupport.h"
#include "common/ErrorTable.h"
#include "csv/CsvRecordSet.h"

namespace tovrel {
namespace {

using test::CancellableJob;
using test::ResetCollector;
using test::Stored;
using test::Table;
using test::TakeDetail;
using test::TempDir;
using test::ToSjis;
using namespace std::string_literals;

class CsvSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCollector(); }

    // Reads into the shared report_ with kind code 001. Tests that read more than once build a
    // separate CsvRecordSet for the further reads, so that counts and cells come from one file.
    bool Read(const std::string& bytes, int columns = 2, const RunContext* job = nullptr) {
        return report_.ReadFile(dir_.U16Path(Write(bytes)), u"001", columns, job);
    }
    std::string Write(const std::string& bytes) {
        // The counter gives in0.csv, in1.csv and so on, so a later Write in the same test leaves
        // earlier files alone.
        std::string name = "in" + std::to_string(files_++) + ".csv";
        dir_.Write(name, bytes);
        return name;
    }

    TempDir dir_;
    int files_ = 0;
    CsvRecordSet report_{tovrel::test::TestErrors()};
};

TEST_F(CsvSourceTest, ReadsAndSplitsAFile) {
    // The CR LF inside the quotes belongs to the value, so three physical lines give two records.
    EXPECT_TRUE(Read("001,a\r\n001,\"b\r\nc\"\r\n"));
    EXPECT_EQ(Stored(report_), (Table{{"001", "a"}, {"001", "b\r\nc"}}));
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(CsvSourceTest, EmptyFileHasNoRecords) {
    EXPECT_TRUE(Read(""));
    EXPECT_EQ(report_.RecordCount(), 0);
    EXPECT_EQ(TakeDetail(), "");
}

// A UTF-16 file: every ASCII character is followed by a NUL byte.
std::string Utf16Le(const std::string& ascii) {
    // These two bytes are the little-endian byte-order mark; after it "0" becomes 30 00.
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

TEST_F(CsvSourceTest, NulByteAnywhereFailsBeforeAnyRecordIsChecked) {
    // The s suffix keeps the bytes after a NUL, where a plain literal would end the string there.
    // The literal is split after \0 because digits that follow directly would be taken into the
    // octal escape. The last case would give HCD6025E for kind 002 if the NUL were not found
    // first.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"file saved as UTF-16", Utf16Le("001,a\r\n001,b\r\n")},
        {"NUL at the start of a line",
         "001,a\r\n\0"
         "001,b\r\n"s},
        {"NUL in the last record", "001,a\r\n001,b\0"s},
        {"NUL inside quotes", "001,\"a\0b\"\r\n"s},
        {"NUL as the last byte", "001,a\r\n\0"s},
        {"NUL after a file-level problem", "002,a\r\n\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        CsvRecordSet report{tovrel::test::TestErrors()};
        EXPECT_FALSE(report.ReadFile(dir_.U16Path(Write(c.bytes)), u"001", 2, nullptr));
        EXPECT_EQ(report.RecordCount(), 0);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6023E");
    }
}

TEST_F(CsvSourceTest, FileLevelProblemIsReported) {
    // The mark stays in the first cell, which therefore differs from 001: record 1, column 1.
    EXPECT_FALSE(
        Read("\xEF\xBB\xBF"
             "001,a\r\n"));  // no byte-order mark handling
    EXPECT_EQ(TakeDetail(), "00001-001-HCD6025E");
    ResetCollector();
    CsvRecordSet other{tovrel::test::TestErrors()};
    // Three values where two are expected concern the whole record, so the column part is 000.
    EXPECT_FALSE(other.ReadFile(dir_.U16Path(Write("001,a,b")), u"001", 2, nullptr));
    EXPECT_EQ(TakeDetail(), "00001-000-HCD6029E");
}

TEST_F(CsvSourceTest, KindCodeIsTakenInCodePage932) {
    CsvRecordSet report{tovrel::test::TestErrors()};
    const std::string kind = ToSjis("種類");
    // The file holds the kind code as code page 932 bytes while the argument is UTF-16, so they
    // match only after conversion.
    EXPECT_TRUE(report.ReadFile(dir_.U16Path(Write(kind + ",a")), u"種類", 2, nullptr));
    EXPECT_EQ(TakeDetail(), "");
}

TEST_F(CsvSourceTest, SizeLimitIsExactlyNineteenMebibytes) {
    const size_t limit = CsvSource::kMaxFileSize;
    // One record whose second value fills the file; its last byte tells
    // whether the file was read to its end.
    std::string bytes = "001," + std::string(limit - 5, 'a') + "z";
    // 4 bytes of "001,", limit - 5 of filler and the final z add up to the limit.
    ASSERT_EQ(bytes.size(), limit);
    EXPECT_TRUE(Read(bytes));
    ASSERT_EQ(report_.RecordCount(), 1);
    EXPECT_EQ(report_.GetCell(0, 1)->size(), limit - 4);
    EXPECT_EQ(report_.GetCell(0, 1)->back(), 'z');
    EXPECT_EQ(TakeDetail(), "");

    // One byte over the limit refuses the file as a whole, with no record kept.
    bytes += "z";
    CsvRecordSet tooLarge{tovrel::test::TestErrors()};
    EXPECT_FALSE(tooLarge.ReadFile(dir_.U16Path(Write(bytes)), u"001", 2, nullptr));
    EXPECT_EQ(tooLarge.RecordCount(), 0);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6063E");
}

TEST_F(CsvSourceTest, FolderOrMissingFileIsUnexpected) {
    test::LogCapture log;
    std::filesystem::create_directory(dir_.path() / "folder.csv");
    for (const char* name : {"folder.csv", "missing.csv"}) {
        ResetCollector();
        // An error collected earlier must not show in the detail: the unexpected error is reported
        // alone.
        tovrel::test::TestErrors().AddError(HCD6034E, 1, 1);
        CsvRecordSet report{tovrel::test::TestErrors()};
        EXPECT_FALSE(report.ReadFile(dir_.U16Path(name), u"001", 2, nullptr)) << name;
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << name;
    }
    CsvRecordSet report{tovrel::test::TestErrors()};
    EXPECT_FALSE(report.ReadFile(u"", u"001", 2, nullptr));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    EXPECT_TRUE(log.Has("CsvSource::ReadFileText", "想定しないエラーが発生しました。"));
}

TEST_F(CsvSourceTest, TooManyRecordsStopBeforeTheFileLevelCheck) {
    // With the 10000 lines added below, the text has 10001 records.
    std::string text = "002,x\r\n";  // would be held as HCD6025E
    for (int i = 0; i < 10000; ++i)
        text += "001,a\r\n";
    EXPECT_FALSE(Read(text));
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6019E");
}

TEST_F(CsvSourceTest, CancelledReadSucceedsWithoutFileLevelCheck) {
    CancellableJob job;
    // Set before the read starts, so the point where it stops does not depend on timing.
    job.cancel = true;
    EXPECT_TRUE(Read("002,a\r\n001,b\r\n", 2, &job.job));
    // Only the first of two records is stored, and its wrong kind 002 goes unreported. A true
    // result therefore does not prove that the whole input was read.
    EXPECT_EQ(report_.RecordCount(), 1);
    EXPECT_EQ(TakeDetail(), "");

    CsvRecordSet inMemory{tovrel::test::TestErrors()};
    EXPECT_TRUE(inMemory.ReadData(CsvInput::FromWide(u"002,a\r\n001,b"), u"001", 2, &job.job));
    EXPECT_EQ(inMemory.RecordCount(), 1);
    EXPECT_EQ(TakeDetail(), "");
}

TEST(CsvSourceBaseTest, BaseClassParsesNothing) {
    EXPECT_FALSE(std::is_default_constructible_v<CsvSource>);
    ResetCollector();
    const CsvRecordSet empty{tovrel::test::TestErrors()};
    const CsvSource& base = empty;
    EXPECT_EQ(base.RecordCount(), 0);
    // A cell out of range gives a null pointer and records no error; Stored() relies on this to
    // find the end of a row.
    EXPECT_EQ(base.GetCell(0, 0), nullptr);
    EXPECT_EQ(TakeDetail(), "");
}

}  // namespace
}  // namespace tovrel
