// tovrel explain: the messages of the error table, for one code or all;
// for an entry of the detail error text with --kind, also where it is (the
// record, the column and the column's name in the definitions) and what
// to do.
//
// Runs on the tool's main thread, with no run under way (the definition is
// read as a run reads it).
#pragma once

#include <cstdio>
#include <string>

#include "ToolOptions.h"

namespace tovrel::cli {

class ExplainCommand {
public:
    // Prints "CODE message" for options.code (case and surrounding blanks do
    // not matter; an entry "rrrrr-ccc-CODE" of the detail error text names
    // its code), or one such line per code of the table when it is empty.
    // With --kind given, an entry gets a second line: where it is and what
    // to do. Returns the exit status: 0, or 2 with a line on err for a code
    // the table does not hold.
    static int Run(const ToolOptions& options, std::FILE* out, std::FILE* err);
};

}  // namespace tovrel::cli
