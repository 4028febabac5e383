// The characters of a value that the filing service refuses, as the tool
// names and marks them, with the usual replacement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RefusedCharacters.h"

namespace tovrel::test {
namespace {

TEST(RefusedCharactersTest, RefusedCharactersAreNamedWithTheirReplacement) {
    struct Case {
        const char* value;
        const char* described;  // empty: none refused
        const char* marked;
    };
    const std::vector<Case> cases = {
        {"山田　太郎", "", "山田　太郎"},
        {"ﾄｳｷｮｳ", "「ﾄ」→「ト」、「ｳ」→「ウ」、「ｷ」→「キ」、「ｮ」→「ョ」",
         "<mark>ﾄ</mark><mark>ｳ</mark><mark>ｷ</mark><mark>ｮ</mark><mark>ｳ</mark>"},
        {"ｶﾞ", "「ｶ」→「カ」、「ﾞ」→「゛」", "<mark>ｶ</mark><mark>ﾞ</mark>"},
        {"№1 ℡", "「№」→「No.」、「℡」→「TEL」", "<mark>№</mark>1 <mark>℡</mark>"},
        {"a\x01<b>", "「U+0001」（削除）", "a<mark>U+0001</mark>&lt;b&gt;"},
        {"𠮷野", "「𠮷」", "<mark>𠮷</mark>野"},  // beyond the 16-bit units the service takes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::vector<cli::RefusedCharacter> refused = cli::RefusedCharacters::Of(c.value);
        EXPECT_EQ(cli::RefusedCharacters::Describe(cli::Language::kJapanese, refused), c.described);
        EXPECT_EQ(cli::RefusedCharacters::MarkedHtml(c.value), c.marked);
    }
    EXPECT_EQ(cli::RefusedCharacters::Describe(cli::Language::kEnglish,
                                               cli::RefusedCharacters::Of("ｱ\x02")),
              "\"ｱ\" -> \"ア\", \"U+0002\" (remove it)");
}

}  // namespace
}  // namespace tovrel::test
