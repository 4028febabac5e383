/*
 * Runs the check over thousands of documents held in memory and looks at two results: the outcome
 * it returns and the error detail left in the shared test collector. That collector outlives a
 * single run, so each run starts with a reset and ends by taking the detail.
 */
#include "pipeline/WellFormedCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::ResetCollector;
using test::TakeDetail;

std::vector<std::string> Documents(size_t count) {
    std::vector<std::string> docs;
    for (size_t i = 0; i < count; ++i)
        docs.push_back("<?xml-stylesheet type=\"text/xsl\" href=\"x\" ?><R a=\"1\"><B>" +
                       std::to_string(i) + "&amp;</B></R>");
    return docs;
}

// The pointers refer into docs, which must outlive the result and not be resized meanwhile.
std::vector<const std::string*> Pointers(const std::vector<std::string>& docs) {
    std::vector<const std::string*> out;
    for (const auto& d : docs)
        out.push_back(&d);
    return out;
}

// Enough documents for several readers to share the work.
constexpr size_t kMany = 3000;

TEST(WellFormedCheckTest, ManyGoodDocumentsPassAndRecordNothing) {
    ResetCollector();
    const auto docs = Documents(kMany);
    EXPECT_EQ(WellFormedCheck::Run(
                  Pointers(docs), [] { return false; }, tovrel::test::TestErrors()),
              WellFormedCheck::Outcome::kAllWellFormed);
    EXPECT_EQ(TakeDetail(), "");
}

TEST(WellFormedCheckTest, BrokenDocumentsAmongManyRecordTheUnexpectedErrorOnce) {
    // The first, an inner and the last position, so that a broken document is found wherever it
    // lies.
    for (size_t bad : {size_t{0}, size_t{1777}, kMany - 1}) {
        ResetCollector();
        // An entry recorded beforehand must not show in the detail afterwards, which names
        // HCD6000E alone.
        tovrel::test::TestErrors().AddError(HCD6034E, 3, 4);
        auto docs = Documents(kMany);
        docs[bad] = "<R><B></R>";
        // A second broken document, at index 1500, must not add a second error.
        docs[kMany / 2] += "<second-root/>";
        EXPECT_EQ(WellFormedCheck::Run(
                      Pointers(docs), [] { return false; }, tovrel::test::TestErrors()),
                  WellFormedCheck::Outcome::kFailed)
            << bad;
        EXPECT_EQ(TakeDetail(), "00000-000-HCD6000E") << bad;
    }
}

TEST(WellFormedCheckTest, CancellationStopsTheCheckWithoutRecording) {
    ResetCollector();
    auto docs = Documents(kMany);
    docs[kMany - 1] = "<broken";
    // Atomic, so that several readers may poll at once. Polls one to ten answer false and the
    // eleventh true.
    std::atomic<int> polls{0};
    EXPECT_EQ(WellFormedCheck::Run(
                  Pointers(docs), [&] { return ++polls > 10; }, tovrel::test::TestErrors()),
              WellFormedCheck::Outcome::kCancelled);
    EXPECT_EQ(TakeDetail(), "");
}

}  // namespace
}  // namespace tovrel
