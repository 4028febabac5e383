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
        // A kana and its sound mark are one character and one replacement.
        {"ｶﾞ", "「ｶﾞ」→「ガ」", "<mark>ｶﾞ</mark>"},
        {"ﾔﾏﾀﾞ ﾀﾛｳ",
         "「ﾔ」→「ヤ」、「ﾏ」→「マ」、「ﾀﾞ」→「ダ」、「ﾀ」→「タ」、「ﾛ」→「ロ」、「ｳ」→「ウ」",
         "<mark>ﾔ</mark><mark>ﾏ</mark><mark>ﾀﾞ</mark> <mark>ﾀ</mark><mark>ﾛ</mark><mark>ｳ</mark>"},
        {"ﾊﾟﾋﾞﾌﾍﾟﾎﾞ", "「ﾊﾟ」→「パ」、「ﾋﾞ」→「ビ」、「ﾌ」→「フ」、「ﾍﾟ」→「ペ」、「ﾎﾞ」→「ボ」",
         "<mark>ﾊﾟ</mark><mark>ﾋﾞ</mark><mark>ﾌ</mark><mark>ﾍﾟ</mark><mark>ﾎﾞ</mark>"},
        {"ｳﾞｧｲｵﾘﾝ",
         "「ｳﾞ」→「ヴ」、「ｧ」→「ァ」、「ｲ」→「イ」、「ｵ」→「オ」、「ﾘ」→「リ」、「ﾝ」→「ン」",
         "<mark>ｳﾞ</mark><mark>ｧ</mark><mark>ｲ</mark><mark>ｵ</mark><mark>ﾘ</mark><mark>ﾝ</mark>"},
        {"ｻﾞｼﾞｽﾞｾﾞｿﾞﾂﾞﾃﾞﾄﾞ",
         "「ｻﾞ」→「ザ」、「ｼﾞ」→「ジ」、「ｽﾞ」→「ズ」、「ｾﾞ」→「ゼ」、「ｿﾞ」→「ゾ」、「ﾂﾞ」→「ヅ」"
         "、「ﾃﾞ」→「デ」、「ﾄﾞ」→「ド」",
         "<mark>ｻﾞ</mark><mark>ｼﾞ</mark><mark>ｽﾞ</mark><mark>ｾﾞ</mark><mark>ｿﾞ</mark><mark>ﾂﾞ</"
         "mark><mark>ﾃﾞ</mark><mark>ﾄﾞ</mark>"},
        // A mark that voices nothing stays a character of its own.
        {"ﾅﾞﾟ", "「ﾅ」→「ナ」、「ﾞ」→「゛」、「ﾟ」→「゜」",
         "<mark>ﾅ</mark><mark>ﾞ</mark><mark>ﾟ</mark>"},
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
