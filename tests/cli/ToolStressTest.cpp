// Many short tool processes at once, as a build script or a host runs
// them: every run ends with its own exit status and nothing on standard
// error. Under the sanitizer builds a report of any of them (a race at the
// end of a worker thread and of the process was once seen there) fails it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToolProcess.h"

namespace tovrel::test {
namespace {

const std::string kDefs = TOVREL_SOURCE_DIR "/examples/definitions";
const std::string kCsv = TOVREL_SOURCE_DIR "/examples/csv/";

struct ToolRun {
    std::vector<std::string> args;
    int exitCode;
};

std::vector<ToolRun> Runs() {
    const auto args = [](const std::string& command, const std::string& kind,
                         const std::string& version, const std::string& file,
                         std::vector<std::string> extra) {
        std::vector<std::string> a = {command, "--kind",        kind,  "--form-version",
                                      version, "--definitions", kDefs, "--quiet"};
        if (command != "check") {
            a.push_back("--software");
            a.push_back("stress");
        }
        a.insert(a.end(), extra.begin(), extra.end());
        a.push_back(kCsv + file);
        return a;
    };
    return {
        {args("convert-data", "004", "1.0", "kind004.csv", {"--lines"}), 0},
        {args("check", "006", "1.0", "kind006.csv", {}), 0},
        {args("check", "006", "1.0", "kind006-mistakes.csv", {}), 1},
        {args("convert-data", "005", "1.0", "kind005.csv", {}), 0},
        {args("check", "001", "1.1", "kind001-mistakes.csv", {}), 1},
    };
}

int RunCount() {
    const char* text = std::getenv("TOVREL_STRESS_RUNS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 160;
}

TEST(ToolStressTest, ManyShortRunsAtOnceEndCleanly) {
    const std::vector<ToolRun> runs = Runs();
    const int total = RunCount();
    constexpr int kAtOnce = 8;
    int next = 0;
    int failures = 0;
    while (next < total && failures < 3) {
        std::vector<std::future<std::pair<int, ToolOutput>>> batch;
        for (int i = 0; i < kAtOnce && next < total; ++i, ++next) {
            const int which = next % static_cast<int>(runs.size());
            batch.push_back(std::async(std::launch::async, [&runs, which] {
                return std::make_pair(which, ToolProcess::Run(runs[which].args));
            }));
        }
        for (auto& f : batch) {
            const auto [which, r] = f.get();
            const bool ok = r.exitCode == runs[which].exitCode && r.err.empty();
            if (!ok) {
                ++failures;
                ADD_FAILURE() << ::testing::PrintToString(runs[which].args) << "\nexit "
                              << r.exitCode << "\n"
                              << r.err.substr(0, 4000);
            }
        }
    }
}

}  // namespace
}  // namespace tovrel::test
