/*
 * Checks the small COM runtime: initialisation counted for each thread, the task allocator,
 * interface identifiers, and a reference counter shared between threads.
 */
#include <tovrel/platform/ComRuntime.h>

#include <gtest/gtest.h>

#include <thread>

#include <tovrel/platform/Unknown.h>
#include <tovrel/platform/UnknownImpl.h>

namespace tovrel {
namespace {

TEST(ComRuntimeTest, InitialisationCountsPerThread) {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // S_FALSE still counts as a success and needs its own CoUninitialize, hence the two calls
    // further down.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    // Starts as a failure, so S_OK can only have come from the thread.
    HRESULT other = E_FAIL;
    std::thread([&other] {
        other = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CoUninitialize();
    }).join();
    EXPECT_EQ(other, S_OK);
    CoUninitialize();
    CoUninitialize();
    // S_OK again, not S_FALSE, shows that the count of this thread went back to zero.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}

TEST(ComRuntimeTest, TaskAllocator) {
    void* p = CoTaskMemAlloc(16);
    ASSERT_NE(p, nullptr);
    CoTaskMemFree(p);
    CoTaskMemFree(nullptr);
}

TEST(ComRuntimeTest, InterfaceIdentifiersAndCounting) {
    const IID unknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    EXPECT_TRUE(IID_IUnknown == unknown);
    EXPECT_FALSE(IID_IUnknown == IID_IBindStatusCallback);
    EXPECT_FALSE(IID_IBinding == IID_IBindStatusCallback);

    UnknownImpl counter;
    std::thread a([&counter] {
        for (int i = 0; i < 10000; ++i)
            counter.AddRefImpl();
    });
    std::thread b([&counter] {
        for (int i = 0; i < 10000; ++i)
            counter.AddRefImpl();
    });
    a.join();
    b.join();
    // The counter starts at 1, and two threads add 10000 each. An increment lost between them
    // would leave less than 20001.
    EXPECT_EQ(counter.Count(), 20001u);
    EXPECT_EQ(counter.ReleaseImpl(), 20000u);
}

}  // namespace
}  // namespace tovrel
