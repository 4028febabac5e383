/*
 * Runs duplicate checks on one-record sets, where the listed columns are read as era and year
 * pairs and two pairs must not break the condition word. A test fills a DuplicateSetup, Check
 * builds the record and the item from it, and the returned number is compared along with the text
 * from TakeDetail. Errors land in the collector shared through TestErrors, so tests reset it
 * before their first check. TakeDetail also empties it, which is why several checks can follow
 * each other in one test without the earlier errors showing up again.
 */
#include "validation/DuplicateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TestSupport.h"
#include "ValidationFixture.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::TakeDetail;

// The defaults describe a valid definition: three pairs in columns 2 to 7, compared with NE.
// Column numbers in the list count from 1, and column 1 holds the "001" that Check puts in front.
struct DuplicateSetup {
    const char16_t* value = u"GYY";
    const char16_t* columns = u"2 3 4 5 6 7";
    const char16_t* conditions = u"NE";
    // With kNoError the kind's own number is recorded; another value replaces it in the recorded
    // error but not in the number that CheckRecord returns.
    MessageNo messageNo = kNoError;
    bool errset = false;
};

// Runs a duplicate item (column index 1) on the record "001," + cells.
MessageNo Check(const DuplicateSetup& setup, const std::string& cells, int columns) {
    const auto records = test::Records("001," + cells + "\r\n", columns);
    DuplicateCheck item(1, setup.messageNo, setup.value);
    // The item needs the record set, the column list and the condition word before CheckRecord
    // runs. The index 1 given to the constructor counts from 0, so errors of the item itself
    // appear at column 2.
    item.SetRecordSet(records.get());
    item.SetCheckColumns(setup.columns);
    item.SetConditions(setup.conditions);
    item.SetErrSet(setup.errset ? u"1" : u"");
    return item.CheckRecord(records.get(), 0, tovrel::test::TestErrors());
}

// Pairs are compared by western year, so different eras can collide. The case "5,2,4,30,5,2" gives
// 2020, 2018, 2020 and shows that pairs which are not neighbours are compared too. Only a pair
// with both cells empty is skipped: "4," and "0,3" are half filled or invalid and end in HCD6000E,
// recorded at record 0 and column 0.
TEST(DuplicateCheckTest, EraYearsMustNotRepeat) {
    const struct {
        const char* cells;  // three era/year pairs
        int32_t expected;
        const char* detail;
    } cases[] = {
        {"4,31,5,1,5,2", HCD6169E, "00001-002-HCD6169E"},  // Heisei 31 and Reiwa 1 are 2019
        {"4,31,,,5,2", 0, ""},                             // an empty pair is skipped
        {"4,30,5,1,5,2", 0, ""},
        {",,,,,", 0, ""},
        {"5,2,4,30,5,2", HCD6169E, "00001-002-HCD6169E"},
        {"3,64,4,1,5,1", HCD6169E, "00001-002-HCD6169E"},  // 1989 twice
        {"7,3,5,1,,", HCD6000E, "00000-000-HCD6000E"},     // unknown era
        {"5,1,5,2,4,", HCD6000E, "00000-000-HCD6000E"},    // year of era 0
        {",,,,0,3", HCD6000E, "00000-000-HCD6000E"},
    };
    for (const auto& c : cases) {
        test::ResetCollector();
        EXPECT_EQ(Check(DuplicateSetup{}, c.cells, 7), c.expected) << c.cells;
        EXPECT_EQ(TakeDetail(), c.detail) << c.cells;
    }
}

// The word states what must hold from the earlier pair to the later one. With LT, 2019 then 2020
// passes, while 2020 then 2019 fails. Words are matched by case, so "ne" is a faulty definition
// and not another spelling of NE.
TEST(DuplicateCheckTest, ConditionsWordOrdersEarlierAndLaterPairs) {
    DuplicateSetup ascending;
    ascending.columns = u"2 3 4 5";
    ascending.conditions = u"LT";
    test::ResetCollector();
    EXPECT_EQ(Check(ascending, "4,31,5,2", 5), kNoError);
    EXPECT_EQ(Check(ascending, "5,2,4,31", 5), HCD6169E);
    EXPECT_EQ(TakeDetail(), "00001-002-HCD6169E");

    ascending.conditions = u"ne";
    EXPECT_EQ(Check(ascending, "4,31,5,2", 5), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

TEST(DuplicateCheckTest, WithErrsetEveryLaterRepeatIsRecordedAtItsEraColumn) {
    DuplicateSetup setup;
    setup.columns = u"2 3 4 5 6 7 8 9";
    setup.errset = true;
    test::ResetCollector();
    // 2019, 2020, 2019, 2019.
    EXPECT_EQ(Check(setup, "5,1,5,2,4,31,5,1", 9), HCD6169E);
    EXPECT_EQ(TakeDetail(), "00001-006-HCD6169E,00001-008-HCD6169E");

    // 2019 three times: the second and third pairs are recorded once each,
    // the second is not compared again as an earlier pair.
    setup.columns = u"2 3 4 5 6 7";
    EXPECT_EQ(Check(setup, "5,1,5,1,4,31", 7), HCD6169E);
    EXPECT_EQ(tovrel::test::TestErrors().GetErrorList().size(), 2u);
    EXPECT_EQ(TakeDetail(), "00001-004-HCD6169E,00001-006-HCD6169E");

    // The first two pairs are 2019 and the third is 2018, so one error is recorded, at column 4.
    // It carries the item's number, while the return value remains HCD6169E.
    setup.messageNo = HCD6170E;
    EXPECT_EQ(Check(setup, "5,1,5,1,4,30", 7), HCD6169E);
    EXPECT_EQ(TakeDetail(), "00001-004-HCD6170E");

    // An unexpected failure is recorded by the item itself.
    EXPECT_EQ(Check(setup, "5,1,9,1,4,30", 7), HCD6000E);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
}

// Each pair is compared with every later one: a list naming the record's
// columns thousands of times over cost minutes per hundred records. Such a
// list is refused as a faulty definition; one as long as the record is not.
TEST(DuplicateCheckTest, AListLongerThanTheRecordIsRefused) {
    std::u16string longList;
    // The loop builds 40000 entries, or 20000 pairs. Comparing each with the later ones would take
    // 20000 * 19999 / 2, about 200 million comparisons, so the time limit below holds only if the
    // list is refused before that work starts.
    for (int pair = 0; pair < 20000; ++pair)
        longList += pair % 2 == 0 ? u"2 3 " : u"4 5 ";
    longList.pop_back();
    DuplicateSetup setup;
    setup.columns = longList.c_str();
    test::LogCapture log;
    test::ResetCollector();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(setup, "5,1,4,30", 5), HCD6000E);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E");
    EXPECT_TRUE(log.Has("DuplicateCheck::TestEraYear", "定義体 検査カラム数不正"));

    // The limit is the record's column count, and a list of exactly that length is accepted. The
    // fifth entry has no partner to form a pair, and the result is still no error.
    setup.columns = u"2 3 4 5 2";  // five entries on a record of five columns
    test::ResetCollector();
    EXPECT_EQ(Check(setup, "5,1,4,30", 5), kNoError);
    EXPECT_EQ(TakeDetail(), "");
}

// All three pairs are 2019, yet a single error is recorded, and it sits at the item's own column 2
// instead of the era column of a repeat.
TEST(DuplicateCheckTest, WithoutErrsetTheItemsMessageReplacesTheKinds) {
    DuplicateSetup setup;
    setup.messageNo = HCD6170E;
    test::ResetCollector();
    EXPECT_EQ(Check(setup, "5,1,5,1,5,1", 7), HCD6169E);
    EXPECT_EQ(TakeDetail(), "00001-002-HCD6170E");
}

// The two pairs are equal and would fail, but column 4 of record 1 already holds an error before
// the check runs. The item then returns kNoError and adds nothing to the collector.
TEST(DuplicateCheckTest, ListedColumnWithAnErrorSkipsTheCheck) {
    test::ResetCollector();
    const auto records = test::Records("001,5,1,5,1\r\n", 5);
    tovrel::test::TestErrors().AddError(HCD6037E, 1, 4);
    DuplicateCheck item(1, kNoError, u"GYY");
    item.SetRecordSet(records.get());
    item.SetCheckColumns(u"2 3 4 5");
    item.SetConditions(u"NE");
    EXPECT_EQ(item.CheckRecord(records.get(), 0, tovrel::test::TestErrors()), kNoError);
    EXPECT_EQ(TakeDetail(), "00001-004-HCD6037E");
}

// GYY2 compares era with era and year with year as numbers, not as western years: "4,31,5,1" fails
// although both pairs mean 2019. Spaces, plus signs and leading zeros make no difference, and
// cells that are empty or not numeric count as 0, which is why "x,y,0,0" passes.
TEST(DuplicateCheckTest, TwoPairsMustHoldTheSameNumbers) {
    const struct {
        const char* cells;
        int32_t expected;
    } cases[] = {
        {"4,31,04,31", 0},    {"4,31,5,1", HCD6174E}, {",,,", 0},       {"4,31,,", HCD6174E},
        {",,4,31", HCD6174E}, {"x,y,0,0", 0},         {" 5,+1,5,1", 0}, {"5,1,5,2", HCD6174E},
    };
    DuplicateSetup setup;
    setup.value = u"GYY2";
    setup.columns = u"2 3 4 5";
    for (const auto& c : cases) {
        test::ResetCollector();
        EXPECT_EQ(Check(setup, c.cells, 5), c.expected) << c.cells;
        EXPECT_EQ(TakeDetail(), c.expected ? "00001-002-HCD6174E" : "") << c.cells;
    }
}

// Three columns cannot form two pairs, and the value is matched by case, so "gyy" is as unknown as
// "GYY3". The outcome has to be the same with and without errset: one HCD6000E that is tied to no
// record or column.
TEST(DuplicateCheckTest, DefinitionFaultsEndInTheUnexpectedError) {
    const struct {
        const char16_t* value;
        const char16_t* columns;
        bool errset;
    } cases[] = {
        {u"GYY2", u"2 3 4", false}, {u"GYY2", u"2 3 4", true},   {u"gyy", u"2 3 4 5", false},
        {u"gyy", u"2 3 4 5", true}, {u"GYY3", u"2 3 4 5", true},
    };
    for (const auto& c : cases) {
        test::ResetCollector();
        DuplicateSetup setup;
        setup.value = c.value;
        setup.columns = c.columns;
        setup.errset = c.errset;
        EXPECT_EQ(Check(setup, "4,31,5,1", 5), HCD6000E) << test::Narrow(c.value);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << test::Narrow(c.value);
    }
}

TEST(DuplicateCheckTest, FaultsAreLoggedUnderTheirOperations) {
    // The capture has to exist before the checks run, since it is searched for what they log. An
    // unknown era is logged twice, once by the conversion that fails and once by TestColumns,
    // which turns the failure into HCD6000E.
    const test::LogCapture log;
    test::ResetCollector();
    DuplicateSetup gyy2;
    gyy2.value = u"GYY2";
    gyy2.columns = u"2 3 4";
    EXPECT_EQ(Check(gyy2, "4,31,5,1", 5), HCD6000E);
    EXPECT_TRUE(log.Has("DuplicateCheck::TestEraYearPairsOfTwo", "定義体 検査カラム不足"));

    DuplicateSetup gyy;
    gyy.columns = u"2 3 4 5";
    EXPECT_EQ(Check(gyy, "7,3,5,1", 5), HCD6000E);
    EXPECT_TRUE(log.Has("CheckItem::ConvGYYToYYYY", "想定しないエラーが発生"));
    EXPECT_TRUE(log.Has("DuplicateCheck::TestColumns", "想定しないエラーが発生しました。"));
}

}  // namespace
}  // namespace tovrel
