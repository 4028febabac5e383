/*
 * Exercises one check item at a time: how it is made from a keyword, how its column lists are
 * parsed, and what it returns and records when a record or an argument fails. Items report into
 * one shared error collector, so the tests that read it empty it first and then take its content
 * as record-column-code text, where 00000-000-HCD6000E is the unexpected error. Row and column
 * arguments count from zero, while definition texts and recorded positions count from one. A
 * multi-column item gets its record set and its column list before it is asked to check a record.
 */
#include "validation/CheckItem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "ValidationFixture.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "validation/CharSetCheck.h"
#include "validation/ContainCheck.h"
#include "validation/DateRangeCheck.h"
#include "validation/DuplicateCheck.h"
#include "validation/ExistCheck.h"
#include "validation/ExistDate2Check.h"
#include "validation/ExistDateCheck.h"
#include "validation/ExistPathCheck.h"
#include "validation/ExtensionCheck.h"
#include "validation/FormatCheck.h"
#include "validation/KlvStringCheck.h"
#include "validation/LengthCheck.h"
#include "validation/RangeCheck.h"

namespace tovrel {
namespace {

using test::Errors;
using test::Line;
using test::Records;
using test::ResetCollector;
using test::TakeDetail;

// The defaults give an item without column, message number or texts, so a test names only what it
// depends on. The parameter order differs from that of CheckItem::Create, which takes the column
// first and the message number after the three texts.
std::unique_ptr<CheckItem> Create(const char16_t* keyword, int32_t column = -1,
                                  MessageNo messageNo = kNoError, const char16_t* value = u"",
                                  const char16_t* min = u"", const char16_t* max = u"") {
    return CheckItem::Create(column, keyword, value, min, max, messageNo,
                             tovrel::test::TestErrors());
}

// Gives the tests the protected comparison.
class ComparingItem : public CheckItem {
public:
    ComparingItem() : CheckItem(-1, kNoError) {}
    using CheckItem::CompareStr;
};

TEST(CheckItemTest, CreateItemMakesTheKindOfEachKeyword) {
    struct Case {
        const char16_t* keyword;
        const std::type_info& type;
    };
    const Case cases[] = {
        {u"exist", typeid(ExistCheck)},         {u"extension", typeid(ExtensionCheck)},
        {u"existPath", typeid(ExistPathCheck)}, {u"length", typeid(LengthCheck)},
        {u"contain", typeid(ContainCheck)},     {u"charSet", typeid(CharSetCheck)},
        {u"format", typeid(FormatCheck)},       {u"dateRange", typeid(DateRangeCheck)},
        {u"range", typeid(RangeCheck)},         {u"klvString", typeid(KlvStringCheck)},
        {u"existDate", typeid(ExistDateCheck)}, {u"existDate2", typeid(ExistDate2Check)},
        {u"duplicate", typeid(DuplicateCheck)},
    };
    ResetCollector();
    for (const Case& c : cases) {
        // Column 4 and a message number differ from the helper's defaults, so the checks below
        // notice a kind that drops either one on its way to the base class.
        const std::unique_ptr<CheckItem> item = Create(c.keyword, 4, HCD6034E);
        ASSERT_NE(item, nullptr) << test::Narrow(c.keyword);
        // Applied to a reference to a polymorphic class, typeid yields the type of the object
        // made; applied to the smart pointer it would name only the pointer type.
        const CheckItem& made = *item;
        EXPECT_EQ(typeid(made), c.type) << test::Narrow(c.keyword);
        EXPECT_EQ(item->Column(), 4);
        EXPECT_EQ(item->ConfiguredMessage(), HCD6034E);
    }
    EXPECT_EQ(TakeDetail(), "");
}

TEST(CheckItemTest, CreateItemRefusesUnknownKeywordsAndMissingTexts) {
    // Keywords must match in full and in case: "exists" is refused although it begins with
    // "exist", and "existpath" because the known keyword has a capital P.
    for (const char16_t* keyword : {u"Exist", u"EXIST", u"exists", u"", u"existpath", u"Range"}) {
        ResetCollector();
        // An ordinary error is planted first. The detail expected below no longer holds it, which
        // shows that recording the unexpected error displaces what was collected before.
        tovrel::test::TestErrors().AddError(HCD6034E, 3, 4);
        EXPECT_EQ(Create(keyword), nullptr) << test::Narrow(keyword);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << test::Narrow(keyword);
    }
    const char16_t* e = u"";
    // Each row puts the null in another place: keyword, value, min, max. An empty text is
    // acceptable in the last three, a null in none of the four.
    const char16_t* texts[][4] = {{nullptr, e, e, e},
                                  {u"exist", nullptr, e, e},
                                  {u"exist", e, nullptr, e},
                                  {u"exist", e, e, nullptr}};
    for (const auto& t : texts) {
        ResetCollector();
        EXPECT_EQ(
            CheckItem::Create(0, t[0], t[1], t[2], t[3], kNoError, tovrel::test::TestErrors()),
            nullptr);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    }
}

TEST(CheckItemTest, ColumnListsAreOneBasedNumbersAtSingleSpaces) {
    struct Case {
        const char16_t* text;
        std::vector<int32_t> columns;
    };
    // Each number is stored one lower, so "3 4 5" becomes 2, 3, 4. There is no lower bound at this
    // stage: "0 -1" is kept as -1 and -2. In "+7 \t8" the single space separates the entries, and
    // the tab belongs to the second one.
    const Case cases[] = {
        {u"", {}},           {u"3 4 5", {2, 3, 4}},
        {u"7", {6}},         {u"+7 \t8", {6, 7}},  // sign and leading white space, as std::stol
        {u"7abc", {6}},                            // conversion stops at the first non-digit
        {u"0 -1", {-1, -2}}, {u"2147483647", {2147483646}},
    };
    for (const Case& c : cases) {
        // One text goes through all three setters, because check columns, second check columns and
        // error positions must follow the same parsing rules.
        ExistCheck item(0, kNoError);
        item.SetCheckColumns(c.text);
        item.SetCheckColumns2(c.text);
        item.SetErrPos(c.text);
        EXPECT_EQ(item.CheckColumns(), c.columns) << test::Narrow(c.text);
        EXPECT_EQ(item.CheckColumns2(), c.columns) << test::Narrow(c.text);
        EXPECT_EQ(item.ErrPos(), c.columns) << test::Narrow(c.text);
    }
}

TEST(CheckItemTest, ColumnListsThatAreNotNumbersRaise) {
    // A doubled, leading or trailing space produces an empty entry, and an empty entry is not a
    // number. The last text is a digit outside ASCII, which does not count as one here.
    for (const char16_t* text : {u"3  4", u" 3", u"3 ", u"x", u"3 x", u"-", u"\x0663"}) {
        ExistCheck item(0, kNoError);
        EXPECT_THROW(item.SetCheckColumns(text), std::invalid_argument) << test::Narrow(text);
        EXPECT_THROW(item.SetErrPos(text), std::invalid_argument) << test::Narrow(text);
    }
    // The first two values lie just one outside the 32-bit range. In the third the valid 3 does
    // not help: one bad entry rejects the whole list.
    for (const char16_t* text : {u"2147483648", u"-2147483649", u"3 99999999999999999999"}) {
        ExistCheck item(0, kNoError);
        EXPECT_THROW(item.SetCheckColumns2(text), std::out_of_range) << test::Narrow(text);
    }
}

TEST(CheckItemTest, ErrSetIsSwitchedOnByAnyText) {
    ExistCheck item(0, kNoError);
    // The text is not read as a number or a flag, so "0" switches the setting on just as "1"
    // would; only the empty text switches it off.
    item.SetErrSet(u"0");
    EXPECT_TRUE(item.ErrSet());
    item.SetErrSet(u"");
    EXPECT_FALSE(item.ErrSet());
}

TEST(CheckItemTest, CompareStrAppliesTheConditionsWordToBytes) {
    struct Case {
        const char16_t* word;
        const char* left;
        const char* right;
        bool expected;
    };
    // Operands are compared as text, so dates must be zero-padded to sort properly. A proper
    // prefix is smaller, hence "abc" LT "abcd". The byte 0x81 is 129 and exceeds "a", which is 97;
    // compared as signed char it would be negative and the result would flip.
    const Case cases[] = {
        {u"LE", "04/01", "04/01", true}, {u"LT", "04/01", "04/01", false},
        {u"LT", "04/01", "04/02", true}, {u"GT", "12/31", "01/01", true},
        {u"GE", "01/01", "01/01", true}, {u"EQ", "2019", "2019", true},
        {u"NE", "2019", "2019", false},  {u"NE", "2019", "2020", true},
        {u"LT", "abc", "abcd", true},    {u"GT", "\x81\x40", "a", true},  // unsigned bytes
    };
    for (const Case& c : cases) {
        ComparingItem item;
        item.SetConditions(c.word);
        EXPECT_EQ(item.CompareStr(c.left, c.right), c.expected)
            << test::Narrow(c.word) << " " << c.left << " " << c.right;
    }
    // The condition word is case-sensitive. An unknown word is noticed only when the comparison
    // runs, since SetConditions itself does not throw here.
    ComparingItem item;
    item.SetConditions(u"le");
    EXPECT_THROW(item.CompareStr("1", "2"), std::runtime_error);
}

// Ten columns; record 1 has columns 3 and 4 empty and 8 in column 5,
// record 2 has them set and 7 in column 5.
class RecordCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCollector();
        records_ = Records(
            Line(10, {{2, "a"}, {5, "8"}}) + Line(10, {{2, "a"}, {3, "x"}, {4, "y"}, {5, "7"}}),
            10);
        ASSERT_EQ(records_->RecordCount(), 2);
        // Anything recorded while the records were read would mix with the details the tests
        // compare, so the fixture insists on an empty collector.
        ASSERT_EQ(TakeDetail(), "");
    }

    // A multi-column exist over columns 3 and 4 on the item's column 2.
    std::unique_ptr<CheckItem> OrExist(MessageNo messageNo, const std::u16string& errpos,
                                       const std::u16string& errset = u"") {
        // Column 1 counts from zero and is column 2 of the record. It is the place a failure is
        // recorded at when no error positions are set.
        auto item = Create(u"exist", 1, messageNo);
        // The multi-column test needs the record set on the item itself, in addition to the one
        // passed to CheckRecord.
        item->SetRecordSet(records_.get());
        item->SetCheckColumns(u"3 4");
        item->SetConditions(u"or");
        item->SetErrPos(errpos);
        item->SetErrSet(errset);
        return item;
    }

    std::unique_ptr<CsvRecordSet> records_;
};

TEST_F(RecordCheckTest, MultiColumnFailureIsRecordedAtTheErrorPositions) {
    // One failure yields one entry per error position. Neither the item's column 2 nor the tested
    // columns 3 and 4 appear in the detail.
    auto item = OrExist(HCD6034E, u"7 8");
    EXPECT_EQ(item->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), HCD6034E);
    EXPECT_EQ(item->CheckRecord(records_.get(), 1, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(TakeDetail(), "00001-007-HCD6034E,00001-008-HCD6034E");
}

TEST_F(RecordCheckTest, MultiColumnFailureWithoutErrposStandsAtTheItemsColumn) {
    auto item = OrExist(HCD6030E, u"");
    // The return value and the recorded code differ here: the multi-column path returns the test's
    // own HCD6034E, while the collector receives the item's HCD6030E. Callers must not take the
    // return value for the recorded code.
    EXPECT_EQ(item->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), HCD6034E);
    EXPECT_EQ(TakeDetail(), "00001-002-HCD6030E");  // the item's message replaces 26

    // Column -1 means that the item has no column. Recorded positions are one higher, so the
    // failure stands at column 0, and without a message number the test's own code is recorded.
    auto columnless = Create(u"exist", -1, kNoError);
    columnless->SetRecordSet(records_.get());
    columnless->SetCheckColumns(u"3");
    columnless->SetConditions(u"and");
    EXPECT_EQ(columnless->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), HCD6034E);
    EXPECT_EQ(TakeDetail(), "00001-000-HCD6034E");
}

TEST_F(RecordCheckTest, ErrsetRecordsNothingButStopsTheLaterItems) {
    const auto built = test::BuildValidator(
        "<valid id=\"exist\" checkColumns=\"3 4\" conditions=\"or\" errset=\"1\" "
        "messageId=\"HCD6034E\"/><valid id=\"exist\" column=\"6\"/>",
        1, records_.get());
    ASSERT_TRUE(built.initialized);
    // Column 6 of record 1 is empty as well, so the second item would have recorded 00001-006 had
    // it run. The empty detail therefore proves both the silence of the first item and the stop.
    EXPECT_EQ(built.validator->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()),
              HCD6034E);
    EXPECT_EQ(Errors(), "");
    // Record 2 passes the first item; the second then fails on column 6.
    EXPECT_EQ(built.validator->CheckRecord(records_.get(), 1, tovrel::test::TestErrors()),
              HCD6034E);
    EXPECT_EQ(TakeDetail(), "00002-006-HCD6034E");
}

TEST_F(RecordCheckTest, AnUnexpectedResultIsRecordedEvenUnderErrset) {
    auto item = OrExist(kNoError, u"", u"1");
    // Replaces the "or" set by the helper with a word the exist test does not know, which turns an
    // ordinary failure into the unexpected error.
    item->SetConditions(u"OR");
    tovrel::test::TestErrors().AddError(HCD6037E, 1, 9);
    EXPECT_EQ(item->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(RecordCheckTest, ColumnBeyondTheRecordPassesButFailsAsOuterItem) {
    auto beyond = Create(u"exist", 20);
    // A single-column item has nothing to test at column 21 of a ten-column record and passes,
    // although an empty cell inside the record would fail the same check.
    EXPECT_EQ(beyond->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(beyond->CheckRecord(records_.get(), 5, tovrel::test::TestErrors()),
              kNoError);  // no such record
    EXPECT_EQ(Errors(), "");

    auto item = Create(u"exist", 1);
    // The same out-of-range item used as a condition cannot decide whether the outer check
    // applies, so the result is the unexpected error rather than a skipped or passed item.
    item->AddOuter(Create(u"exist", 20));
    EXPECT_EQ(item->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(RecordCheckTest, OuterItemOverACellWithAnErrorSkipsTheItem) {
    // Builds a fresh item per call, so that the two checks below share nothing but the records and
    // the collector.
    auto makeItem = [&] {
        auto item = Create(u"exist", 5);  // column 6, empty in both records
        auto outer = Create(u"exist", -1);
        outer->SetRecordSet(records_.get());
        outer->SetCheckColumns(u"3");
        outer->SetConditions(u"and");
        item->AddOuter(std::move(outer));
        return item;
    };
    // Column 3 of record 2 holds "x", so the condition is met and the empty column 6 is reported.
    EXPECT_EQ(makeItem()->CheckRecord(records_.get(), 1, tovrel::test::TestErrors()), HCD6034E);
    EXPECT_EQ(TakeDetail(), "00002-006-HCD6034E");

    // Marks column 3 of record 2, the cell the condition reads, as already faulty. The condition
    // then counts as not met, and the empty column 6 adds no second error that might only follow
    // from the first.
    tovrel::test::TestErrors().AddError(HCD6037E, 2, 3);
    EXPECT_EQ(makeItem()->CheckRecord(records_.get(), 1, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(TakeDetail(), "00002-003-HCD6037E");
}

TEST_F(RecordCheckTest, OuterItemsMakeTheItemConditional) {
    // Column 6 must be set when column 5 holds 8.
    auto item = Create(u"exist", 5, HCD6030E);
    item->AddOuter(Create(u"contain", 4, HCD6026E, u"8"));
    // Record 1 holds 8 in column 5, so the condition is met and the empty column 6 fails. With the
    // 7 of record 2 the condition's HCD6026E only means "not applicable": it is neither returned
    // nor recorded.
    EXPECT_EQ(item->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), HCD6030E);
    EXPECT_EQ(item->CheckRecord(records_.get(), 1, tovrel::test::TestErrors()),
              kNoError);  // column 5 holds 7
    EXPECT_EQ(TakeDetail(), "00001-006-HCD6030E");

    // Without a message number the failing condition is the unexpected error.
    auto unconditional = Create(u"exist", 5, HCD6030E);
    // A condition needs a message number to be able to say "not met". This one looks for 7, finds
    // 8 and has no number to answer with, so its failure comes out as HCD6000E.
    unconditional->AddOuter(Create(u"contain", 4, kNoError, u"7"));
    EXPECT_EQ(unconditional->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(RecordCheckTest, KindWithoutAMultiColumnTestRecordsTheUnexpectedError) {
    auto item = Create(u"length", 1, HCD6036E, u"", u"", u"30");
    item->SetRecordSet(records_.get());
    // Setting check columns alone selects the multi-column path. The length kind has no such test,
    // so the result is HCD6000E although the one-character cell is well within 30.
    item->SetCheckColumns(u"2");
    EXPECT_EQ(item->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST_F(RecordCheckTest, MissingRecordsAreTheUnexpectedError) {
    auto item = Create(u"exist", 1);
    EXPECT_EQ(item->CheckRecord(nullptr, 0, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    // The condition check can be called on its own and must guard against missing records itself,
    // recording the error just as CheckRecord does.
    EXPECT_EQ(item->PreconditionHolds(nullptr, 0, tovrel::test::TestErrors()), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST(CheckItemTest, ArgumentCheckRecordsAtTheGivenPositionUnlessAConditionFails) {
    // The item demands numerals, but only for the values "x" and "y". The message number of the
    // condition is the parameter, because it decides what an unmet condition means.
    auto makeItem = [](MessageNo outerMessage) {
        auto item = Create(u"charSet", -1, kNoError, u"numeral");
        item->AddOuter(Create(u"contain", -1, outerMessage, u"x y"));
        return item;
    };
    ResetCollector();
    // "x" is in the condition's list and is not a numeral, so the check applies and fails. The
    // recorded position is the given pair 99999 and 3, taken as it stands with nothing added.
    EXPECT_EQ(makeItem(HCD6026E)->CheckArgument(u"x", 99999, 3, tovrel::test::TestErrors()),
              HCD6037E);
    EXPECT_EQ(TakeDetail(), "99999-003-HCD6037E");
    EXPECT_EQ(makeItem(HCD6026E)->CheckArgument(u"abc", 99999, 3, tovrel::test::TestErrors()),
              kNoError);  // condition not met
    EXPECT_EQ(TakeDetail(), "");
    // "abc" is not in the list either way. With a message number that skipped the check above;
    // without one the same mismatch is the unexpected error.
    EXPECT_EQ(makeItem(kNoError)->CheckArgument(u"abc", 99999, 3, tovrel::test::TestErrors()),
              HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

}  // namespace
}  // namespace tovrel
