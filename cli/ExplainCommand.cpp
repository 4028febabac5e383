#include "ExplainCommand.h"

#include <cctype>

#include <tovrel/platform/Utf8.h>
#include "common/ErrorTable.h"

namespace tovrel::cli {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUnknownCode = 2;

void PrintRow(int32_t number, std::FILE* out) {
    const std::string line = Utf8::FromUtf16(ErrorTable::CodeOf(number)) + " " +
                             Utf8::FromUtf16(ErrorTable::MessageOf(number)) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
}

// "hcd6034e", " HCD6034E " and "00002-006-HCD6034E" all name HCD6034E.
std::string CodeOf(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    std::string code = text.substr(first, last - first + 1);
    const size_t dash = code.rfind('-');
    if (dash != std::string::npos)
        code.erase(0, dash + 1);
    for (char& c : code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

}  // namespace

int ExplainCommand::Run(const std::string& code, std::FILE* out, std::FILE* err) {
    if (code.empty()) {
        for (int32_t number = 1; number < ErrorTable::kRowCount; ++number)
            PrintRow(number, out);
        return kExitSuccess;
    }
    const int32_t number = ErrorTable::MessageNoOf(Utf8::ToUtf16(CodeOf(code)));
    if (number == kNoError) {
        std::fprintf(err,
                     "tovrel explain: \"%s\" is not an error code of the table (tovrel explain "
                     "lists every code)\n",
                     code.c_str());
        return kExitUnknownCode;
    }
    PrintRow(number, out);
    return kExitSuccess;
}

}  // namespace tovrel::cli
