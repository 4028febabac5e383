// What the tool adds to a run's outcome once the run has ended: reads the
// records with errors again (their cells and lines), the column names of
// the form, why checking stopped early, and a hint for each error; and
// says in words how far the run got.
//
// Used on the tool's main thread only, when no run of this process is
// under way (the definition and the records are read as a run reads them).
#pragma once

#include <string>

#include "RunReport.h"
#include "ToolLanguage.h"
#include "ToolOptions.h"

namespace tovrel::cli {

namespace RunDetails {

// Fills in the report's records (when the run reported none), csv, columns,
// columnNames, stop, truncated and each error's line, value, column name,
// option and hint. csvText is the text a data conversion handed over
// (unused for a check or a file conversion, whose file is read again).
void Complete(const ToolOptions& options, const std::u16string& csvText, RunReport& report);

// The bytes of the run's CSV as the component read them; nothing when they
// cannot be read (or the component would have refused them whole).
std::optional<std::string> CsvBytes(const ToolOptions& options, const std::u16string& csvText);

// The column names of the form's validation definition (column -> UTF-8
// name), the one place that decides what a column is called: today the
// items' ids; the definition's labels once it has them. columns: as
// DefinitionColumns::Read gives them for the options.
std::map<long, std::string> ColumnNames(const ToolOptions& options,
                                        const DefinitionColumns& columns);

// How far checking got, in a sentence; empty when every record was checked
// and every error listed.
std::string StopText(Language language, const RunReport& report);

// What the tool says of a file that holds no records.
std::string NoRecordsText(Language language);

// "records 3–30" or "record 3" in the language.
std::string RecordRange(Language language, long first, long last);

}  // namespace RunDetails

}  // namespace tovrel::cli
