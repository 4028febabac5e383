/*
 * Checks the message table in both directions: from a number to its code and text, and from a code
 * back to its number. Row 0 stands for no message, so 0 is also the answer for an unknown code.
 */
#include "common/ErrorTable.h"

#include <gtest/gtest.h>

#include <tovrel/platform/Utf8.h>
#include "../platform/TextShape.h"

namespace tovrel {
namespace {

std::string N(const std::u16string& s) {
    return Utf8::FromUtf16(s);
}

TEST(ErrorTableTest, RowsAreNumberedAndCodesAscend) {
    EXPECT_EQ(N(ErrorTable::CodeOf(0)), "");
    EXPECT_EQ(N(ErrorTable::MessageOf(0)), "");
    // kRowCount includes row 0, so the last real number is kRowCount - 1.
    for (int32_t n = 1; n < ErrorTable::kRowCount; ++n) {
        EXPECT_EQ(ErrorTable::Row(n).number, n);
        EXPECT_TRUE(test::HasShape(N(ErrorTable::CodeOf(n)), "HCD6999E")) << n;
        EXPECT_FALSE(ErrorTable::MessageOf(n).empty()) << n;
        // Row 1 is left out because its predecessor has no code. The strict comparison also rules
        // out duplicate codes.
        if (n > 1) {
            EXPECT_LT(ErrorTable::CodeOf(n - 1), ErrorTable::CodeOf(n)) << n;
        }
        EXPECT_EQ(ErrorTable::MessageNoOf(ErrorTable::CodeOf(n)), n);
    }
}

TEST(ErrorTableTest, LooksUpExactCodesOnly) {
    EXPECT_EQ(ErrorTable::MessageNoOf(u"HCD6034E"), HCD6034E);
    EXPECT_EQ(ErrorTable::MessageNoOf(u"hcd6034e"), 0);
    EXPECT_EQ(ErrorTable::MessageNoOf(u"HCD6034E "), 0);
    EXPECT_EQ(ErrorTable::MessageNoOf(u""), 0);
    EXPECT_EQ(N(ErrorTable::CodeOf(HCD6174E)), "HCD6174E");
    // Numbers just outside both ends give an empty text instead of reading beyond the table.
    EXPECT_EQ(N(ErrorTable::CodeOf(-1)), "");
    EXPECT_EQ(N(ErrorTable::CodeOf(ErrorTable::kRowCount)), "");
    EXPECT_EQ(N(ErrorTable::MessageOf(HCD6000E)), "想定しないエラーが発生しました。");
}

}  // namespace
}  // namespace tovrel
