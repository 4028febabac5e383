// What the validation definition of a form says about the CSV columns, for
// the error report: each column's name (the id of the item that checks it),
// and which columns a check looks at together (a date in three columns, a
// period's start and end), so that the grid can show an error's partners.
#pragma once

#include <map>
#include <set>
#include <string>

namespace tovrel {
class ReportNode;
}

namespace tovrel::cli {

class DefinitionColumns {
public:
    // Loads the validation definition that a run of this kind and version
    // loads from the folder (the arguments trimmed as the component trims
    // them), with the component's own loader, and asks its tree. Knows
    // nothing when the kind is unknown or the file does not load. Call it
    // when no run of this process is under way: the loader records its
    // failures where a run's errors go, and this clears them.
    static DefinitionColumns Read(const std::string& definitions, const std::string& kind,
                                  const std::string& version);

    // 1-based column -> name (UTF-8); a column that several items name
    // keeps the first.
    const std::map<long, std::string>& Names() const { return names_; }
    // The column and every column that some check of the definition looks at
    // or reports at together with it.
    std::set<long> Partners(long column) const;

private:
    void ReadItems(const ReportNode& report);
    void AddCheck(const std::set<long>& columns);

    std::map<long, std::string> names_;
    std::map<long, std::set<long>> partners_;
};

}  // namespace tovrel::cli
