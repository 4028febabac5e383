/*
 * Checks the two handlers meant for a catch-all block: one records the unexpected error in the
 * collector, the other only writes the log. The test throws through Fail, then compares returned
 * number, log line and collector text.
 */
#include "common/Unexpected.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "TestSupport.h"
#include "common/ErrorTable.h"

namespace tovrel {
namespace {

using test::TakeDetail;

// Throws `thrown` and answers through the shared catch-all.
template <class Exception>
int32_t Fail(const Exception& thrown, bool record) {
    try {
        // The template parameter keeps the concrete type, so a bad_alloc is still one when it is
        // caught.
        throw thrown;
    } catch (...) {
        // Neither handler receives the exception, so they must be called while it is being
        // handled.
        return record ? CaughtUnexpected(test::TestErrors(), "UnexpectedTest::Fail", HCD6000E)
                      : LoggedUnexpected("UnexpectedTest::Fail", HCD6000E);
    }
}

TEST(UnexpectedTest, CatchAllLogsByKindAndRecordsUnlessLogOnly) {
    const struct {
        bool badAlloc;
        bool record;
        const char* logText;
        const char* detail;
    } cases[] = {
        {true, true, "クラスの生成(new)に失敗しました。", "00000-000-HCD6000E"},
        {false, true, "想定しないエラーが発生しました。", "00000-000-HCD6000E"},
        {true, false, "クラスの生成(new)に失敗しました。", "00001-002-HCD6034E"},
        {false, false, "想定しないエラーが発生しました。", "00001-002-HCD6034E"},
    };
    for (const auto& c : cases) {
        const test::LogCapture log;
        test::ResetCollector();
        // This earlier entry shows the difference: recording replaces it with HCD6000E, log-only
        // leaves it as it was.
        tovrel::test::TestErrors().AddError(HCD6034E, 1, 2);
        const int32_t result =
            c.badAlloc ? Fail(std::bad_alloc(), c.record) : Fail(std::runtime_error("x"), c.record);
        EXPECT_EQ(result, HCD6000E);
        EXPECT_TRUE(log.Has("UnexpectedTest::Fail", c.logText)) << c.logText;
        EXPECT_NE(log.Content().find("UnexpectedTest.cpp"), std::string::npos);  // the caller
        EXPECT_EQ(TakeDetail(), c.detail);
    }
}

}  // namespace
}  // namespace tovrel
