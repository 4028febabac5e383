#include "DroppedFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "AppStart.h"
#include "Desktop.h"
#include "ToolOptions.h"
#include "ToolRunner.h"

namespace tovrel::cli {

namespace {

// What follows a file's name without its extension in its report's name.
constexpr const char* kReportSuffix = "-report.html";

// The subcommands, which a file of the same name in the working folder
// does not hide.
constexpr const char* kSubcommands[] = {"check",   "convert", "convert-data",
                                        "explain", "help",    "app"};

// A UTF-8 name as a path, and back (on Windows a narrow text is read in
// the ANSI code page).
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool IsFile(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(PathOf(name), error);
}

// The file as a full name, so that the opener and the messages do not
// depend on the working folder.
std::string Absolute(const std::string& name) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(PathOf(name), error);
    return error ? name : Utf8Of(full);
}

// Checks one file with its report beside it, and opens the report.
int CheckAndOpen(const std::string& file) {
    const std::string report = DroppedFiles::ReportFor(file);
    std::vector<std::string> arguments{"tovrel", "check", "--report", report, file};
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int status = 0;
    std::optional<ToolOptions> options =
        ToolOptions::Parse(static_cast<int>(arguments.size()), argv.data(), status);
    if (!options)
        return status;
    const bool japanese = options->language == Language::kJapanese;
    status = ToolRunner(std::move(*options)).Run();
    if (!IsFile(report))
        return status;
    std::fprintf(stderr, japanese ? "tovrel: レポート %s\n" : "tovrel: report %s\n",
                 report.c_str());
    if (!Desktop::Open(report))
        std::fprintf(stderr, japanese
                                 ? "tovrel: レポートを開けません。ファイルを直接開いてください\n"
                                 : "tovrel: the report cannot be opened; open the file yourself\n");
    return status;
}

}  // namespace

bool DroppedFiles::Given(int argc, char** argv) {
    if (argc < 2)
        return false;
    for (const char* subcommand : kSubcommands)
        if (std::string(argv[1]) == subcommand)
            return false;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' || !IsFile(argv[i]))
            return false;
    return true;
}

int DroppedFiles::Run(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.push_back(Absolute(argv[i]));
    if (const std::optional<int> status = AppStart::Open(files))
        return *status;
    int worst = 0;
    for (const std::string& file : files)
        worst = std::max(worst, CheckAndOpen(file));
    Desktop::HoldOwnConsole("何かキーを押すと閉じます。");
    return worst;
}

std::string DroppedFiles::ReportFor(const std::string& file) {
    std::filesystem::path report = PathOf(file);
    report.replace_filename(PathOf(Utf8Of(report.stem()) + kReportSuffix));
    return Utf8Of(report);
}

}  // namespace tovrel::cli
