// The signals that end the tool: each cancels the run, which then cleans up
// after itself, however early it comes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "ToolCsv.h"
#include "ToolProcess.h"
#include "ToolRunner.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

const std::string kDefs = TOVREL_TEST_DATA "/defs";

// A closed terminal or a quit key: the conversion is cancelled, its files
// and the report's temporary file are removed.
TEST(CancelSignalsTest, HangupAndQuitCancelTheRunLikeTerminate) {
    for (const int signal : {SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const fs::path out = dir.path() / "out";
        fs::create_directory(out);
        ToolProcess tool({"convert", "--kind", "005", "--form-version", "1.0", "--definitions",
                          kDefs, "--software", "soft", "--output", out.string(), "--report",
                          dir.Path("r.html"), dir.Write("many.csv", ToolCsv(5000)).string()});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (fs::is_empty(out) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tool.Signal(signal);
        const ToolOutput r = tool.Wait();
        EXPECT_EQ(r.exitCode, 128 + signal);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, ::testing::EndsWith("convert: 取り消しました\n"));
        EXPECT_TRUE(fs::is_empty(out));
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
            EXPECT_NE(e.path().filename().string().rfind("r.html.", 0), 0u) << e.path();
    }
}

// A request between taking the signals and starting the run must not be
// lost when the run starts.
TEST(CancelSignalsTest, ARequestBeforeTheRunStartsCancelsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    cli::ToolOptions options;
    options.command = cli::Command::kConvertData;
    options.kind = "005";
    options.formVersion = "1.0";
    options.definitions = kDefs;
    options.software = "soft";
    options.csvFile = dir.Write("many.csv", ToolCsv(2000)).string();
    EXPECT_EXIT(
        {
            cli::ToolRunner runner(options, [] {
                ::kill(::getpid(), SIGTERM);
                // Time for the signal thread to pass the request on.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            });
            std::exit(runner.Run());
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
}  // namespace tovrel::test
