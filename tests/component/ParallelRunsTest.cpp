// Runs side by side through both interfaces at once: plain engines and
// component objects on many threads, with cancellations and releases while
// runs are under way. Every run sees exactly its own errors and documents.
// The suite also runs under ThreadSanitizer.
#include <tovrel/tovrel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <tovrel/component/Converter.h>
#include <tovrel/platform/Bstr.h>
#include "ComponentFixture.h"

namespace tovrel::test {
namespace {

constexpr int kThreadsPerInterface = 4;
constexpr int kRunsPerThread = 4;
constexpr int kRecords = 30;  // records of the clean file: long enough to be cancelled midway
constexpr char kErrorText[] = "00002-006-HCD6034E";

class ParallelRunsTest : public ComponentFixture {
protected:
    std::filesystem::path DefsPath() const { return std::filesystem::path(Narrow(Defs())); }
    RunOptions Options() const {
        RunOptions options;
        options.kind = "005";
        options.form_version = "1.0";
        options.software_name = "soft";
        return options;
    }
};

TEST_F(ParallelRunsTest, BothInterfacesSideBySideKeepTheirOwnResults) {
    const std::u16string errors = WriteCsv("errors.csv", RecordsWithError());
    const std::string clean = Csv(Records(kRecords));
    const Engine engine({DefsPath()});
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreadsPerInterface; ++t) {
        threads.emplace_back([&] {
            ComRef<CDICsvConvXML> object = NewObject();
            for (int i = 0; i < kRunsPerThread; ++i) {
                const RunResult checked = Check(object.get(), errors);
                EXPECT_EQ(checked.stopped, E_FAIL);
                EXPECT_EQ(checked.error, kErrorText);
                const RunResult converted = ConvertText(object.get(), Records(3));
                EXPECT_EQ(converted.stopped, S_OK);
                EXPECT_EQ(converted.error, "");
                EXPECT_EQ(Documents(object.get()).size(), 3u);
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < kRunsPerThread; ++i) {
                const Result checked = engine.Check(Narrow(errors), Options());
                EXPECT_EQ(checked.outcome, Outcome::kFoundErrors);
                EXPECT_EQ(checked.detail_text, kErrorText);
                const Result converted =
                    engine.ConvertData(clean, Options(), TextEncoding::kShiftJis);
                EXPECT_EQ(converted.outcome, Outcome::kSucceeded) << converted.detail_text;
                EXPECT_EQ(converted.documents.size(), static_cast<size_t>(kRecords));
            }
        });
    }
}

TEST_F(ParallelRunsTest, CancelledRunsEndCleanlyBesideOthers) {
    const std::string clean = Csv(Records(kRecords));
    const Engine engine({DefsPath()});
    std::atomic<int> cancelled{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreadsPerInterface; ++t) {
        // A plain run cancelled from its own progress callback, beside
        // others that are not.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRunsPerThread; ++i) {
                const CancelSource source;
                RunOptions options = Options();
                options.cancel = source.Token();
                const int32_t stopAt = 1 + (t + i) % kRecords;
                options.progress = [&, stopAt](int32_t done, int32_t) {
                    if (done == stopAt)
                        source.RequestCancel();
                };
                const Result r = engine.ConvertData(clean, options, TextEncoding::kShiftJis);
                EXPECT_EQ(r.outcome, Outcome::kCancelled);
                EXPECT_TRUE(r.errors.empty());
                EXPECT_TRUE(r.documents.empty());
                ++cancelled;
            }
        });
        // An object cancelled and released by its caller while its run goes
        // on: the worker keeps it alive, and the run ends cancelled.
        threads.emplace_back([&] {
            for (int i = 0; i < kRunsPerThread; ++i) {
                ComRef<CDICsvConvXML> object = NewObject();
                ComRef<TestCallback> callback = TestCallback::Create();
                std::atomic<bool> reached{false};
                callback->onProgress = [&reached](ULONG, ULONG) { reached = true; };
                VARIANT data = TextVariant(Widen(Utf8Text(Records(kRecords))));
                const BstrHolder kind(u"005"), version(u"1.0"), defs(Defs()), soft(u"soft"),
                    producer(u"");
                ASSERT_EQ(
                    object->CsvConvToDeductionData(data, kind.get(), version.get(), defs.get(),
                                                   soft.get(), producer.get(), callback.get()),
                    S_OK);
                VariantClear(&data);
                object->SetCancel();
                object.reset();  // released while the run may still go on
                ASSERT_TRUE(callback->WaitForStop());
                EXPECT_EQ(callback->StopResult(), S_OK);
            }
        });
    }
    threads.clear();  // joins
    EXPECT_EQ(cancelled.load(), kThreadsPerInterface * kRunsPerThread);
}

}  // namespace
}  // namespace tovrel::test
