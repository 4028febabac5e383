// CSV files of the fixture definitions for runs of the tool.
#pragma once

#include <string>

namespace tovrel::test {

// A valid kind 005 record (224 columns); withName false leaves the name
// empty, an error of its own.
std::string ToolRecord(int n, bool withName = true);
// The record with the cell of a column (1-based) replaced.
std::string ToolRecordWith(int n, int column, const std::string& value);
// count records in code page 932, record withoutName lacking its name.
std::string ToolCsv(int count, int withoutName = 0);
// records records in code page 932 whose perRecord cells from column 8 on
// hold "x": with the bundled definitions, a record gives more errors than
// it has such cells, so 10000 records of 11 give more entries than the
// component lists.
std::string ManyErrorsCsv(int records, int perRecord);

}  // namespace tovrel::test
