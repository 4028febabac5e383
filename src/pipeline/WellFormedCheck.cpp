#include "pipeline/WellFormedCheck.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "common/Unexpected.h"
#include "platform/Processors.h"
#include "xml/WellFormedReader.h"

namespace tovrel {

namespace {

constexpr const char* kMethod = "RunPipeline::FinishOutput";
constexpr const char16_t* kSystemId = u"Tovrel";

// Below this many documents one reader is as quick as several.
constexpr size_t kDocumentsPerThread = 256;
constexpr size_t kMaxThreads = 8;

// Pairs Initialize with Terminate on every path.
struct Reader {
    explicit Reader(ErrorCollector& errors) : sax(errors) {}
    WellFormedReader sax;
    ~Reader() { sax.Terminate(); }
};

size_t ThreadCount(size_t documents) {
    // The processors this process may run on, not all of the machine's.
    const size_t cores = Processors::Available();
    return std::clamp<size_t>(documents / kDocumentsPerThread, 1, std::min(cores, kMaxThreads));
}

}  // namespace

WellFormedCheck::Outcome WellFormedCheck::Run(const std::vector<const std::string*>& texts,
                                              const std::function<bool()>& cancelled,
                                              ErrorCollector& errors) {
    // Readers are made on this thread, so that a failure to make one is
    // recorded here; the helper threads only parse.
    std::vector<std::unique_ptr<Reader>> readers(ThreadCount(texts.size()));
    for (auto& reader : readers) {
        reader = std::make_unique<Reader>(errors);
        if (!reader->sax.Initialize()) {
            TOVREL_UNEXPECTED(errors, kMethod);
            return Outcome::kFailed;
        }
    }

    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> wasCancelled{false};
    std::atomic<size_t> firstBad{texts.size()};
    auto work = [&](WellFormedReader& sax) {
        for (size_t i = next++; i < texts.size() && !stop; i = next++) {
            if (cancelled()) {
                wasCancelled = true;
                stop = true;
                return;
            }
            if (!sax.IsWellFormed(*texts[i], kSystemId)) {
                // Later documents need not be checked; earlier ones still are,
                // so the failure reported is the first in order.
                size_t seen = firstBad.load();
                while (i < seen && !firstBad.compare_exchange_weak(seen, i)) {
                }
            }
            if (i > firstBad.load())
                return;
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < readers.size(); ++t)
            helpers.emplace_back(work, std::ref(readers[t]->sax));
        work(readers[0]->sax);
    }
    if (wasCancelled)
        return Outcome::kCancelled;
    if (firstBad.load() == texts.size())
        return Outcome::kAllWellFormed;
    // Records HCD6000E and logs where the document breaks.
    readers[0]->sax.Parse(*texts[firstBad.load()], kSystemId);
    TOVREL_UNEXPECTED(errors, kMethod);
    return Outcome::kFailed;
}

}  // namespace tovrel
