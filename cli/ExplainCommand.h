// tovrel explain: the messages of the error table, for one code or all.
//
// Stateless; any thread.
#pragma once

#include <cstdio>
#include <string>

namespace tovrel::cli {

class ExplainCommand {
public:
    // Prints "CODE message" for the code (case and surrounding blanks do not
    // matter; an entry "rrrrr-ccc-CODE" of the detail error text names its
    // code), or one such line per code of the table when code is empty.
    // Returns the exit status: 0, or 2 with a line on err for a code the
    // table does not hold.
    static int Run(const std::string& code, std::FILE* out, std::FILE* err);
};

}  // namespace tovrel::cli
