/*
 * Turns documents into JSON a batch at a time. Print cuts the list into batches, MakeBatch has
 * helper threads and the calling thread draw documents from one atomic counter in Batch, and Print
 * then writes the finished texts in list order. The helpers are joined before a failure is
 * rethrown or a text is read, so neither needs a lock by then.
 */
#include "JsonDocumentList.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace tovrel::cli {

namespace {

std::string FileText(const Document& document) {
    const std::u8string name = document.written_file.u8string();
    return std::string(name.begin(), name.end());
}

// Makes the JSON of documents [first, end) into texts[i - first], the work
// shared by whoever calls Work.
class Batch {
public:
    Batch(const std::vector<Document>& documents, size_t first, size_t end,
          std::vector<std::string>& texts)
        : documents_(documents), first_(first), end_(end), next_(first), texts_(texts) {}

    // An exception that left a helper's thread function would end the process, so the first one is
    // kept for RethrowFailure.
    void Work() noexcept {
        try {
            // The atomic increment hands each index to one thread, so no two threads write the
            // same slot.
            for (size_t i = next_++; i < end_; i = next_++) {
                const Document& d = documents_[i];
                std::string& text = texts_[i - first_];
                // The slot may still hold a text of the batch before.
                text.clear();
                ToolReport::AppendDocumentJson(text, d.result_line, d.xml, FileText(d));
            }
        } catch (...) {
            next_ = end_;  // the others stop at their next document
            const std::lock_guard<std::mutex> lock(failureMutex_);
            if (!failure_)
                failure_ = std::current_exception();
        }
    }
    // After every Work call has returned.
    void RethrowFailure() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    const std::vector<Document>& documents_;
    const size_t first_;
    const size_t end_;
    std::atomic<size_t> next_;
    std::vector<std::string>& texts_;
    std::mutex failureMutex_;
    std::exception_ptr failure_;  // guarded by failureMutex_ while threads work
};

void MakeBatch(Batch& batch, size_t threads) {
    std::vector<std::thread> helpers;
    try {
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back([&batch] { batch.Work(); });
    } catch (const std::system_error&) {
        // Fewer helpers: the threads that did start share the batch.
    }
    batch.Work();
    for (std::thread& helper : helpers)
        helper.join();
    batch.RethrowFailure();
}

}  // namespace

void JsonDocumentList::Print(std::vector<Document>& documents, ToolReport& printer,
                             size_t threads) {
    threads = documents.size() < kMinParallelDocuments ? 1 : std::max<size_t>(threads, 1);
    // One slot per document of a batch, reused by the next: document 512 goes into slot 0 again.
    std::vector<std::string> texts(std::min(documents.size(), kBatchDocuments));
    for (size_t first = 0; first < documents.size(); first += kBatchDocuments) {
        const size_t end = std::min(documents.size(), first + kBatchDocuments);
        Batch batch(documents, first, end, texts);
        // No more threads than documents: of 1100, the third batch holds 76 and uses at most 76
        // threads.
        MakeBatch(batch, std::min(threads, end - first));
        for (size_t i = first; i < end; ++i) {
            printer.DocumentJson(texts[i - first]);
            // Swapping with an empty string releases the memory, which clear() would usually keep.
            std::string().swap(documents[i].xml);
        }
    }
}

}  // namespace tovrel::cli
