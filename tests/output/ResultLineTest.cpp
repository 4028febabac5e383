/*
 * Checks that the file name, the last of the four quoted fields of a result line, can be read back
 * from it, and that names of result lists are told from similar ones.
 */
#include "output/ResultLine.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace tovrel {
namespace {

using test::Narrow;

TEST(ResultLineTest, TheFileNameBuiltIntoALineIsReadBackOut) {
    const std::u16string line = ResultLine::Build(u"00001", u"a\"b", u"-", u"寄附_00001_x.xml");
    EXPECT_EQ(Narrow(line), "\"00001\",\"a\"\"b\",\"-\",\"寄附_00001_x.xml\"");
    EXPECT_EQ(Narrow(ResultLine::FileNameOf(line)), "寄附_00001_x.xml");
    const auto span = ResultLine::FileNameSpan(line);
    ASSERT_TRUE(span);
    EXPECT_EQ(Narrow(line.substr(span->start, span->length)), "寄附_00001_x.xml");

    // An empty line, a lone field, an unclosed quote and an empty last field give an empty name.
    for (const char16_t* broken : {u"", u"\"a\"", u"\"a\",\"", u"\"a\",\"\""}) {
        EXPECT_EQ(ResultLine::FileNameOf(broken), u"") << Narrow(broken);
    }
    EXPECT_EQ(Narrow(ResultLine::FileNameOf(ResultLine::Build(u"k", u"", u"", u"n"))), "n");
}

TEST(ResultLineTest, ListNames) {
    EXPECT_EQ(Narrow(ResultLine::ListName(u"20240105093000")), "保存結果_20240105093000.csv");
    EXPECT_TRUE(ResultLine::IsListName(u"保存結果_20240105093000.csv"));
    // Near misses: 13 digits, a letter in place of the fourteenth, an upper-case extension, a
    // shortened prefix, no digits.
    for (const char16_t* other :
         {u"保存結果_2024010509300.csv", u"保存結果_2024010509300x.csv",
          u"保存結果_20240105093000.CSV", u"結果_20240105093000.csv", u"保存結果_.csv"}) {
        EXPECT_FALSE(ResultLine::IsListName(other)) << Narrow(other);
    }
}

}  // namespace
}  // namespace tovrel
