// The command line of the tool. Option values are kept exactly as given
// (empty texts and blanks included): the component checks them itself.
//
// Plain values; read on the tool's main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ToolLanguage.h"
#include "app/AppOptions.h"

namespace tovrel::cli {

enum class Command { kCheck, kConvert, kConvertData, kExplain, kHelp, kApp };

struct ToolOptions {
    Command command = Command::kCheck;
    std::string kind;
    std::string formVersion;
    // Whether --kind and --form-version were given (an empty value too);
    // when not, the tool finds them (see ToolRunner).
    bool kindGiven = false;
    bool formVersionGiven = false;
    // The bundled definitions when --definitions is left out.
    std::string definitions;
    std::string software;
    std::string producer;
    std::string output;
    std::string csvFile;  // the file of this run
    // check and convert: every CSVFILE given, in order (csvFile is the
    // first); each is a run of its own (ToolBatch).
    std::vector<std::string> csvFiles;
    // convert with several files: all files' documents go to --output
    // itself; without it each file has a folder of its own under --output,
    // named after the file.
    bool outputShared = false;
    // With several files: the file named in front of each line the run
    // prints for people; empty for one file.
    std::string fileLabel;
    std::string report;  // the HTML report to write; empty for none
    std::string code;    // explain: the code asked for, empty for all; help: the subcommand
    bool json = false;
    bool lines = false;
    bool quiet = false;  // no progress bar, no summary on standard error
    // Of what the tool adds to the messages; Japanese unless --lang en.
    Language language = Language::kJapanese;
    AppOptions app;  // tovrel app

    // The name of the subcommand, for messages.
    const char* CommandName() const;

    // Parses argv. On a usage error or a help or version request (also
    // "help [SUBCOMMAND]"), prints what the user needs and sets exitCode (2,
    // or 0 for help and version); the result is then empty. A usage error is
    // one line on standard error.
    static std::optional<ToolOptions> Parse(int argc, char** argv, int& exitCode);
};

}  // namespace tovrel::cli
