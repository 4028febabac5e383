// Text for an HTML page: every value that comes from a CSV file, a
// definition or the command line goes through Escape, so that it shows as
// text (a cell holding "<script>" shows those characters).
//
// Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrel::cli {

class HtmlText {
public:
    // The text with & < > " ' replaced by character references; fit for
    // element content and for quoted attribute values.
    static std::string Escape(std::string_view text);
    static void Append(std::string& out, std::string_view text);
};

}  // namespace tovrel::cli
