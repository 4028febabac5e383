// The end of worker threads: whoever waits for the workers (a tool's main
// before the process ends, a host before it unloads the component) must
// find them ended, their thread exit included; and many objects ending
// runs at once must stay sound. The suite also runs under the sanitizers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/Bstr.h>
#include "ComponentFixture.h"

namespace tovrel::test {
namespace {

using namespace std::chrono_literals;

std::atomic<int> g_threadExitsDone{0};

// Stands for the per-thread state of the libraries a worker uses (the XML
// library's network layer keeps some in the TLS library): it is destroyed
// in the thread's exit, after the worker has left the component.
struct SlowThreadExit {
    ~SlowThreadExit() {
        std::this_thread::sleep_for(50ms);
        g_threadExitsDone.fetch_add(1);
    }
};

class WorkerEndTest : public ComponentFixture {};

TEST_F(WorkerEndTest, WaitingForTheWorkersWaitsForTheEndOfTheirThreads) {
    const std::u16string csv = WriteCsv("ok.csv", Records(1));
    g_threadExitsDone = 0;
    constexpr int kRuns = 3;
    std::vector<ComRef<CDICsvConvXML>> objects;
    std::vector<ComRef<TestCallback>> callbacks;
    for (int i = 0; i < kRuns; ++i) {
        objects.push_back(NewObject());
        callbacks.push_back(TestCallback::Create());
        callbacks.back()->onProgress = [](ULONG, ULONG) {
            thread_local SlowThreadExit state;  // made on the worker thread
            (void)state;
        };
        BstrHolder path(csv);
        BstrHolder kind(u"005");
        BstrHolder version(u"1.0");
        BstrHolder defs(Defs());
        ASSERT_EQ(objects.back()->CsvCheckToDeduction(path.get(), kind.get(), version.get(),
                                                      defs.get(), callbacks.back().get()),
                  S_OK);
    }
    for (const ComRef<TestCallback>& callback : callbacks) {
        ASSERT_TRUE(callback->WaitForStop());
        EXPECT_EQ(callback->StopResult(), S_OK);
    }
    WorkerCount::WaitUntilNone();
    EXPECT_EQ(g_threadExitsDone.load(), kRuns);
}

// The unload check of the in-process server: the module may go only when
// the worker's thread has ended, since its exit still runs the module's code.
TEST_F(WorkerEndTest, TheUnloadCheckFindsTheWorkersEndedOnlyAfterTheirThreadExit) {
    const std::u16string csv = WriteCsv("ok.csv", Records(1));
    g_threadExitsDone = 0;
    ComRef<CDICsvConvXML> object = NewObject();
    ComRef<TestCallback> callback = TestCallback::Create();
    callback->onProgress = [](ULONG, ULONG) {
        thread_local SlowThreadExit state;
        (void)state;
    };
    BstrHolder path(csv);
    BstrHolder kind(u"005");
    BstrHolder version(u"1.0");
    BstrHolder defs(Defs());
    ASSERT_EQ(object->CsvCheckToDeduction(path.get(), kind.get(), version.get(), defs.get(),
                                          callback.get()),
              S_OK);
    ASSERT_TRUE(callback->WaitForStop());
    object.reset();
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = WorkerCount::AllEnded();
        if (!ended)
            std::this_thread::sleep_for(1ms);
        else
            EXPECT_EQ(g_threadExitsDone.load(), 1);
    }
    EXPECT_TRUE(ended);
}

// Many objects on many threads, each starting short runs of every kind and
// letting go of its object while the worker may still be ending.
TEST_F(WorkerEndTest, ManyObjectsEndingRunsAtOnceStaySound) {
    const std::u16string clean = WriteCsv("clean.csv", Records(2));
    const std::u16string errors = WriteCsv("errors.csv", RecordsWithError());
    constexpr int kThreads = 8;
    constexpr int kRunsPerThread = 12;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRunsPerThread; ++i) {
                ComRef<CDICsvConvXML> object = NewObject();
                RunResult r;
                switch ((t + i) % 3) {
                    case 0:
                        r = Check(object.get(), errors);
                        wrong += r.error == "00002-006-HCD6034E" ? 0 : 1;
                        break;
                    case 1:
                        r = Check(object.get(), clean);
                        wrong += r.error.empty() ? 0 : 1;
                        break;
                    default:
                        r = ConvertText(object.get(), Records(2));
                        wrong += r.error.empty() && Documents(object.get()).size() == 2 ? 0 : 1;
                        break;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(WorkerCount::WaitUntilNone(120s));
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(WorkerCount::Live(), 0u);
}

}  // namespace
}  // namespace tovrel::test
