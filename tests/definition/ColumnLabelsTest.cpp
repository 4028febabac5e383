#include "definition/ColumnLabels.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TestSupport.h"

namespace tovrel {
namespace {

using test::TempDir;
using Labels = std::map<int32_t, std::string>;

std::string Definition(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition>\n"
           "  <report reportId=\"TEG840\" reportVR=\"1.0\" columnNum=\"224\">\n" +
           items + "  </report>\n</definition>\n";
}

class ColumnLabelsTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetCollector(); }
    void TearDown() override { test::ResetCollector(); }

    Labels ReadText(const std::string& bytes) const {
        dir_.Write("def.xml", bytes);
        return ColumnLabels::Read(dir_.U16Path("def.xml"));
    }

    TempDir dir_;
};

TEST_F(ColumnLabelsTest, GivesEachColumnItsLabelOrElseTheItemId) {
    const Labels labels = ReadText(Definition(
        // a label, with the checks below it left alone
        "<item type=\"Normal\" id=\"pensionNo\" parent=\"TEG840\" column=\"5\" "
        "label=\"基礎年金番号\">"
        "<valid id=\"length\" value=\"10\" messageId=\"HCD6037E\" label=\"not a column\"/></item>\n"
        // no label, and an empty one: the id
        "<item type=\"Normal\" id=\"name\" parent=\"TEG840\" column=\"6\"/>\n"
        "<item type=\"Normal\" id=\"address\" parent=\"TEG840\" column=\"7\" label=\"\"/>\n"
        // a column number read as the loader reads it: leading digits
        "<item type=\"Normal\" id=\"paid\" parent=\"TEG840\" column=\"224x\" label=\"作成者名\"/>\n"
        // a second item of column 5 does not replace the first
        "<item type=\"Normal\" id=\"again\" parent=\"TEG840\" column=\"5\" label=\"二つ目\"/>\n"
        // no column, column 0, a negative or non-numeric one: no column at all
        "<item type=\"Normal\" id=\"none\" parent=\"TEG840\" label=\"列なし\"/>\n"
        "<item type=\"Normal\" id=\"zero\" parent=\"TEG840\" column=\"0\" label=\"零\"/>\n"
        "<item type=\"Normal\" id=\"minus\" parent=\"TEG840\" column=\"-3\" label=\"負\"/>\n"
        "<item type=\"Normal\" id=\"text\" parent=\"TEG840\" column=\"x\" label=\"文字\"/>\n"
        // other elements and comments between items are skipped
        "<!-- 8: 納付額 1月 --><note column=\"8\" label=\"注\"/>\n"));
    EXPECT_EQ(labels,
              (Labels{{5, "基礎年金番号"}, {6, "name"}, {7, "address"}, {224, "作成者名"}}));
    EXPECT_EQ(test::TakeDetail(), "");
}

TEST_F(ColumnLabelsTest, IsEmptyForAFileThatCannotBeReadOrParsed) {
    const std::string item = "<item type=\"Normal\" id=\"a\" column=\"1\" label=\"種類\"/>";
    const std::string utf16("<\0d\0/\0>\0",
                            8);  // cut at its first zero byte, as the loader cuts it
    for (const std::string& bytes :
         {std::string(), std::string("<definition><report>") + item, std::string("no markup"),
          utf16, std::string("<definition/>"),
          // an external entity is not fetched: the parse fails instead
          std::string("<!DOCTYPE d [<!ENTITY e SYSTEM \"/etc/passwd\">]><definition><report>") +
              item + "&e;</report></definition>"}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(ReadText(bytes), Labels());
    }
    EXPECT_EQ(ColumnLabels::Read(dir_.U16Path("missing.xml")), Labels());
    EXPECT_EQ(ColumnLabels::Read(dir_.u16()), Labels());  // a folder
    EXPECT_EQ(test::TakeDetail(), "");
}

TEST_F(ColumnLabelsTest, ManyThreadsReadAtOnce) {
    const std::u16string path =
        test::Widen(std::string(TOVREL_SOURCE_DIR) + "/examples/definitions/TEG800_1.1_vld.xml");
    const Labels expected = ColumnLabels::Read(path);
    ASSERT_EQ(expected.size(), 65u);
    EXPECT_EQ(expected.at(4), "証券番号");
    constexpr int kThreads = 8;
    constexpr int kReadsEach = 10;
    std::vector<int> same(kThreads, 0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kReadsEach; ++i)
                    same[static_cast<size_t>(t)] += ColumnLabels::Read(path) == expected ? 1 : 0;
            });
    }
    EXPECT_EQ(same, std::vector<int>(kThreads, kReadsEach));
}

}  // namespace
}  // namespace tovrel
