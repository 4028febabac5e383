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
int32_t Fail(const Exception& thrown, CatchAll mode) {
    try {
        throw thrown;
    } catch (...) {
        return CaughtUnexpected("UnexpectedTest::Fail", HCD6000E, mode);
    }
}

TEST(UnexpectedTest, CatchAllLogsByKindAndRecordsUnlessLogOnly) {
    const struct {
        bool badAlloc;
        CatchAll mode;
        const char* logText;
        const char* detail;
    } cases[] = {
        {true, CatchAll::kRecord, "クラスの生成(new)に失敗しました。", "00000-000-HCD6000E"},
        {false, CatchAll::kRecord, "想定しないエラーが発生しました。", "00000-000-HCD6000E"},
        {true, CatchAll::kLogOnly, "クラスの生成(new)に失敗しました。", "00001-002-HCD6034E"},
        {false, CatchAll::kLogOnly, "想定しないエラーが発生しました。", "00001-002-HCD6034E"},
    };
    for (const auto& c : cases) {
        const test::LogCapture log;
        test::ResetCollector();
        ErrorCollector::GetInstance().AddError(HCD6034E, 1, 2);
        const int32_t result =
            c.badAlloc ? Fail(std::bad_alloc(), c.mode) : Fail(std::runtime_error("x"), c.mode);
        EXPECT_EQ(result, HCD6000E);
        EXPECT_TRUE(log.Has("UnexpectedTest::Fail", c.logText)) << c.logText;
        EXPECT_NE(log.Content().find("UnexpectedTest.cpp"), std::string::npos);  // the caller
        EXPECT_EQ(TakeDetail(), c.detail);
    }
}

}  // namespace
}  // namespace tovrel
