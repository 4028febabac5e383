// CSV records and validation definitions for the validation tests, built
// the way a run builds them: records through the CSV reader, definitions
// through the DOM cursor.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "csv/CsvRecordSet.h"
#include "validation/CheckList.h"
#include "xml/DomCursor.h"

namespace tovrel::test {

// Parsed records of kind "001"; the CSV text is UTF-8 and reaches the
// reader as code page 932.
std::unique_ptr<CsvRecordSet> Records(const std::string& csv, int columnCount);

// One record of kind "001" with `columns` columns; cells maps 1-based
// columns (2 and up) to UTF-8 values written unquoted.
std::string Line(int columns, const std::map<int, std::string>& cells);

// A parsed definition snippet with the cursor on its first item element.
class Definition {
public:
    // items: the text inside <report>...</report> (UTF-8).
    explicit Definition(const std::string& items);
    ~Definition();
    Definition(const Definition&) = delete;
    Definition& operator=(const Definition&) = delete;

    bool parsed() const { return parsed_; }
    DomCursor& cursor() { return dom_; }

private:
    DomCursor dom_{tovrel::test::TestErrors()};
    bool parsed_ = false;
};

// A validator read from one item element: <item ...>valid</item>.
struct BuiltValidator {
    std::unique_ptr<CheckList> validator;
    bool initialized = false;
    std::u16string cursorNode;  // where the cursor stands afterwards
};
BuiltValidator BuildValidator(const std::string& valids, int32_t nodeColumn,
                              const CsvRecordSet* report);

// 1-based collector entry text "row-column-code" of every recorded error,
// sorted (the detail error text), without emptying the collector.
std::string Errors();

}  // namespace tovrel::test
