// The command line of the tool. Option values are kept exactly as given
// (empty texts and blanks included): the component checks them itself.
#pragma once

#include <optional>
#include <string>

namespace tovrel::cli {

enum class Command { kCheck, kConvert, kConvertData };

struct ToolOptions {
    Command command = Command::kCheck;
    std::string kind;
    std::string formVersion;
    std::string definitions;
    std::string software;
    std::string producer;
    std::string output;
    std::string csvFile;
    bool json = false;
    bool lines = false;

    // The name of the subcommand, for messages.
    const char* CommandName() const;

    // Parses argv. On a usage error or a help request, prints what the user
    // needs and sets exitCode (2, or 0 for help); the result is then empty.
    static std::optional<ToolOptions> Parse(int argc, char** argv, int& exitCode);
};

}  // namespace tovrel::cli
