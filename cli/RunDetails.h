// What the tool adds to a run's outcome once the run has ended: the
// records with errors (their cells), the column names of the form, why
// checking stopped early, and a hint for each error; and says in words how
// far the run got. All of it comes from the run's result and the library's
// description of the form.
//
// Used on the tool's main thread only.
#pragma once

#include <string>

#include <tovrel/tovrel.h>

#include "RunReport.h"
#include "ToolLanguage.h"
#include "ToolOptions.h"

namespace tovrel::cli {

namespace RunDetails {

// Fills in the report's errors (with their lines and values), records,
// checked, truncated, csv, columns, columnNames, stop and each error's
// column name, option and hint from the run's result. data: the bytes a
// data conversion handed over (unused for a check or a file conversion).
// Of the run's files only the CSV's bytes are read again, and only for the
// hints of a run with errors.
void Complete(const ToolOptions& options, const Result& result, const std::string& data,
              RunReport& report);

// The bytes of the run's CSV as the component read them; nothing when they
// cannot be read (or the component would have refused them whole).
std::optional<std::string> CsvBytes(const ToolOptions& options, const std::u16string& csvText);

// The column names of the form's validation definition (column -> UTF-8
// name), as the library names the columns of errors: the definition's
// labels, else the items' ids. columns: as DefinitionColumns::Read gives
// them for the options.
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
