// Runs of several objects and threads at once; the suite also runs under
// ThreadSanitizer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <tovrel/component/Converter.h>
#include <tovrel/platform/Bstr.h>
#include "ComponentFixture.h"

namespace tovrel::test {
namespace {

using ThreadsTest = ComponentFixture;

// One object keeps failing while the other keeps succeeding, so error text or documents shared
// between them would show up as a wrong result in one of the threads. Five rounds give the runs
// more chances to overlap.
TEST_F(ThreadsTest, TwoObjectsOnTwoThreadsEachGetTheirOwnResult) {
    const std::u16string errors = WriteCsv("errors.csv", RecordsWithError());
    ComRef<CDICsvConvXML> checker = NewObject();
    ComRef<CDICsvConvXML> converter = NewObject();
    std::thread first([&] {
        for (int i = 0; i < 5; ++i) {
            const RunResult r = Check(checker.get(), errors);
            EXPECT_EQ(r.stopped, E_FAIL);
            EXPECT_EQ(r.error, "00002-006-HCD6034E");
        }
    });
    std::thread second([&] {
        for (int i = 0; i < 5; ++i) {
            const RunResult r = ConvertText(converter.get(), Records(4));
            EXPECT_EQ(r.stopped, S_OK);
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(Documents(converter.get()).size(), 4u);
        }
    });
    // Both threads must be joined before the test returns: their lambdas refer to its locals, and
    // destroying a joinable std::thread ends the program.
    first.join();
    second.join();
}

TEST_F(ThreadsTest, SecondOperationOnTheSameObjectWaitsForTheFirst) {
    ComRef<CDICsvConvXML> object = NewObject();
    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ComRef<TestCallback> first = TestCallback::Create();
    // The shared future is captured by value, so the callback has its own copy to wait on. The
    // guard on progress 1 matters because a second set_value on the same promise would throw.
    first->onProgress = [&reached, released](ULONG progress, ULONG) {
        if (progress != 1)
            return;
        reached.set_value();
        released.wait();
    };
    const BstrHolder errors(WriteCsv("errors.csv", RecordsWithError())),
        clean(WriteCsv("clean.csv", Records(2))), kind(u"005"), version(u"1.0"), defs(Defs());
    ASSERT_EQ(object->CsvCheckToDeduction(errors.get(), kind.get(), version.get(), defs.get(),
                                          first.get()),
              S_OK);
    reached.get_future().wait();  // the first run holds the object now

    ComRef<TestCallback> second = TestCallback::Create();
    ASSERT_EQ(object->CsvCheckToDeduction(clean.get(), kind.get(), version.get(), defs.get(),
                                          second.get()),
              S_OK);
    EXPECT_TRUE(second->WaitForStart());  // its worker runs at once ...
    EXPECT_FALSE(second->WaitForStop(std::chrono::milliseconds(200)));  // ... its body waits
    EXPECT_EQ(Error(object.get()), "");                                 // nothing has finished yet

    release.set_value();
    // The error text is not compared here, as the second run may already have replaced it by the
    // time the first is collected.
    EXPECT_EQ(Finish(object.get(), S_OK, first.get()).stopped, E_FAIL);
    EXPECT_EQ(Finish(object.get(), S_OK, second.get()).stopped, S_OK);
    EXPECT_EQ(Error(object.get()), "");  // the second run finished last
}

TEST_F(ThreadsTest, PollingDuringARunAnswersTheLastFinishedRun) {
    ComRef<CDICsvConvXML> object = NewObject();
    ASSERT_EQ(ConvertText(object.get(), Records(3)).stopped, S_OK);
    const std::vector<Document> before = Documents(object.get());

    ComRef<TestCallback> callback = TestCallback::Create();
    // 200 records make the run long enough for the poller to meet it while it is still working.
    VARIANT data = TextVariant(Widen(Utf8Text(Records(200))));
    const BstrHolder kind(u"005"), version(u"1.0"), defs(Defs()), soft(u"s"), none(u"");
    std::atomic<bool> stop{false};
    std::atomic<int> polls{0};
    std::thread poller([&] {
        while (!stop.load()) {
            BstrHolder error, csv, xml;
            EXPECT_EQ(object->GetError(error.out()), S_OK);
            // Empty before and after the switch: the earlier conversion succeeded, and so does
            // this one.
            EXPECT_EQ(error.text(), u"");
            EXPECT_EQ(object->GetFirst(csv.out(), xml.out()), S_OK);
            // A length above zero in each round shows that the old documents stay available until
            // the new ones take their place, with no empty moment between.
            EXPECT_GT(SysStringLen(xml.get()), 0u);  // the old documents, or the new ones
            EXPECT_EQ(object->GetNext(csv.out(), xml.out()), S_OK);
            ++polls;
        }
    });
    ASSERT_EQ(object->CsvConvToDeductionData(data, kind.get(), version.get(), defs.get(),
                                             soft.get(), none.get(), callback.get()),
              S_OK);
    VariantClear(&data);
    const RunResult r = Finish(object.get(), S_OK, callback.get());
    // The poller is stopped only after the run has ended, so it also covers the moment when the
    // new documents replace the old ones. The join comes before polls is read for the final check.
    stop.store(true);
    poller.join();
    EXPECT_EQ(r.stopped, S_OK);
    EXPECT_GT(polls.load(), 0);
    EXPECT_EQ(Documents(object.get()).size(), 200u);
}

TEST_F(ThreadsTest, ReleasingTheObjectDuringARunKeepsItAliveUntilTheWorkerEnds) {
    ComRef<TestCallback> callback = TestCallback::Create();
    {
        // The block drops the test's only reference right after the start, so the run itself has
        // to keep the object alive.
        ComRef<CDICsvConvXML> object = NewObject();
        VARIANT data = TextVariant(Widen(Utf8Text(Records(50))));
        const BstrHolder kind(u"005"), version(u"1.0"), defs(Defs()), soft(u"s"), none(u"");
        ASSERT_EQ(object->CsvConvToDeductionData(data, kind.get(), version.get(), defs.get(),
                                                 soft.get(), none.get(), callback.get()),
                  S_OK);
        VariantClear(&data);
    }
    // The object is no longer reachable from here, so the outcome is read from the callback
    // instead of through Finish. 50 progress calls show that the run went through all its records.
    ASSERT_TRUE(callback->WaitForStop());
    EXPECT_EQ(callback->StopResult(), S_OK);
    EXPECT_EQ(callback->ProgressCalls(), 50u);
}

// A callback that calls into the component from the worker thread neither
// blocks the run nor disturbs the errors it collects.
TEST_F(ThreadsTest, CallbackMayCallTheComponentFromInsideTheRun) {
    ComRef<CDICsvConvXML> object = NewObject();
    ComRef<TestCallback> callback = TestCallback::Create();
    CDICsvConvXML* raw = object.get();
    callback->onProgress = [raw](ULONG progress, ULONG) {
        // Progress 3 comes after record 2, whose error has been collected by then. That gives the
        // calls below something they could disturb.
        if (progress != 3)
            return;
        // A failing call sets the general error text, and GetFirst empties the text. Neither may
        // leak into the run, whose final text must be exactly the error of record 2.
        EXPECT_EQ(raw->GetError(nullptr), E_POINTER);
        BstrHolder csv, xml;
        EXPECT_EQ(raw->GetFirst(csv.out(), xml.out()), S_OK);
    };
    const BstrHolder path(WriteCsv("errors.csv", RecordsWithError())), kind(u"005"),
        version(u"1.0"), defs(Defs());
    const HRESULT hr = object->CsvCheckToDeduction(path.get(), kind.get(), version.get(),
                                                   defs.get(), callback.get());
    const RunResult r = Finish(object.get(), hr, callback.get());
    EXPECT_EQ(r.stopped, E_FAIL);
    EXPECT_EQ(r.error, "00002-006-HCD6034E");
}

}  // namespace
}  // namespace tovrel::test
