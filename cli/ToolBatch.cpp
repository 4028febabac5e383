#include "ToolBatch.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "CancelSignals.h"
#include "TerminalText.h"
#include "ToolRunner.h"

namespace tovrel::cli {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitDataErrors = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSetUp = 3;
constexpr int kFirstSignalExit = 128;

// How bad a file's exit status is: the higher, the worse.
int Rank(int exitCode) {
    if (exitCode >= kFirstSignalExit)
        return 4;
    switch (exitCode) {
        case kExitSuccess:
            return 0;
        case kExitDataErrors:
            return 1;
        case kExitUsage:
            return 2;
        default:
            return 3;
    }
}

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// The folder of a file's documents under --output when the files do not
// share it: out/april for april.csv.
std::string FolderOf(const std::string& output, const std::string& csv) {
    return Utf8Of(PathOf(output) / PathOf(csv).stem());
}

// What is wrong with the command line as a batch; empty when nothing.
std::string BatchProblem(const ToolOptions& options) {
    const bool ja = options.language == Language::kJapanese;
    if (!options.report.empty())
        return ja ? "--report は CSV ファイル 1 つにだけ使えます（ファイルごとに実行してください）"
                  : "--report takes one CSV file (run the files one by one)";
    if (options.command != Command::kConvert || options.output.empty() || options.outputShared)
        return "";
    std::set<std::string> folders;
    for (const std::string& csv : options.csvFiles) {
        const std::string folder = FolderOf(options.output, csv);
        if (!folders.insert(folder).second)
            return ja ? "2 つのファイルが同じフォルダ " + folder +
                            " になります。ファイル名を変えるか --output-shared を指定してください"
                      : "two files would share the folder " + folder +
                            "; rename one or give --output-shared";
    }
    return "";
}

// The counts of the files by how they ended, for the last line.
std::string BatchSummary(const ToolOptions& options, const std::vector<int>& exits, size_t notRun) {
    const bool ja = options.language == Language::kJapanese;
    std::map<int, size_t> byRank;
    for (const int exit : exits)
        ++byRank[Rank(exit)];
    static constexpr const char* kJapanese[] = {"エラーなし", "エラーあり", "使い方の誤り",
                                                "実行できず", "取り消し"};
    static constexpr const char* kEnglish[] = {"without errors", "with errors", "usage error",
                                               "not run for their set-up", "cancelled"};
    std::string text = std::string(options.CommandName()) + ": " +
                       std::to_string(exits.size() + notRun) + (ja ? " ファイル（" : " files (");
    bool first = true;
    const auto add = [&](const std::string& part) {
        text += (first ? "" : (ja ? "、" : ", ")) + part;
        first = false;
    };
    for (const auto& [rank, count] : byRank)
        add(ja ? std::string(kJapanese[rank]) + " " + std::to_string(count)
               : std::to_string(count) + " " + kEnglish[rank]);
    if (notRun > 0)
        add(ja ? "取り消しのため未実行 " + std::to_string(notRun)
               : std::to_string(notRun) + " not run after the cancel");
    return text + (ja ? "）" : ")");
}

// The folder of a file that --output-per-file names, made when missing
// (true when made); a folder that cannot be made is left to the
// component's own error.
bool MakeFolder(const std::string& folder) {
    std::error_code ignored;
    return std::filesystem::create_directory(PathOf(folder), ignored);
}

// In a shared folder, the files of this run that an earlier file's run
// wrote too: those documents were replaced.
std::vector<std::string> Replaced(const std::vector<std::string>& written,
                                  std::map<std::string, std::string>& writers,
                                  const std::string& csv) {
    std::vector<std::string> replaced;
    for (const std::string& file : written) {
        const auto [at, added] = writers.emplace(file, csv);
        if (!added && at->second != csv)
            replaced.push_back(file + " (" + at->second + ")");
        at->second = csv;
    }
    return replaced;
}

void SayReplaced(const ToolOptions& options, const std::string& csv,
                 const std::vector<std::string>& replaced) {
    for (const std::string& file : replaced) {
        std::string line = csv + ": ";
        line += Say(options.language, "同じ名前の文書を前のファイルの文書の上に書きました: ",
                    "a document of the same name replaced an earlier file's: ");
        line += file;
        std::fprintf(stderr, "tovrel: %s\n", TerminalText::Shown(line).c_str());
    }
}

// A folder made for a run that wrote nothing goes again: a failed
// conversion leaves the output as it was. Only an empty one is removed.
void RemoveIfEmpty(const std::string& folder) {
    std::error_code ignored;
    if (std::filesystem::is_empty(PathOf(folder), ignored))
        std::filesystem::remove(PathOf(folder), ignored);
}

}  // namespace

int ToolBatch::Worse(int a, int b) {
    return Rank(b) > Rank(a) ? b : a;
}

int ToolBatch::Run(ToolOptions options) {
    if (options.csvFiles.size() <= 1)
        return ToolRunner(std::move(options)).Run();
    if (const std::string problem = BatchProblem(options); !problem.empty()) {
        std::fprintf(stderr, "tovrel %s: %s\n", options.CommandName(),
                     TerminalText::Shown(problem).c_str());
        return kExitUsage;
    }
    const CancelSource cancel;
    const CancelSignals signals([&cancel](int /*signal*/) { cancel.RequestCancel(); });
    const SharedCancel shared{cancel, signals};
    if (options.json)
        std::fputs("[", stdout);
    std::vector<int> exits;
    int worst = kExitSuccess;
    std::map<std::string, std::string> writers;  // file written -> the CSV file whose run wrote it
    for (const std::string& csv : options.csvFiles) {
        if (Rank(worst) == Rank(kFirstSignalExit))
            break;  // a cancel ends the batch
        ToolOptions one = options;
        one.csvFile = csv;
        one.csvFiles = {csv};
        one.fileLabel = csv;
        bool made = false;
        if (options.command == Command::kConvert && !options.output.empty() &&
            !options.outputShared) {
            one.output = FolderOf(options.output, csv);
            made = MakeFolder(one.output);
        }
        const std::string folder = one.output;
        if (options.json && !exits.empty())
            std::fputs(",", stdout);
        std::fflush(stdout);
        ToolRunner runner(std::move(one), {}, &shared);
        int exit = runner.Run();
        if (options.outputShared) {
            const std::vector<std::string> replaced = Replaced(runner.WrittenFiles(), writers, csv);
            SayReplaced(options, csv, replaced);
            if (!replaced.empty())
                exit = Worse(exit, kExitSetUp);
        }
        exits.push_back(exit);
        worst = Worse(worst, exit);
        if (made && exit != kExitSuccess)
            RemoveIfEmpty(folder);
    }
    if (options.json) {
        std::fputs("]\n", stdout);
        std::fflush(stdout);
    }
    if (!options.quiet)
        std::fprintf(stderr, "%s\n",
                     TerminalText::Shown(
                         BatchSummary(options, exits, options.csvFiles.size() - exits.size()))
                         .c_str());
    return worst;
}

}  // namespace tovrel::cli
