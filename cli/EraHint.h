// The hint for a Western year or date typed where the definition wants an
// era year or an era date (an era code column, a year-of-era column, or
// the month and day of an era date): the era form, as the columns want
// it, so that nobody shortens 2025 to 25 (令和25年).
//
// Pure functions; any thread.
#pragma once

#include <string>

#include "DefinitionColumns.h"
#include "ToolLanguage.h"

namespace tovrel::cli {

class CsvRecords;

namespace EraHint {

// The hint for the value of the column, one of the era check's; empty when
// the value is no Western year or date. records and row, when given, let a
// year alone take the month and day of its record's era date.
std::string Of(Language language, const EraColumns& era, const std::string& value,
               const CsvRecords* records, long row);

}  // namespace EraHint

}  // namespace tovrel::cli
