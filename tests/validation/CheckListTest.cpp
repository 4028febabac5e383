/*
 * Tests the list that holds check items in order and runs them, whether it is filled from a
 * built-in set for one program argument or from the valid elements of a definition. Running stops
 * at the first failing item, so the order of the items decides which code is reported. Argument
 * failures are recorded under 99999 and the argument number, record failures under the record and
 * column counted from one. A definition that cannot be turned into items makes the build fail with
 * the unexpected error as the only entry in the collector.
 */
#include "validation/CheckList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <typeinfo>

#include "ValidationFixture.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "validation/CheckSetEntry.h"
#include "validation/ContainCheck.h"
#include "validation/ExistCheck.h"
#include "validation/LengthCheck.h"

namespace tovrel {
namespace {

namespace fs = std::filesystem;
using test::BuildValidator;
using test::Errors;
using test::Line;
using test::Records;
using test::ResetCollector;
using test::TakeDetail;
using test::TempDir;

// Applies a built-in set to one argument value; returns the detail text.
std::string ApplySet(CheckSet set, const std::u16string& value, int32_t argument,
                     int32_t* result = nullptr) {
    // Emptying the collector first lets the returned text describe this one call, however many
    // sets a test applies in a row.
    ResetCollector();
    CheckList validator;
    EXPECT_TRUE(validator.Initialize(set, tovrel::test::TestErrors())) << static_cast<int>(set);
    const int32_t r = validator.CheckArgument(value, argument, tovrel::test::TestErrors());
    // The return code is optional because most callers compare only the recorded detail.
    if (result != nullptr)
        *result = r;
    return TakeDetail();
}

TEST(CheckListTest, UndefinedSetsAreUnexpected) {
    for (int set : {0, 5, 7, 12, -1}) {
        ResetCollector();
        // The planted error must be gone afterwards: the unexpected error replaces it rather than
        // joining it.
        tovrel::test::TestErrors().AddError(HCD6034E, 1, 1);
        CheckList validator;
        EXPECT_FALSE(validator.Initialize(static_cast<CheckSet>(set), tovrel::test::TestErrors()))
            << set;
        // A failed Initialize leaves no partly built list behind.
        EXPECT_EQ(validator.ItemCount(), 0u);
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << set;
    }
}

TEST(CheckListTest, BuiltInSetsHoldTheirEntriesInOrder) {
    struct Case {
        CheckSet set;
        std::vector<std::pair<std::u16string, int32_t>> entries;  // keyword, message number
    };
    // The order within a set is part of the contract, since the first failure hides the later
    // ones. The extension entry carries 0, yet its failure shows as HCD6012E in the next test, so
    // that code comes from the check and not from the entry.
    const Case cases[] = {
        {CheckSet::kCsvPath, {{u"exist", HCD6010E}, {u"extension", 0}, {u"existPath", HCD6013E}}},
        {CheckSet::kKind, {{u"contain", HCD6026E}}},
        {CheckSet::kVersion, {{u"exist", HCD6022E}}},
        {CheckSet::kVldPath, {{u"existPath", HCD6022E}}},
        {CheckSet::kTplPath, {{u"existPath", HCD6022E}}},
        {CheckSet::kDefinitionFolder, {{u"exist", HCD6011E}, {u"existPath", HCD6020E}}},
        {CheckSet::kSoftwareName,
         {{u"exist", HCD6031E}, {u"klvString", HCD6017E}, {u"length", HCD6032E}}},
        {CheckSet::kProducerName, {{u"klvString", HCD6017E}, {u"length", HCD6066E}}},
        {CheckSet::kOutputFolder, {{u"existPath", HCD6016E}, {u"existPath", HCD6018E}}},
    };
    for (const Case& c : cases) {
        const auto entries = EntriesOf(c.set);
        // The sizes are asserted, not merely expected, because the loop below indexes the expected
        // entries and the validator's items with the same counter.
        ASSERT_EQ(entries.size(), c.entries.size()) << static_cast<int>(c.set);
        CheckList validator;
        ASSERT_TRUE(validator.Initialize(c.set, tovrel::test::TestErrors()));
        ASSERT_EQ(validator.ItemCount(), c.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(test::Narrow(entries[i].keyword), test::Narrow(c.entries[i].first))
                << static_cast<int>(c.set);
            EXPECT_EQ(entries[i].messageNo, c.entries[i].second) << static_cast<int>(c.set);
            // Built-in entries check arguments, not cells, so they carry no column. They name no
            // second keyword either, and the items made from them have no conditions.
            EXPECT_EQ(entries[i].column, -1);
            EXPECT_EQ(test::Narrow(entries[i].secondKeyword), "");
            EXPECT_EQ(validator.Item(i).ConfiguredMessage(), c.entries[i].second);
            EXPECT_TRUE(validator.Item(i).Outers().empty());
        }
    }
}

TEST(CheckListTest, CsvPathSet) {
    TempDir dir;
    dir.Write("in.csv", "001,a\r\n");
    // The file exists, so the HCD6012E expected for it below can come only from the spelling of
    // its extension, which is compared with regard to case.
    dir.Write("in.Csv", "001,a\r\n");
    dir.Write("empty.txt", "");
    EXPECT_EQ(ApplySet(CheckSet::kCsvPath, u"", 1), "99999-001-HCD6010E");
    EXPECT_EQ(ApplySet(CheckSet::kCsvPath, dir.U16Path("in.Csv"), 1), "99999-001-HCD6012E");
    EXPECT_EQ(ApplySet(CheckSet::kCsvPath, dir.U16Path("missing.csv"), 1), "99999-001-HCD6013E");
    // The name gets past the extension entry and then fails at existPath with the same code as a
    // missing file, although the file is there; it holds no bytes.
    EXPECT_EQ(ApplySet(CheckSet::kCsvPath, dir.U16Path("empty.txt"), 1), "99999-001-HCD6013E");
    // Starts at a value that success does not give, so the 0 checked below must have been written
    // by the call.
    int32_t result = -1;
    EXPECT_EQ(ApplySet(CheckSet::kCsvPath, dir.U16Path("in.csv"), 1, &result), "");
    EXPECT_EQ(result, 0);
}

TEST(CheckListTest, KindVersionAndDefinitionSets) {
    TempDir dir;
    // Only the vld file is created. That makes the tpl path of the same version the failing
    // counterpart.
    dir.Write("TEG800_1.0_vld.xml", "<a/>");
    EXPECT_EQ(ApplySet(CheckSet::kKind, u"7", 2), "99999-002-HCD6026E");
    EXPECT_EQ(ApplySet(CheckSet::kKind, u"003", 2), "");
    EXPECT_EQ(ApplySet(CheckSet::kVersion, u"", 3), "99999-003-HCD6022E");
    EXPECT_EQ(ApplySet(CheckSet::kVldPath, dir.U16Path("TEG800_1.0_vld.xml"), 3), "");
    EXPECT_EQ(ApplySet(CheckSet::kTplPath, dir.U16Path("TEG800_1.0_tpl.xml"), 3),
              "99999-003-HCD6022E");
    // An empty text is stopped by the exist entry with HCD6011E; a name that leads nowhere passes
    // that one and fails at existPath with HCD6020E.
    EXPECT_EQ(ApplySet(CheckSet::kDefinitionFolder, u"", 4), "99999-004-HCD6011E");
    EXPECT_EQ(ApplySet(CheckSet::kDefinitionFolder, dir.U16Path("missing"), 4),
              "99999-004-HCD6020E");
    EXPECT_EQ(ApplySet(CheckSet::kDefinitionFolder, dir.u16(), 4), "");
}

TEST(CheckListTest, NameSets) {
    // The limit counts characters, not bytes: thirty of these, each two bytes in code page 932,
    // are accepted, and one more letter of any width is too many.
    const std::u16string thirty(30, u'名');
    EXPECT_EQ(ApplySet(CheckSet::kSoftwareName, thirty, 5), "");
    EXPECT_EQ(ApplySet(CheckSet::kSoftwareName, thirty + u"a", 5), "99999-005-HCD6032E");
    EXPECT_EQ(ApplySet(CheckSet::kSoftwareName, u"", 5), "99999-005-HCD6031E");
    // Three half-width katakana are well below the length limit, so the refusal comes from the
    // klvString entry.
    EXPECT_EQ(ApplySet(CheckSet::kSoftwareName, u"ｿﾌﾄ", 5), "99999-005-HCD6017E");
    // This set has no exist entry, which is why an empty producer name passes while an empty
    // software name fails. The length limit is 100 here.
    EXPECT_EQ(ApplySet(CheckSet::kProducerName, u"", 6), "");
    EXPECT_EQ(ApplySet(CheckSet::kProducerName, std::u16string(100, u'a'), 6), "");
    EXPECT_EQ(ApplySet(CheckSet::kProducerName, std::u16string(101, u'a'), 6),
              "99999-006-HCD6066E");
}

TEST(CheckListTest, OutputFolderSet) {
    TempDir dir;
    EXPECT_EQ(ApplySet(CheckSet::kOutputFolder, dir.U16Path("missing"), 7), "99999-007-HCD6016E");
    EXPECT_EQ(ApplySet(CheckSet::kOutputFolder, dir.u16(), 7), "");
    // Checking for write access must leave no trace in the user's folder, so nothing may remain in
    // it after the successful check above.
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // Where the proc file system is mounted, /proc is a folder that exists but takes no new files,
    // even from root. It therefore reaches the second entry and its HCD6018E on systems that have
    // it.
    if (fs::is_directory("/proc/self")) {
        EXPECT_EQ(ApplySet(CheckSet::kOutputFolder, u"/proc", 7), "99999-007-HCD6018E");
    }
}

TEST(CheckListTest, OutputFolderSetOnAFolderWithoutWritePermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write whatever the permission bits say";
    TempDir dir;
    // Read and execute stay set, so the folder can still be found and opened; only the missing
    // write bit can cause the failure.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ApplySet(CheckSet::kOutputFolder, dir.u16(), 7), "99999-007-HCD6018E");
}

// Records of ten columns: record 1 leaves columns 3 to 10 empty, record 2
// fills them all.
class DefinitionValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCollector();
        std::map<int, std::string> full;
        // Each cell holds its own column number, which makes all of these cells numerals. Column 2
        // thus holds "2" here but "a" in record 1, and the tests of conditions and character sets
        // rely on that difference.
        for (int c = 2; c <= 10; ++c)
            full[c] = std::to_string(c);
        records_ = Records(Line(10, {{2, "a"}}) + Line(10, full), 10);
        ASSERT_EQ(records_->RecordCount(), 2);
    }

    // The node column counts from zero, so by default items without a column of their own stand at
    // column 2 of the record.
    test::BuiltValidator Build(const std::string& valids, int32_t nodeColumn = 1) {
        return BuildValidator(valids, nodeColumn, records_.get());
    }

    std::unique_ptr<CsvRecordSet> records_;
};

TEST_F(DefinitionValidatorTest, ItemsTakeTheNodesColumnOrTheirOwn) {
    auto built = Build(
        "<valid id=\"exist\"/><valid id=\"exist\" column=\"3\"/><valid id=\"exist\" column=\"0\"/>"
        "<valid id=\"exist\" column=\"-2\"/><valid id=\"exist\" column=\"4x\"/>"
        "<valid id=\"exist\" column=\"x4\"/>",
        6);
    ASSERT_TRUE(built.initialized);
    // Building walks through the children but must return the cursor to the element it started
    // from, so that the caller can continue from there.
    EXPECT_EQ(test::Narrow(built.cursorNode), "item");
    const CheckList& v = *built.validator;
    ASSERT_EQ(v.ItemCount(), 6u);
    // An own column is stored one lower: "3" gives 2, and "4x" gives 3 because conversion stops at
    // the letter. A missing attribute, a number below 1 and a text that does not start with a
    // number all fall back to the node's column 6.
    const int32_t expected[] = {6, 2, 6, 6, 3, 6};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(v.Item(i).Column(), expected[i]) << i;
}

TEST_F(DefinitionValidatorTest, AttributesReachTheItem) {
    auto built = Build(
        "<valid id=\"contain\" value=\"a b\" checkColumns=\"3 4\" checkColumns2=\"5\" "
        "errpos=\"7 8\" conditions=\"or\" errset=\"x\" messageId=\"HCD6030E\"/>"
        "<valid id=\"length\" max=\"30\" messageId=\"HCD9999E\"/>"
        "<!-- comment --><check id=\"exist\"/>");
    ASSERT_TRUE(built.initialized);
    const CheckList& v = *built.validator;
    ASSERT_EQ(v.ItemCount(), 2u);  // other element names are skipped
    const CheckItem& first = v.Item(0);
    EXPECT_EQ(typeid(first), typeid(ContainCheck));
    EXPECT_EQ(first.ConfiguredMessage(), HCD6030E);
    EXPECT_EQ(first.CheckColumns(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(first.CheckColumns2(), (std::vector<int32_t>{4}));
    EXPECT_EQ(first.ErrPos(), (std::vector<int32_t>{6, 7}));
    EXPECT_TRUE(first.ErrSet());
    const CheckItem& second = v.Item(1);
    EXPECT_EQ(typeid(second), typeid(LengthCheck));
    // An unknown code does not fail the build. The item is made as if no message number had been
    // given, and nothing is recorded.
    EXPECT_EQ(second.ConfiguredMessage(), kNoError);  // a code outside the table
    EXPECT_EQ(Errors(), "");
}

TEST_F(DefinitionValidatorTest, ItemWithoutChildrenGivesNoItems) {
    auto built = Build("");
    // An empty definition is valid, not an error: it gives an empty list, and an empty list passes
    // every record.
    ASSERT_TRUE(built.initialized);
    EXPECT_EQ(built.validator->ItemCount(), 0u);
    EXPECT_EQ(test::Narrow(built.cursorNode), "item");
    EXPECT_EQ(built.validator->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()),
              kNoError);
}

TEST_F(DefinitionValidatorTest, OnlyTheFirstFailingItemIsReported) {
    auto built = Build(
        "<valid id=\"exist\" column=\"3\"/><valid id=\"charSet\" column=\"2\" value=\"numeral\"/>");
    ASSERT_TRUE(built.initialized);
    // Record 1 breaks both rules, as column 3 is empty and the "a" in column 2 is not a numeral.
    // Only the first is recorded, because the list stops there.
    EXPECT_EQ(built.validator->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()),
              HCD6034E);
    EXPECT_EQ(built.validator->CheckRecord(records_.get(), 1, tovrel::test::TestErrors()),
              kNoError);
    EXPECT_EQ(TakeDetail(), "00001-003-HCD6034E");
}

TEST_F(DefinitionValidatorTest, OuterElementsBecomeConditions) {
    // Column 4 must be set when column 2 holds "a"; the second outer has
    // neither column nor checkColumns and is ignored.
    auto built = Build(
        "<valid id=\"exist\" column=\"4\" messageId=\"HCD6030E\">"
        "<outer id=\"contain\" column=\"2\" value=\"a\" messageId=\"HCD6026E\"/>"
        "<outer id=\"contain\" value=\"zzz\"/><other/></valid>"
        "<valid id=\"exist\" column=\"5\"><outer id=\"exist\" checkColumns=\"3 4\" "
        "conditions=\"and\"/></valid>");
    ASSERT_TRUE(built.initialized);
    EXPECT_EQ(test::Narrow(built.cursorNode), "item");
    const CheckList& v = *built.validator;
    ASSERT_EQ(v.ItemCount(), 2u);
    // The value list "zzz" would never match column 2, so counting that ignored condition would
    // switch the check off; the unknown element adds nothing either.
    ASSERT_EQ(v.Item(0).Outers().size(), 1u);
    EXPECT_EQ(v.Item(0).Outers()[0]->Column(), 1);
    ASSERT_EQ(v.Item(1).Outers().size(), 1u);
    // Unlike a valid element, an outer element without a column does not inherit the node's
    // column. It stays at -1 and works through its check columns alone.
    EXPECT_EQ(v.Item(1).Outers()[0]->Column(), -1);
    EXPECT_EQ(v.Item(1).Outers()[0]->CheckColumns(), (std::vector<int32_t>{2, 3}));

    // Column 2 of record 1 holds "a", so the condition is met and the empty column 4 fails. In
    // record 2 the same cell holds "2", the first item is skipped, and the second finds columns 3,
    // 4 and 5 filled.
    EXPECT_EQ(built.validator->CheckRecord(records_.get(), 0, tovrel::test::TestErrors()),
              HCD6030E);
    EXPECT_EQ(built.validator->CheckRecord(records_.get(), 1, tovrel::test::TestErrors()),
              kNoError);
    EXPECT_EQ(TakeDetail(), "00001-004-HCD6030E");
}

TEST_F(DefinitionValidatorTest, BadDefinitionsEndInTheUnexpectedError) {
    // The column setters throw on such texts, but the build answers with false instead of letting
    // the exception out. Faults inside an outer element fail the whole list just like faults in
    // the valid element itself.
    const char* cases[] = {
        "<valid id=\"exist\" checkColumns=\"3  4\" conditions=\"or\"/>",
        "<valid id=\"exist\" checkColumns=\"three\" conditions=\"or\"/>",
        "<valid id=\"exist\" errpos=\"99999999999\"/>",
        "<valid id=\"Exist\"/>",
        "<valid id=\"exist\"><outer id=\"EXIST\" column=\"2\"/></valid>",
        "<valid id=\"exist\"><outer id=\"exist\" checkColumns=\"2 \"/></valid>",
    };
    for (const char* valids : cases) {
        ResetCollector();
        tovrel::test::TestErrors().AddError(HCD6034E, 1, 1);
        auto built = Build(valids);
        EXPECT_FALSE(built.initialized) << valids;
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << valids;
    }
}

// Column numbers of a definition that lie far outside the record, or
// below its first column, read as empty cells or pass; they never leave the
// record.
TEST_F(DefinitionValidatorTest, ColumnNumbersOutsideTheRecordEndInDefinedResults) {
    // The largest and smallest 32-bit numbers come first, since storing a column one lower has no
    // room below the smallest. The dateRange case starts at column 10, so the other three cells of
    // its period lie past the record and count as invalid dates. Error positions are not limited
    // to the record: 0 and 300 are recorded as written.
    const struct {
        const char* valids;
        int32_t row;
        const char* detail;
    } cases[] = {
        {"<valid id=\"exist\" checkColumns=\"2147483647 -2147483648 0\" conditions=\"or\"/>", 0,
         "00001-002-HCD6034E"},
        {"<valid id=\"exist\" checkColumns=\"3\" conditions=\"and\" errpos=\"0 300\"/>", 0,
         "00001-000-HCD6034E,00001-300-HCD6034E"},
        {"<valid id=\"dateRange\" value=\"LT\" column=\"10\"/>", 1, "00002-010-HCD6052E"},
        {"<valid id=\"existDate2\" value=\"GYYMMDD\" checkColumns=\"4 5 999 -7\"/>", 1,
         "00002-002-HCD6051E"},
        {"<valid id=\"duplicate\" value=\"GYY\" checkColumns=\"4 5 999 1000 -3 -4\" "
         "conditions=\"NE\"/>",
         1, ""},
        {"<valid id=\"exist\" column=\"99999999999999\"/>", 0, ""},
        {"<valid id=\"exist\" column=\"3\"><outer id=\"exist\" column=\"-99999999999\" "
         "checkColumns=\"2147483647\" conditions=\"and\"/></valid>",
         0, ""},
    };
    for (const auto& c : cases) {
        ResetCollector();
        auto built = Build(c.valids);
        // These definitions are odd but well formed, so building must succeed and the outcome must
        // show only when the record is checked.
        ASSERT_TRUE(built.initialized) << c.valids;
        (void)built.validator->CheckRecord(records_.get(), c.row,
                                           tovrel::test::TestErrors());  // only the detail counts
        EXPECT_EQ(TakeDetail(), c.detail) << c.valids;
    }
}

TEST(CheckListTest, ClearAndReinitializeReplaceTheItems) {
    CheckList validator;
    ASSERT_TRUE(validator.Initialize(CheckSet::kCsvPath, tovrel::test::TestErrors()));
    // Initialize discards the earlier items: the three of the path set do not stay in front of the
    // single kind item.
    ASSERT_TRUE(validator.Initialize(CheckSet::kKind, tovrel::test::TestErrors()));
    EXPECT_EQ(validator.ItemCount(), 1u);
    validator.Clear();
    EXPECT_EQ(validator.ItemCount(), 0u);
    ResetCollector();
    // After Clear the list accepts anything, even the empty value that the path set would refuse
    // with HCD6010E.
    EXPECT_EQ(validator.CheckArgument(u"", 1, tovrel::test::TestErrors()), kNoError);
}

}  // namespace
}  // namespace tovrel
