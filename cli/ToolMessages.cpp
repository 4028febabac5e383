/*
 * Turns error reasons into text by walking two constant tables. ReportRefusalText and SystemError
 * start from a code, while Shown starts from finished English text and looks for the row whose
 * English equals it. The English wording is thus also a lookup key, and a text that matches no row
 * comes back from Shown unchanged.
 */
#include "ToolMessages.h"

#include <cerrno>
#include <cstring>

namespace tovrel::cli {

namespace {

struct RefusalText {
    ReportRefusal refusal;
    const char* japanese;
    const char* english;
};
constexpr RefusalText kRefusals[] = {
    {ReportRefusal::kFolder, "フォルダです", "it is a folder"},
    {ReportRefusal::kNotRegularFile, "通常のファイルではありません", "it is not a regular file"},
    {ReportRefusal::kTheCsvFile, "CSV ファイルそのものです", "it is the CSV file"},
    {ReportRefusal::kNotOurReport, "tovrel が書いたレポートではありません",
     "it is not a report written by tovrel"},
    {ReportRefusal::kWriteError, "書き込みに失敗しました", "write error"},
};

struct ErrnoText {
    int errnum;
    const char* japanese;
};
// The errors a file that is opened, written or moved into place meets.
constexpr ErrnoText kErrnoTexts[] = {
    {EACCES, "アクセスが許可されていません"},
    {EPERM, "操作が許可されていません"},
    {ENOENT, "ファイルまたはフォルダがありません"},
    {ENOTDIR, "フォルダではありません"},
    {EISDIR, "フォルダです"},
    {EEXIST, "すでにあります"},
    {ENOSPC, "ディスクに空きがありません"},
#ifdef EDQUOT  // not on Windows
    {EDQUOT, "ディスクの割り当てを超えました"},
#endif
    {EFBIG, "ファイルが大きすぎます"},
    {EROFS, "読み取り専用のファイルシステムです"},
    {EIO, "入出力エラーが発生しました"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {ELOOP, "シンボリックリンクが多すぎます"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "システムで開いているファイルが多すぎます"},
    {EBUSY, "使用中です"},
    {EXDEV, "別のファイルシステムへは移動できません"},
    {ENXIO, "デバイスがありません"},
};

}  // namespace

std::string ToolMessages::ReportRefusalText(Language language, ReportRefusal refusal) {
    for (const RefusalText& t : kRefusals)
        if (t.refusal == refusal)
            return Say(language, t.japanese, t.english);
    return "";
}

std::string ToolMessages::SystemError(Language language, int errnum) {
    // Copied at once, as a later strerror call may overwrite the buffer it returned.
    std::string english = std::strerror(errnum);
    if (language == Language::kEnglish)
        return english;
    for (const ErrnoText& t : kErrnoTexts)
        if (t.errnum == errnum)
            return t.japanese;
    // For an errno with no row, the C library's text is kept in brackets so the cause is not lost.
    return "システムエラー（" + english + "）";
}

std::string ToolMessages::Shown(Language language, const std::string& english) {
    if (language == Language::kEnglish || english.empty())
        return english;
    for (const RefusalText& t : kRefusals)
        if (english == t.english)
            return t.japanese;
    // ErrnoText has no English column: strerror is asked again for each row, so a match needs the
    // same wording from the C library as when the reason was written.
    for (const ErrnoText& t : kErrnoTexts)
        if (english == std::strerror(t.errnum))
            return t.japanese;
    return english;
}

}  // namespace tovrel::cli
