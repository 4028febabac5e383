// Hints for the mistakes clerks make when they save or hand over a file:
// what the tool sees in the file and the definitions beside an error, in
// the run's language. A hint stands beside the error table's message,
// never in its place.
//
// | mistake                          | seen as                                  | hint at |
// |----------------------------------|------------------------------------------|------------------|
// | saved as UTF-8 with a BOM        | the bytes EF BB BF first                 | record 1's kind |
// | saved as UTF-8 without one       | valid UTF-8 bytes above 0x7F             | every error | |
// tab-separated                    | a tab and no comma in the first line     | record 1's kind  |
// | a header row                     | record 1's kind is no number             | record 1's kind |
// | leading zeros dropped            | "5" where the kind is "005"; a number    | the cell | | |
// shorter than its column's exact length   |                  | | the wrong kind passed | record
// 1's kind is another known kind    | record 1's kind  | | an empty file                    |
// HCD6013E for a file of 0 bytes           | the argument     | | a definitions folder without the
// | HCD6022E: the versions of the form there | the argument     | | form or version | are, or the
// forms there are              |                  | | a character not allowed          | HCD6023E:
// the characters, and what to    | the cell         | |                                  | write
// instead                            |                  | | a length or range missed         | the
// definition's numbers for the check   | the cell         |
//
// Used on the tool's main thread only, once the run has ended.
#pragma once

#include <optional>
#include <string>

#include "RunReport.h"
#include "ToolOptions.h"

namespace tovrel::cli {

namespace ErrorHints {

// Sets the hint of every error of the report that one fits. bytes: the
// CSV as the component read it, when it could be read again. The report's
// errors carry their values and the columns are read (RunDetails).
void Add(const ToolOptions& options, const std::optional<std::string>& bytes, RunReport& report);

}  // namespace ErrorHints

}  // namespace tovrel::cli
