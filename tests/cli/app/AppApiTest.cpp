/*
 * Drives the app's API by direct calls with JSON requests and checks the status and body of each
 * reply. SetUp gives a test its own copy of a sample with mistakes, so that saving never touches
 * the examples. A SessionStore is given the journal folder, and AppApi works on that store and the
 * fixture's engine. A second store on the same folder plays a later launch, where only what
 * reached the disk is left.
 */
#include "app/AppApi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tovrel::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kSamples = fs::path(TOVREL_SOURCE_DIR) / "examples/csv";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AppApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tovrel-app-api-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "journal");
        csv_ = folder_ / "kind005-mistakes.csv";
        fs::copy_file(kSamples / "kind005-mistakes.csv", csv_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Opens the sample and fixes record 1's empty name.
    std::string OpenAndEdit(AppApi& api) {
        const ApiReply opened = api.OpenPath({{"path", csv_.string()}});
        // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and this
        // method returns a string.
        EXPECT_EQ(opened.status, 200) << opened.body.dump();
        std::string id = opened.body["id"];
        // Records count from 0 and columns from 1, so this is the sixth cell of the first record.
        const ApiReply edited =
            api.Act(id, "edit", {{"record", 0}, {"column", 6}, {"value", "小林　一郎"}});
        EXPECT_EQ(edited.status, 200) << edited.body.dump();
        return id;
    }

    fs::path folder_;
    fs::path csv_;
    AppEngine engine_{fs::path(TOVREL_SOURCE_DIR) / "examples/definitions"};
};

TEST_F(AppApiTest, ASaveThatFailsKeepsTheEditsAndTheOriginal) {
    SessionStore sessions(engine_, folder_ / "journal");
    AppApi api(engine_, sessions, folder_);
    const std::string id = OpenAndEdit(api);
    const std::string original = Read(csv_);
    struct Case {
        json request;
        int status;
        const char* problem;
    };
    // A braced list of key and value pairs becomes a JSON object, hence the nested braces. The
    // cases share one session, so a refused save that dropped the edits or wrote to the file would
    // show in the checks after the loop.
    const Case cases[] = {
        {{{"path", (folder_ / "no such folder" / "x.csv").string()}}, 500, "write-failed"},
        {{{"path", csv_.string()}}, 409, "confirm-replace"},
        {{{"path", "a\u0001b.csv"}}, 400, "bad-path"},
        {{{"path", folder_.string()}}, 409, "exists"},
    };
    for (const Case& c : cases) {
        const ApiReply saved = api.Act(id, "save", c.request);
        EXPECT_EQ(saved.status, c.status) << c.request.dump();
        EXPECT_EQ(saved.body.value("problem", ""), c.problem) << c.request.dump();
    }
    EXPECT_EQ(Read(csv_), original);
    EXPECT_TRUE(api.Show(id, false).body["edited"]);
    EXPECT_EQ(api.Show(id, false).body["journal"]["kept"], true);
    // Confirmed: the original is replaced, and the session is of the saved file.
    const ApiReply replaced = api.Act(id, "save", {{"path", csv_.string()}, {"replace", true}});
    ASSERT_EQ(replaced.status, 200) << replaced.body.dump();
    EXPECT_NE(Read(csv_), original);
    EXPECT_FALSE(replaced.body["edited"]);
}

TEST_F(AppApiTest, ConvertsOnlyASavedCleanFileAndRefusesEditsWhileAJournalIsOffered) {
    {
        SessionStore sessions(engine_, folder_ / "journal");
        AppApi api(engine_, sessions, folder_);
        const std::string id = OpenAndEdit(api);
        EXPECT_EQ(api.Act(id, "convert", {{"software", "t"}}).body["problem"], "save-first");
    }
    // A later launch: the journal's edit is offered; edits wait for the answer.
    SessionStore sessions(engine_, folder_ / "journal");
    AppApi api(engine_, sessions, folder_);
    // Nothing was saved above, so the file still has the bytes the journal was made for, and its
    // one edit is offered.
    const ApiReply opened = api.OpenPath({{"path", csv_.string()}});
    const std::string id = opened.body["id"];
    EXPECT_EQ(opened.body["journal"]["pending"], 1);
    EXPECT_EQ(api.Act(id, "delete", {{"record", 0}}).body["problem"], "journal-pending");
    EXPECT_EQ(api.Act(id, "journal", {{"restore", true}}).body["restored"], 1);
    // The restored edit counts as unsaved, so converting is refused for the same reason as in the
    // first launch.
    EXPECT_EQ(api.Act(id, "convert", {{"software", "t"}}).body["problem"], "save-first");
    // The sample saved with its errors: still not clean.
    ASSERT_EQ(api.Act(id, "save", {}).status, 200);
    EXPECT_EQ(api.Act(id, "convert", {{"software", "t"}}).body["problem"], "not-clean");
    EXPECT_TRUE(fs::exists(folder_ / "kind005-mistakes-fixed.csv"));
}

}  // namespace
}  // namespace tovrel::cli
