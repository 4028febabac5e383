// The texts of the debug log's vocabulary (UTF-8; written in code page 932).
#pragma once

namespace tovrel::logmsg {

// CreationDay and NewDocumentId log this just before they throw RunFailure. DebugLog sees bytes of
// 0x80 and above and converts the text from UTF-8 to code page 932, so new wording needs
// characters that page can hold.
inline constexpr const char* kUnexpected = "想定しないエラーが発生しました。";
inline constexpr const char* kUnexpectedShort = "想定しないエラーが発生";
inline constexpr const char* kNewFailed = "クラスの生成(new)に失敗しました。";
inline constexpr const char* kInvalidPointer = "無効なポインタが渡されました。";
inline constexpr const char* kThreadFailed = "スレッドの起動に失敗しました。";
inline constexpr const char* kAllocFailed = "メモリ確保に失敗しました。";
inline constexpr const char* kPropertyOpen = "プロパティファイルオープンエラーが発生しました。";
inline constexpr const char* kPropertySize = "プロパティファイルサイズエラーが発生しました。";
inline constexpr const char* kPropertyRead = "プロパティファイルリードエラーが発生しました。";
inline constexpr const char* kTooFewColumns = "定義体 検査カラム不足";
inline constexpr const char* kWrongColumnCount = "定義体 検査カラム数不正";
inline constexpr const char* kBadConditions = "想定しないconditions属性値";
inline constexpr const char* kNumberFailed = "数値化に失敗、または想定しないエラーが発生しました。";
// The limit is spelled out in the text, so it has to change together with the record limit behind
// HCD6019E.
inline constexpr const char* kTooManyRecords = "作成可能なデータ件数「10000件」を超えました。";
inline constexpr const char* kKindEmpty = "電子的控除証明書等種類が設定されていません。";
// Pairs with HCD6025E, as the text above does with HCD6024E.
inline constexpr const char* kKindDiffers =
    "電子的控除証明書等種類が指定した電子的控除証明書等の種類と一致していません。";
inline constexpr const char* kColumnCount = "読み込んだCSVファイルの項目数が正しくありません。";

}  // namespace tovrel::logmsg
