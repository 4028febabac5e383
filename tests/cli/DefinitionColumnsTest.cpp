#include "DefinitionColumns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TestSupport.h"

namespace tovrel::test {
namespace {

using cli::DefinitionColumns;

// A validation file of the first form: column 3 checked under an outer
// condition that names columns 1 to `named` (some past the form's count),
// and columns 4 and 5 checked together.
std::string WideOuterDefinition(long columnCount, long named) {
    std::string columns;
    for (long c = 1; c <= named; ++c)
        columns += (c > 1 ? " " : "") + std::to_string(c);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition>\n"
           "<report reportId=\"TEG800\" reportVR=\"1.1\" columnNum=\"" +
           std::to_string(columnCount) +
           "\">\n"
           "<item type=\"Normal\" id=\"third\" parent=\"TEG800\" column=\"3\">\n"
           "<valid id=\"exist\" messageId=\"HCD6034E\">\n"
           "<outer id=\"duplicate\" value=\"GYY\" conditions=\"NE\" checkColumns=\"" +
           columns +
           "\"/>\n</valid>\n</item>\n"
           "<item type=\"Normal\" id=\"fourth\" parent=\"TEG800\" column=\"4\">\n"
           "<valid id=\"duplicate\" value=\"GYY2\" checkColumns=\"4 5 4 5\"/>\n</item>\n"
           "</report>\n</definition>\n";
}

std::set<long> Range(long first, long last) {
    std::set<long> result;
    for (long c = first; c <= last; ++c)
        result.insert(c);
    return result;
}

TEST(DefinitionColumnsTest, PartnersStayWithinTheFormsColumns) {
    TempDir dir;
    dir.Write("TEG800_1.1_vld.xml", WideOuterDefinition(10, 40));
    const DefinitionColumns columns = DefinitionColumns::Read(dir.path().string(), "001", "1.1");
    EXPECT_EQ(columns.Names().at(3), "third");
    EXPECT_EQ(columns.Partners(3), Range(1, 10));
    EXPECT_EQ(columns.Partners(4), (std::set<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(columns.WithPartners({11, 12}), (std::set<long>{11, 12}));
}

// The numbers a hint states are the definition's, found by the column and
// the code the check reports.
TEST(DefinitionColumnsTest, LengthAndRangeChecksTellTheirNumbers) {
    const DefinitionColumns columns =
        DefinitionColumns::Read(TOVREL_TEST_DATA "/defs", "005", "1.0");
    struct Case {
        long column;
        const char* code;
        cli::CheckNumbers numbers;
    };
    const std::vector<Case> cases = {
        {5, "HCD6040E", {"10", "", "", ""}},
        {6, "HCD6036E", {"", "30", "", ""}},
        {8, "HCD6046E", {"", "", "0", "999999999999999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const cli::CheckNumbers* numbers = columns.NumbersOf(c.column, c.code);
        ASSERT_NE(numbers, nullptr);
        EXPECT_EQ(numbers->exactLength, c.numbers.exactLength);
        EXPECT_EQ(numbers->maxLength, c.numbers.maxLength);
        EXPECT_EQ(numbers->min, c.numbers.min);
        EXPECT_EQ(numbers->max, c.numbers.max);
    }
    EXPECT_EQ(columns.NumbersOf(6, "HCD6034E"), nullptr);  // a presence check has none
    EXPECT_EQ(columns.NumbersOf(5, "HCD6036E"), nullptr);  // another column's code
}

// One check naming thousands of columns used to store every column against
// every other: gigabytes and minutes for a few records' report.
TEST(DefinitionColumnsTest, AWideCheckCostsItsWidthNotItsSquare) {
    constexpr long kWidth = 6000;
    TempDir dir;
    dir.Write("TEG800_1.1_vld.xml", WideOuterDefinition(kWidth, kWidth + 2000));
    const auto start = std::chrono::steady_clock::now();
    const DefinitionColumns columns = DefinitionColumns::Read(dir.path().string(), "001", "1.1");
    const std::set<long> all = Range(1, kWidth);
    EXPECT_EQ(columns.WithPartners(all), all);
    EXPECT_EQ(columns.Partners(kWidth).size(), static_cast<size_t>(kWidth));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 3.0);
}

}  // namespace
}  // namespace tovrel::test
