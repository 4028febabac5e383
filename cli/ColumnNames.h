// The names of the CSV columns as the validation definition of a form gives
// them: the id of the item that checks the column.
#pragma once

#include <map>
#include <string>

namespace tovrel::cli {

class ColumnNames {
public:
    // 1-based column -> name (UTF-8), read from the validation definition
    // that a run of this kind and version reads from the folder (arguments
    // trimmed as the component trims them). Empty when the kind is unknown
    // or the file cannot be read or parsed; a column that several items
    // name keeps the first.
    static std::map<long, std::string> Read(const std::string& definitions, const std::string& kind,
                                            const std::string& version);
};

}  // namespace tovrel::cli
