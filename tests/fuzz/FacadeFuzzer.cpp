// The whole component through its facade on any CSV bytes: the check, the
// file conversion and both forms of the data conversion, on the bundled
// definitions. The first byte picks the operation (bits 0-1) and, when the
// CSV does not start with the kind code of a bundled set, the set (the
// rest); the remaining bytes are the CSV file.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <tovrel/component/Converter.h>
#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/UnknownImpl.h>
#include <tovrel/platform/Variant.h>
#include "FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace tovrel;

// The order matters: the low two bits of the first input byte are cast straight to this type, so
// all four values must stay in use as 0 to 3.
enum class Operation { kCheck, kConvert, kConvertText, kConvertLines };

// Waits for OnStopBinding; every call must come in the order of a run.
class StopWaiter final : public IBindStatusCallback {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        return QueryOneInterface(static_cast<IBindStatusCallback*>(this), IID_IBindStatusCallback,
                                 riid, ppvObject);
    }
    ULONG AddRef() override { return count_.AddRefImpl(); }
    ULONG Release() override { return count_.ReleaseImpl(); }  // lives on the stack

    // The mutex guards the flags and the result, because callbacks can arrive on another thread
    // while the fuzzing thread sits in Wait.
    HRESULT OnStartBinding(DWORD, IBinding*) override {
        std::lock_guard lock(mutex_);
        fuzz::Require(!started_ && !stopped_, "OnStartBinding comes first, once");
        started_ = true;
        return S_OK;
    }
    HRESULT OnProgress(ULONG progress, ULONG max, ULONG, LPCWSTR) override {
        std::lock_guard lock(mutex_);
        fuzz::Require(started_ && !stopped_, "OnProgress inside the run");
        // Progress counts from 1, so a report with a maximum of 0 fails this check whatever the
        // progress is.
        fuzz::Require(progress >= 1 && progress <= max, "progress within the records");
        return S_OK;
    }
    // The result is stored before the waiter wakes. Notifying under the lock keeps Wait from
    // returning until notify_all has finished with stop_.
    HRESULT OnStopBinding(HRESULT hr, LPCWSTR) override {
        std::lock_guard lock(mutex_);
        fuzz::Require(started_ && !stopped_, "OnStopBinding last, once");
        stopped_ = true;
        result_ = hr;
        stop_.notify_all();
        return S_OK;
    }
    // The predicate also covers a run that stopped before Wait was called: stopped_ is already
    // true and the result is returned at once.
    HRESULT Wait() {
        std::unique_lock lock(mutex_);
        stop_.wait(lock, [this] { return stopped_; });
        return result_;
    }

private:
    UnknownImpl count_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool started_ = false;
    bool stopped_ = false;
    HRESULT result_ = S_OK;
};

// Prefers sets whose kind equals the first three bytes of the CSV, so that more inputs get past
// the kind check. With two such sets, selector 5 takes index 5 % 2 = 1. With none, the selector
// runs over all sets, whose list is never empty. The reference stays valid because ofKind holds
// only pointers into the static list.
const fuzz::DefinitionSet& PickSet(uint8_t selector, std::string_view csv) {
    const auto& sets = fuzz::BundledDefinitions();
    std::vector<const fuzz::DefinitionSet*> ofKind;
    for (const fuzz::DefinitionSet& set : sets)
        if (csv.size() >= 3 && fuzz::Wide(csv.substr(0, 3)) == set.kind)
            ofKind.push_back(&set);
    if (!ofKind.empty())
        return *ofKind[selector % ofKind.size()];
    return sets[selector % sets.size()];
}

// What one run left behind: the code given to OnStopBinding, the detail error text, and the number
// of results that GetFirst and GetNext returned.
struct Outcome {
    HRESULT stop = S_OK;
    std::u16string error;
    size_t documents = 0;
};

// Performs one complete run on a fresh object, from writing the input to waiting for the workers.
// Failing to start aborts; an error found in the CSV is returned in the outcome for the caller to
// judge.
Outcome Run(Operation operation, const fuzz::DefinitionSet& set, std::string_view csv) {
    const fs::path csvPath = fuzz::ScratchFolder() / "input.csv";
    const fs::path output = fuzz::ScratchFolder() / "out";
    // Files left from the previous input would spoil the count of output files made after the run.
    fs::remove_all(output);
    fs::create_directories(output);
    fuzz::WriteBytes(csvPath, csv);

    CDICsvConvXML* object = nullptr;
    fuzz::Require(SUCCEEDED(Converter::CreateInstance(&object)), "CreateInstance");
    StopWaiter callback;
    BstrHolder path(csvPath.u16string());
    BstrHolder kind(set.kind);
    BstrHolder version(set.version);
    BstrHolder folder(fuzz::BundledDefinitionFolder().u16string());
    BstrHolder soft(u"fuzz");
    BstrHolder producer(u"fuzz");
    BstrHolder out(output.u16string());
    // Starts as a failure, so an operation without a case in the switch cannot pass the check
    // below.
    HRESULT started = E_FAIL;
    switch (operation) {
        case Operation::kCheck:
            started = object->CsvCheckToDeduction(path.get(), kind.get(), version.get(),
                                                  folder.get(), &callback);
            break;
        case Operation::kConvert:
            started =
                object->CsvConvToDeduction(path.get(), kind.get(), version.get(), folder.get(),
                                           soft.get(), producer.get(), out.get(), &callback);
            break;
        case Operation::kConvertText:
        case Operation::kConvertLines: {
            VARIANT data =
                fuzz::CsvVariant(CodePage932::ToWide(csv), operation == Operation::kConvertLines);
            started = object->CsvConvToDeductionData(data, kind.get(), version.get(), folder.get(),
                                                     soft.get(), producer.get(), &callback);
            // Cleared before Wait, so a run still going at this point must not depend on the
            // caller's data.
            VariantClear(&data);
            break;
        }
    }
    fuzz::Require(started == S_OK, "the run starts");
    Outcome outcome;
    // The errors and documents are read only after the run has stopped.
    outcome.stop = callback.Wait();
    BstrHolder error;
    fuzz::Require(object->GetError(error.out()) == S_OK, "GetError");
    outcome.error = error.text();
    BstrHolder line;
    BstrHolder xml;
    // The list ends at the first pair in which both strings are empty; a pair with only one of
    // them filled still counts as a document.
    for (HRESULT hr = object->GetFirst(line.out(), xml.out());
         hr == S_OK && (SysStringLen(line.get()) > 0 || SysStringLen(xml.get()) > 0);
         hr = object->GetNext(line.out(), xml.out()))
        ++outcome.documents;
    object->Release();
    // Wait can return while the thread that called OnStopBinding is still inside it, so the
    // workers must be finished before callback leaves the stack.
    WorkerCount::WaitUntilNone();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::HoldXmlLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // For a first byte of 0x0D, the low bits give 1, kConvert, and the shift gives selector 3.
    const auto operation = static_cast<Operation>(data[0] & 3);
    const std::string_view csv(reinterpret_cast<const char*>(data + 1), size - 1);
    const fuzz::DefinitionSet& set = PickSet(static_cast<uint8_t>(data[0] >> 2), csv);

    const Outcome outcome = Run(operation, set, csv);
    fuzz::Require(fuzz::IsSortedDetailText(outcome.error), "detail text shape");
    // Checked in both directions: errors without a failing stop code are as wrong as a failing
    // code without errors.
    fuzz::Require(outcome.stop == (outcome.error.empty() ? S_OK : E_FAIL),
                  "OnStopBinding agrees with the detail text");
    // Rejected input and plain checks have no documents to count, so they end here.
    if (!outcome.error.empty() || operation == Operation::kCheck)
        return 0;
    fuzz::Require(outcome.documents > 0, "a successful conversion has documents");
    if (operation == Operation::kConvert) {
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(fuzz::ScratchFolder() / "out")) {
            (void)entry;
            ++files;
        }
        // Run emptied the folder beforehand, so three documents must leave exactly four files.
        fuzz::Require(files == outcome.documents + 1, "one file per document and the list");
    }
    return 0;
}
