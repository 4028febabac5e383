/*
 * Hands documents to a prover that works on its own threads, and compares the ones it reports as
 * proved with the ones known to be broken. Documents go in by address and come back by address, so
 * the vector that holds them must not change while a prover knows them. The calls run Start, Add,
 * then Finish, which gives the proved set, or Stop, which drops it.
 */
#include "pipeline/WellFormedAhead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tovrel {
namespace {

// Full batches of documents, some of them broken in different ways.
constexpr size_t kDocuments = 40 * WellFormedAhead::kBatch;

// Three are broken: mismatched tags at 0, a second root at 333 and a repeated attribute at the
// last index. IsBroken has to name the same three.
std::vector<std::string> Documents() {
    std::vector<std::string> docs;
    for (size_t i = 0; i < kDocuments; ++i)
        docs.push_back("<R a=\"1\"><B>" + std::to_string(i) + "&amp;</B></R>");
    docs[0] = "<R><B></R>";
    docs[333] += "<second-root/>";
    docs[kDocuments - 1] = "<R a=\"1\" a=\"2\"/>";
    return docs;
}

bool IsBroken(size_t i) {
    return i == 0 || i == 333 || i == kDocuments - 1;
}

TEST(WellFormedAheadTest, ProvesOnlyWellFormedDocumentsOfTheBatchesRead) {
    const std::vector<std::string> docs = Documents();
    for (size_t threads : {size_t{1}, WellFormedAhead::kMaxThreads}) {
        WellFormedAhead ahead;
        ASSERT_TRUE(ahead.Start(threads));
        for (const std::string& doc : docs)
            ahead.Add(&doc);
        // Only full batches were handed over; the threads may still be
        // behind when Finish stops them, but not by all of them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto proved = ahead.Finish();
        EXPECT_GT(proved.size(), 0u) << threads;
        // Timing decides how many good documents were reached, so only the bounds are fixed: at
        // least one, and at most all but the three broken.
        EXPECT_LE(proved.size(), kDocuments - 3) << threads;
        for (size_t i = 0; i < docs.size(); ++i) {
            if (IsBroken(i)) {
                EXPECT_EQ(proved.count(&docs[i]), 0u) << threads << " " << i;
            }
        }
        EXPECT_TRUE(ahead.Finish().empty()) << threads;
    }
}

TEST(WellFormedAheadTest, AStoppedProverForgetsAndTakesNothingMore) {
    const std::vector<std::string> docs = Documents();
    WellFormedAhead ahead;
    ASSERT_TRUE(ahead.Start(2));
    for (size_t i = 0; i < kDocuments / 2; ++i)
        ahead.Add(&docs[i]);
    ahead.Stop();
    // These come after Stop and must be ignored, just as the first half must be forgotten.
    for (size_t i = kDocuments / 2; i < kDocuments; ++i)
        ahead.Add(&docs[i]);
    EXPECT_TRUE(ahead.Finish().empty());
}

TEST(WellFormedAheadTest, ThreadsLeftBesideThePass) {
    EXPECT_EQ(WellFormedAhead::ThreadsFor(1), 0u);
    EXPECT_EQ(WellFormedAhead::ThreadsFor(2), 1u);
    EXPECT_EQ(WellFormedAhead::ThreadsFor(4), 1u);
    EXPECT_EQ(WellFormedAhead::ThreadsFor(64), WellFormedAhead::kMaxThreads);
}

}  // namespace
}  // namespace tovrel
