// Hints for the mistakes clerks make when they save or hand over a file:
// what the tool sees in the file and the definitions beside an error, in
// the run's language. A hint stands beside the error table's message,
// never in its place. Each mistake, what shows it, and where its hint goes:
//
// - saved as UTF-8 with a BOM: the bytes EF BB BF first; record 1's kind.
// - saved as UTF-8 without one: valid UTF-8 bytes above 0x7F; every error.
// - tab-separated: a tab and no comma in the first line; record 1's kind.
// - a header row: record 1's kind is no number; record 1's kind.
// - leading zeros dropped: "5" where the kind is "005", a number shorter
//   than its column's exact length; the cell.
// - the wrong kind passed: record 1's kind is another known kind; the kind.
// - an empty file: HCD6013E for a file of 0 bytes; the argument.
// - a definitions folder without the form or version: HCD6022E, with the
//   versions of the form there are or the forms there are; the argument.
// - a character not allowed: HCD6023E, the characters and what to write
//   instead (a half-width kana with its sound mark as one); the cell.
// - a length or range missed: the definition's numbers; the cell.
// - a Western year or date where an era one belongs: its era form
//   (EraHint), in place of the length or range; the cell.
// - a record of the wrong width: HCD6029E, its count, the form's and the
//   likely cause; the record.
// - a file of no records: every error of the file.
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
