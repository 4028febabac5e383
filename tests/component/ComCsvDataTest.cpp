// The COM interface's CSV data as the run reads it: texts, texts by
// reference and arrays of lines become the run's bytes, measured against
// the size limit before they are converted; anything else is refused.
#include "component/ComCsvData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/SafeArray.h>
#include <tovrel/platform/Variant.h>
#include "../csv/CsvTestSupport.h"
#include "TestSupport.h"
#include "common/ErrorTable.h"
#include "csv/CsvRecordSet.h"

namespace tovrel {
namespace {

using test::ResetCollector;
using test::Stored;
using test::Table;
using test::TakeDetail;
using test::TempDir;
using test::ToSjis;
using namespace std::string_literals;

class ComCsvDataTest : public ::testing::Test {
protected:
    // The tests share one collector, so entries left by an earlier test would otherwise show up in
    // TakeDetail.
    void SetUp() override { ResetCollector(); }

    // Goes through a real file so that the result in report_ can be compared with the same data
    // read from memory.
    bool Read(const std::string& bytes, int columns = 2) {
        dir_.Write("in.csv", bytes);
        return report_.ReadFile(dir_.U16Path("in.csv"), u"001", columns, nullptr);
    }

    TempDir dir_;
    CsvRecordSet report_{tovrel::test::TestErrors()};
};

// VARIANTs as the caller hands them over; the holder frees what it owns.
class VariantArg {
public:
    // VariantInit makes the type VT_EMPTY, so the destructor can clear the VARIANT even if no text
    // was ever put in.
    VariantArg() { VariantInit(&v_); }
    // VariantClear frees an owned BSTR or array but leaves alone what a VT_BYREF points at;
    // byRefText_ frees that text afterwards.
    ~VariantArg() { VariantClear(&v_); }
    // A copy would free the same BSTR or array a second time.
    VariantArg(const VariantArg&) = delete;
    VariantArg& operator=(const VariantArg&) = delete;

    static void Text(VariantArg& a, const char16_t* text) {
        a.v_.vt = VT_BSTR;
        // A null text is kept as a null BSTR, which is a different input from an allocated text of
        // length zero.
        a.v_.bstrVal = text != nullptr ? SysAllocString(text) : nullptr;
    }
    static void TextByRef(VariantArg& a, const char16_t* text) {
        a.v_.vt = VT_BSTR | VT_BYREF;
        a.v_.pbstrVal = a.byRefText_.out();
        *a.v_.pbstrVal = SysAllocString(text);
    }
    // Null entries become null elements.
    static void Lines(VariantArg& a, const std::vector<const char16_t*>& lines, LONG lower = 0) {
        // The new elements start out null, so skipping an entry in the loop is enough to leave a
        // null element.
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, lower, static_cast<ULONG>(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == nullptr)
                continue;
            // Indexes count from the lower bound: with lower 5 and three lines they are 5, 6 and
            // 7.
            LONG index = lower + static_cast<LONG>(i);
            const BstrHolder element(lines[i]);
            // SafeArrayPutElement stores its own copy of a BSTR, so the holder still has to free
            // element.
            SafeArrayPutElement(array, &index, element.get());
        }
        a.v_.vt = VT_ARRAY | VT_BSTR;
        a.v_.parray = array;
    }
    // Texts taken whole, embedded NULs included.
    static void Whole(VariantArg& a, std::u16string_view text, bool byRef) {
        // The length is passed explicitly; SysAllocString would stop at the first NUL and the test
        // would lose what it wants to send.
        BSTR value = SysAllocStringLen(text.data(), static_cast<unsigned>(text.size()));
        if (byRef) {
            a.v_.vt = VT_BSTR | VT_BYREF;
            a.v_.pbstrVal = a.byRefText_.out();
            *a.v_.pbstrVal = value;
        } else {
            a.v_.vt = VT_BSTR;
            a.v_.bstrVal = value;
        }
    }
    // Like Lines, but the length of a line comes from the string and not from a terminator.
    static void WholeLines(VariantArg& a, const std::vector<std::u16string>& lines) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i) {
            LONG index = static_cast<LONG>(i);
            const BstrHolder element(
                SysAllocStringLen(lines[i].data(), static_cast<unsigned>(lines[i].size())));
            SafeArrayPutElement(array, &index, element.get());
        }
        a.v_.vt = VT_ARRAY | VT_BSTR;
        a.v_.parray = array;
    }
    const VARIANT& get() const { return v_; }
    VARIANT& raw() { return v_; }

private:
    VARIANT v_;
    BstrHolder byRefText_;  // the text a by-reference VARIANT points at
};

TEST_F(ComCsvDataTest, ReadDataAcceptsTextsAndArraysOfLines) {
    VariantArg plain, byRef, array, nullText, nested, emptyArray, noArray;
    VariantArg::Text(plain, u"001,a\r\n001,b");
    VariantArg::TextByRef(byRef, u"001,a\r\n001,b");
    // The null element in the middle adds no record, and the lower bound 5 proves that the reader
    // does not assume arrays start at 0.
    VariantArg::Lines(array, {u"001,a", nullptr, u"001,b"}, 5);
    VariantArg::Text(nullText, nullptr);
    VariantArg::Lines(emptyArray, {});
    noArray.raw().vt = VT_ARRAY | VT_BSTR;
    noArray.raw().parray = nullptr;
    VariantArg::Text(nested, u"001,a\n001,b");
    VARIANT reference;
    // Only points at nested, which owns the text and must outlive it; reference itself is
    // therefore not cleared.
    reference.vt = VT_VARIANT | VT_BYREF;
    reference.pvarVal = &nested.raw();

    const Table two = {{"001", "a"}, {"001", "b"}};
    const struct {
        const char* name;
        const VARIANT* data;
        Table records;
    } cases[] = {
        {"string", &plain.get(), two},
        {"string by reference", &byRef.get(), two},
        {"array of lines", &array.get(), two},
        {"reference to a string variant", &reference, two},
        {"null string", &nullText.get(), {}},
        {"empty array", &emptyArray.get(), {}},
        {"array without data", &noArray.get(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        // A new record set per case, so records of one input cannot make the next one pass.
        CsvRecordSet report{tovrel::test::TestErrors()};
        EXPECT_TRUE(report.ReadData(ComCsvData::TextOf(*c.data), u"001", 2, nullptr));
        EXPECT_EQ(Stored(report), c.records);
        EXPECT_EQ(TakeDetail(), "");
    }
}

TEST_F(ComCsvDataTest, ArrayLinesGiveTheSameRecordsAsTheFile) {
    const std::u16string name = u"山田　太郎";
    const std::u16string line1 = u"001,\"" + name + u"\",x";
    const std::u16string line2 = u"001,  b ,\"q\"\"\"";
    // The file has a blank line between its records; the empty array element below plays the same
    // part. Neither may become a record.
    ASSERT_TRUE(Read(ToSjis("001,\"山田　太郎\",x\r\n\r\n001,  b ,\"q\"\"\"\r\n"), 3));
    VariantArg array;
    VariantArg::Lines(array, {line1.c_str(), u"", line2.c_str()});
    CsvRecordSet fromArray{tovrel::test::TestErrors()};
    ASSERT_TRUE(fromArray.ReadData(ComCsvData::TextOf(array.get()), u"001", 3, nullptr));
    EXPECT_EQ(Stored(fromArray), Stored(report_));
    // Comparing with known bytes as well, since two equal but wrongly converted results would pass
    // the comparison above.
    EXPECT_EQ(*fromArray.GetCell(0, 1), ToSjis("山田　太郎"));
}

TEST_F(ComCsvDataTest, ReadDataRefusesOtherTypes) {
    // empty gets no value on purpose: it goes in as the VT_EMPTY that VariantInit left.
    VariantArg number, empty, boolean, arrayByRef;
    number.raw().vt = VT_I4;
    number.raw().lVal = 1;
    boolean.raw().vt = VT_BOOL;  // has the string bit, but does not convert
    boolean.raw().boolVal = -1;
    // The by-reference VARIANT does not own this array, so the test destroys it by hand after the
    // loop.
    SAFEARRAY* lines = SafeArrayCreateVector(VT_BSTR, 0, 1);
    arrayByRef.raw().vt = VT_ARRAY | VT_BSTR | VT_BYREF;
    arrayByRef.raw().byref = &lines;
    test::LogCapture log;
    for (const VariantArg* v : {&number, &empty, &boolean, &arrayByRef}) {
        ResetCollector();
        // The refusal must replace this entry: the text taken below contains HCD6000E alone.
        tovrel::test::TestErrors().AddError(HCD6034E, 1, 1);
        CsvRecordSet report{tovrel::test::TestErrors()};
        EXPECT_FALSE(report.ReadData(ComCsvData::TextOf(v->get()), u"001", 2, nullptr))
            << v->get().vt;
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << v->get().vt;
    }
    SafeArrayDestroy(lines);
    EXPECT_TRUE(log.Has("CsvSource::ReadDataText", "想定しないエラーが発生しました。"));
}

TEST_F(ComCsvDataTest, ReadDataRefusesTextWithANul) {
    VariantArg text, byRef, lines;
    // The explicit length 14 is needed because a plain literal would end at the NUL: 5 characters,
    // CR LF, 5 more, the NUL and the c.
    const std::u16string withNul(u"001,a\r\n001,b\0c", 14);
    VariantArg::Whole(text, withNul, false);
    VariantArg::Whole(byRef, withNul, true);
    // Here the NUL is the very last character of an element, where it is easily mistaken for the
    // terminator.
    VariantArg::WholeLines(lines, {u"001,a", std::u16string(u"001,b\0", 6)});
    for (const VariantArg* v : {&text, &byRef, &lines}) {
        ResetCollector();
        CsvRecordSet report{tovrel::test::TestErrors()};
        EXPECT_FALSE(report.ReadData(ComCsvData::TextOf(v->get()), u"001", 2, nullptr))
            << v->get().vt;
        // The first line is faultless, yet no record of it may remain once the text is refused.
        EXPECT_EQ(report.RecordCount(), 0);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6023E") << v->get().vt;
    }
}

// In-memory text has the file's limit, counted as code page 932 bytes: a
// kanji is two bytes, and every array element adds its CR LF.
TEST_F(ComCsvDataTest, ReadDataHasTheFileSizeLimitInCodePage932Bytes) {
    const size_t limit = CsvSource::kMaxFileSize;
    // The prefix takes 4 bytes and the kanji 2 each. With a limit of 10 that is 4 + 3 * 2 = 10,
    // exactly full. An odd limit would be missed by one byte, so the cases rely on an even one.
    const std::u16string text = u"001," + std::u16string((limit - 4) / 2, u'山');
    // Two bytes fewer for the text, because the CR LF of the element fills them: with a limit of
    // 10, 4 + 2 * 2 + 2 = 10.
    const std::u16string line = u"001," + std::u16string((limit - 6) / 2, u'山');
    const struct {
        const char* name;
        std::u16string value;
        bool asLine;
        bool accepted;
    } cases[] = {
        {"text of the limit", text, false, true},
        {"text one byte over", text + u"z", false, false},
        {"line of the limit with its CR LF", line, true, true},
        {"line one byte over", line + u"z", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCollector();
        VariantArg data;
        if (c.asLine)
            VariantArg::Lines(data, {c.value.c_str()});
        else
            VariantArg::Text(data, c.value.c_str());
        // Measured alike where the caller's text is handed over.
        EXPECT_EQ(ComCsvData::IsOverLimit(data.get()), !c.accepted);
        CsvRecordSet report{tovrel::test::TestErrors()};
        EXPECT_EQ(report.ReadData(ComCsvData::TextOf(data.get()), u"001", 2, nullptr), c.accepted);
        // Being over the limit is an error of the whole input: nothing is stored and the position
        // is 0/0.
        EXPECT_EQ(report.RecordCount(), c.accepted ? 1 : 0);
        EXPECT_EQ(TakeDetail(), c.accepted ? "" : "00000-000-HCD6063E");
    }
}

TEST_F(ComCsvDataTest, ReadDataReportsTheFileLevelProblem) {
    VariantArg data;
    VariantArg::Text(data, u"001,a\r\n,b");
    CsvRecordSet report{tovrel::test::TestErrors()};
    EXPECT_FALSE(report.ReadData(ComCsvData::TextOf(data.get()), u"001", 2, nullptr));
    EXPECT_EQ(TakeDetail(), "00002-001-HCD6024E");
}

// Text is read only to be parsed: no source exists without a record set.
}  // namespace
}  // namespace tovrel
