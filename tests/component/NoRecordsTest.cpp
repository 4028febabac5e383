// A CSV text without records (empty, or blank lines only) holds nothing to
// check and nothing to convert: every operation succeeds, with no error, no
// document and no file.
#include <tovrel/tovrel.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ComponentFixture.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

class NoRecordsTest : public ComponentFixture {
protected:
    RunOptions Options() const {
        RunOptions options;
        options.kind = "005";
        options.form_version = "1.0";
        options.software_name = "soft";
        return options;
    }
    static void ExpectNothing(const Result& r) {
        EXPECT_EQ(r.outcome, Outcome::kSucceeded);
        EXPECT_EQ(r.detail_text, "");
        EXPECT_TRUE(r.errors.empty());
        EXPECT_EQ(r.records_read, 0);
        EXPECT_TRUE(r.documents.empty());
        EXPECT_TRUE(r.written_files.empty());
    }
};

TEST_F(NoRecordsTest, BlankLinesCheckAndConvertIntoNothing) {
    const Engine engine({fs::path(Narrow(Defs()))});
    // UTF-8 here; the file holds the text in Shift_JIS.
    for (const std::string text : {"\r\n", "\r\n\r\n  \r\n\t\r\n", "\n\n\n", "\u3000\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const fs::path csv = dir_.Write("blank.csv", ToSjis(text));
        const fs::path out = dir_.path() / "out";
        fs::remove_all(out);
        fs::create_directory(out);
        {
            SCOPED_TRACE("Check");
            ExpectNothing(engine.Check(csv, Options()));
        }
        {
            SCOPED_TRACE("ConvertFile");
            ExpectNothing(engine.ConvertFile(csv, Options(), out));
            EXPECT_TRUE(fs::is_empty(out));
        }
        {
            SCOPED_TRACE("ConvertData");
            ExpectNothing(engine.ConvertData(text, Options(), TextEncoding::kUtf8));
        }
    }
}

}  // namespace
}  // namespace tovrel::test
