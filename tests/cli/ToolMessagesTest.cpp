// The tool's texts of what went wrong around a run, in its language.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "ToolMessages.h"

namespace tovrel::test {
namespace {

using cli::Language;
using cli::ToolMessages::Shown;
using cli::ToolMessages::SystemError;

TEST(ToolMessagesTest, SystemErrorsAndReportReasonsAreInTheToolsLanguage) {
    EXPECT_EQ(SystemError(Language::kJapanese, ENOSPC), "ディスクに空きがありません");
    EXPECT_EQ(SystemError(Language::kEnglish, ENOSPC), std::strerror(ENOSPC));
    // An error the tool has no text of keeps the library's beside its own words.
    EXPECT_EQ(SystemError(Language::kJapanese, EPROTO),
              std::string("システムエラー（") + std::strerror(EPROTO) + "）");
    // What the report file's code writes in English today.
    EXPECT_EQ(Shown(Language::kJapanese, std::strerror(EACCES)), "アクセスが許可されていません");
    EXPECT_EQ(Shown(Language::kJapanese, "it is the CSV file"), "CSV ファイルそのものです");
    EXPECT_EQ(Shown(Language::kEnglish, "it is the CSV file"), "it is the CSV file");
    EXPECT_EQ(Shown(Language::kJapanese, "ディスクに空きがありません"),
              "ディスクに空きがありません");
}

}  // namespace
}  // namespace tovrel::test
