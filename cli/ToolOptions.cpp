#include "ToolOptions.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace tovrel::cli {

namespace {

constexpr int kUsageExit = 2;

CLI::App* AddCommonOptions(CLI::App& app, const char* name, const char* description,
                           ToolOptions& options) {
    CLI::App* sub = app.add_subcommand(name, description);
    sub->add_option("--kind", options.kind, "certificate kind code (001 to 006)")->required();
    sub->add_option("--form-version", options.formVersion, "form version, e.g. 1.0")->required();
    sub->add_option("--definitions", options.definitions, "folder of the definition files")
        ->required();
    return sub;
}

void AddConversionOptions(CLI::App& sub, ToolOptions& options) {
    sub.add_option("--software", options.software, "name of the producing software")->required();
    sub.add_option("--producer", options.producer, "name of the producer");
}

// The arguments for the parser, last first. "--name=" with nothing after the
// sign would make the parser take the next argument as the value; it is
// handed over as "--name" and an empty value instead, so that an empty text
// stays an empty text.
std::vector<std::string> ParserArguments(int argc, char** argv) {
    std::vector<std::string> args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            optionsEnded = true;
        if (!optionsEnded && arg.size() > 3 && arg.starts_with("--") && arg.back() == '=' &&
            arg.find('=') == arg.size() - 1) {
            args.push_back(arg.substr(0, arg.size() - 1));
            args.emplace_back();
        } else {
            args.push_back(arg);
        }
    }
    return {args.rbegin(), args.rend()};
}

}  // namespace

const char* ToolOptions::CommandName() const {
    switch (command) {
        case Command::kCheck:
            return "check";
        case Command::kConvert:
            return "convert";
        case Command::kConvertData:
            return "convert-data";
    }
    return "";
}

std::optional<ToolOptions> ToolOptions::Parse(int argc, char** argv, int& exitCode) {
    ToolOptions options;
    CLI::App app{
        "Checks CSV files of electronic tax-deduction certificates and converts them "
        "into Kalvo XML documents.",
        "tovrel"};
    app.require_subcommand(1);

    CLI::App* check = AddCommonOptions(app, "check", "validate a CSV file", options);
    check->add_flag("--json", options.json, "print one JSON object");
    check->add_option("CSVFILE", options.csvFile, "the CSV file")->required();

    CLI::App* convert = AddCommonOptions(
        app, "convert", "validate a CSV file and write its XML documents", options);
    AddConversionOptions(*convert, options);
    convert->add_option("--output", options.output,
                        "folder for the XML files and the result list (documents stay in "
                        "memory without it)");
    convert->add_flag("--json", options.json, "print one JSON object");
    convert->add_option("CSVFILE", options.csvFile, "the CSV file")->required();

    CLI::App* data = AddCommonOptions(
        app, "convert-data", "hand CSV text (Shift_JIS) to the component in memory", options);
    AddConversionOptions(*data, options);
    data->add_flag("--lines", options.lines, "pass an array of lines instead of one text");
    data->add_flag("--json", options.json, "print one JSON object");
    data->add_option("CSVFILE", options.csvFile, "the CSV file, - for standard input")->required();

    try {
        std::vector<std::string> args = ParserArguments(argc, argv);
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        exitCode = app.exit(e);
        return std::nullopt;
    } catch (const CLI::CallForAllHelp& e) {
        exitCode = app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        exitCode = kUsageExit;
        return std::nullopt;
    }
    if (convert->parsed())
        options.command = Command::kConvert;
    else if (data->parsed())
        options.command = Command::kConvertData;
    else
        options.command = Command::kCheck;
    return options;
}

}  // namespace tovrel::cli
