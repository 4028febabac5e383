#include <tovrel/component/Converter.h>

#include <atomic>
#include <functional>
#include <mutex>

#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>
#include "platform/Mutex.h"

#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/ComRuntime.h>
#include "common/DebugLog.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "component/ComCsvData.h"
#include "component/Job.h"
#include "output/DocumentStore.h"
#include "pipeline/RunOperation.h"
#include "pipeline/RunPipeline.h"
#include "platform/ThreadGate.h"

namespace tovrel {

namespace {

constexpr int kMaxReferenceDepth = 16;

// The job's own copy of the caller's CSV data. A string or VARIANT passed by
// reference is copied by value: the worker runs after the call has returned,
// when the caller's referenced memory may be gone. Any other reference is
// refused by the CSV reader just like an empty VARIANT, so the job keeps
// none; values are copied as they are. A text over the size limit is not
// copied at all (overLimit is set): a copy only to refuse it would double
// the memory of the largest texts, and might fail for want of memory before
// the limit's error could be reported.
HRESULT CopyCsvData(VARIANT& target, bool& overLimit, const VARIANT& source, int depth = 0) {
    if (source.vt == (VT_VARIANT | VT_BYREF) && depth < kMaxReferenceDepth) {
        if (source.pvarVal == nullptr)
            return S_OK;  // stays empty
        return CopyCsvData(target, overLimit, *source.pvarVal, depth + 1);
    }
    if (ComCsvData::IsOverLimit(source)) {
        overLimit = true;
        return S_OK;
    }
    if (source.vt == (VT_BSTR | VT_BYREF)) {
        VariantClear(&target);
        if (source.pbstrVal != nullptr && *source.pbstrVal != nullptr) {
            target.bstrVal = SysAllocStringLen(*source.pbstrVal, SysStringLen(*source.pbstrVal));
            if (target.bstrVal == nullptr)
                return E_OUTOFMEMORY;
        } else {
            target.bstrVal = nullptr;
        }
        target.vt = VT_BSTR;
        return S_OK;
    }
    if ((source.vt & VT_BYREF) != 0)
        return S_OK;
    // Some system headers take the source as non-const; it is only read.
    return VariantCopy(&target, const_cast<VARIANT*>(&source));
}

// Outcome and products of the last finished run.
class LastRun {
public:
    // A copy of the detail error text; a null BSTR when it was never set.
    HRESULT DetailText(BSTR* pVal) const;
    void SetDetailText(const std::u16string& newVal) { detailText_ = newVal; }

    DocumentStore documents;

private:
    std::optional<std::u16string> detailText_;
};

HRESULT LastRun::DetailText(BSTR* pVal) const {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = nullptr;
    if (!detailText_)
        return S_OK;
    *pVal = BstrFromText(*detailText_);
    return *pVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

struct Converter::Impl {
    UnknownImpl refCount;
    std::atomic<bool> cancel{false};
    // Serialises the run bodies of this object. Taken before the collector
    // lock and before resultMutex.
    Mutex objectLock;
    // Guards result: read by the short operations while a run may be in
    // progress; a run publishes its outcome here only when its body ends.
    mutable Mutex resultMutex;
    LastRun result TOVREL_GUARDED_BY(resultMutex);
    bool lastRunCancelled TOVREL_GUARDED_BY(resultMutex) = false;
};

// ---- object life ----

Converter::Converter() : impl_(std::make_unique<Impl>()) {}
Converter::~Converter() = default;

HRESULT Converter::CreateInstance(CDICsvConvXML** out) {
    if (out == nullptr)
        return E_POINTER;
    DebugLog::Init();  // what loading the module does on Windows
    *out = new (std::nothrow) Converter();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE Converter::QueryInterface(REFIID riid, void** ppvObject) {
    return QueryOneInterface(static_cast<CDICsvConvXML*>(this), IID_CDICsvConvXML, riid, ppvObject);
}

ULONG STDMETHODCALLTYPE Converter::AddRef() {
    return impl_->refCount.AddRefImpl();
}

ULONG STDMETHODCALLTYPE Converter::Release() {
    const ULONG count = impl_->refCount.ReleaseImpl();
    if (count == 0)
        delete this;
    return count;
}

std::unique_ptr<RunPipeline> Converter::CreateManager(ErrorCollector& errors) {
    return RunOperation::DefaultPipeline(errors);
}

// ---- immediate failures ----

// The facade's catch-alls use this instead of CaughtUnexpected: the text goes
// to the result object at once, and a run in progress (which may have made
// this call from its callback) keeps its own errors.
void Converter::RecordImmediateFailure(const char* method, const char* message) {
    const std::u16string detail =
        ErrorCollector::DetailText(RunOperation::UnexpectedErrors(method, message));
    MutexLock lock(impl_->resultMutex);
    impl_->result.SetDetailText(detail);
}

// ---- long operations ----

HRESULT STDMETHODCALLTYPE Converter::CsvCheckToDeduction(BSTR bstrCsvFilePath,
                                                         BSTR bstrDeductionType, BSTR bstrVersion,
                                                         BSTR bstrPropertyFolderPath,
                                                         IBindStatusCallback* pCallback) {
    return StartJob(Operation::kCheck, "Converter::CsvCheckToDeduction", pCallback, bstrCsvFilePath,
                    nullptr, bstrDeductionType, bstrVersion, bstrPropertyFolderPath, nullptr,
                    nullptr, nullptr);
}

HRESULT STDMETHODCALLTYPE Converter::CsvConvToDeduction(BSTR bstrCsvFilePath,
                                                        BSTR bstrDeductionType, BSTR bstrVersion,
                                                        BSTR bstrPropertyFolderPath,
                                                        BSTR bstrSoftNM, BSTR bstrSakuseiNM,
                                                        BSTR bstrOutputFolderPath,
                                                        IBindStatusCallback* pCallback) {
    return StartJob(Operation::kConvFile, "Converter::CsvConvToDeduction", pCallback,
                    bstrCsvFilePath, nullptr, bstrDeductionType, bstrVersion,
                    bstrPropertyFolderPath, bstrSoftNM, bstrSakuseiNM, bstrOutputFolderPath);
}

HRESULT STDMETHODCALLTYPE Converter::CsvConvToDeductionData(
    VARIANT vCSVData, BSTR bstrDeductionType, BSTR bstrVersion, BSTR bstrPropertyFolderPath,
    BSTR bstrSoftNM, BSTR bstrSakuseiNM, IBindStatusCallback* pCallback) {
    return StartJob(Operation::kConvData, "Converter::CsvConvToDeductionData", pCallback, nullptr,
                    &vCSVData, bstrDeductionType, bstrVersion, bstrPropertyFolderPath, bstrSoftNM,
                    bstrSakuseiNM, nullptr);
}

HRESULT Converter::StartJob(Operation operation, const char* method, IBindStatusCallback* callback,
                            BSTR csvFilePath, const VARIANT* csvData, BSTR deductionType,
                            BSTR version, BSTR propertyFolderPath, BSTR softwareName,
                            BSTR producerName, BSTR outputFolderPath) {
    try {
        if (callback == nullptr) {
            RecordImmediateFailure(method, logmsg::kInvalidPointer);
            return E_POINTER;
        }
        std::unique_ptr<Job> job;
        try {
            job =
                std::make_unique<Job>(static_cast<CDICsvConvXML*>(this), callback, &impl_->cancel);
            job->arguments.csvFilePath = BstrText(csvFilePath);
            job->arguments.deductionType = BstrText(deductionType);
            job->arguments.version = BstrText(version);
            job->arguments.propertyFolderPath = BstrText(propertyFolderPath);
            job->arguments.softwareName = BstrText(softwareName);
            job->arguments.producerName = BstrText(producerName);
            job->arguments.outputFolderPath = BstrText(outputFolderPath);
            if (csvData != nullptr &&
                CopyCsvData(job->csvData, job->csvDataOverLimit, *csvData) == E_OUTOFMEMORY)
                throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
            job.reset();
            RecordImmediateFailure(method, logmsg::kNewFailed);
            return E_FAIL;
        }
        impl_->cancel.store(false);
        return LaunchWorker(operation, std::move(job), method);
    } catch (...) {
        RecordImmediateFailure(method, logmsg::kUnexpected);
        return E_FAIL;
    }
}

HRESULT Converter::LaunchWorker(Operation operation, std::unique_ptr<Job> job, const char* method) {
    Job* const raw = job.get();
    std::shared_ptr<ThreadGate> gate;
    WorkerCount::Enter();
    try {
        gate = std::make_shared<ThreadGate>();
        // The worker waits at the gate ("created suspended") until the job
        // holds its thread; a thread that cannot be created takes the job
        // with it.
        std::thread thread([operation, gate, self = this, owned = std::move(job)]() mutable {
            gate->Wait();
            RunWorker(operation, std::move(owned), self);
        });
        raw->threadId = thread.get_id();
        raw->thread = std::move(thread);
    } catch (...) {
        job.reset();
        WorkerCount::Leave(std::thread());
        RecordImmediateFailure(method, logmsg::kThreadFailed);
        return E_FAIL;
    }
    gate->Open();  // resume
    return S_OK;
}

void Converter::RunWorker(Operation operation, std::unique_ptr<Job> job, Converter* self) {
    DebugLog::Init();
    const HRESULT coInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try {
        IBindStatusCallback* const callback = job->Callback();
        callback->OnStartBinding(0, nullptr);
        HRESULT hr = S_OK;
        if (!self->impl_->cancel.load()) {
            // The run bodies catch everything themselves; this is the last
            // guard that OnStopBinding is still sent.
            try {
                hr = self->RunBody(operation, *job);
            } catch (...) {
                hr = E_FAIL;
            }
        }
        // The run bodies have taken their last look at the cancel flag: a
        // request that came later changes neither the outcome nor this.
        const bool cancelled = job->IsCancelled();
        {
            MutexLock lock(self->impl_->resultMutex);
            self->impl_->lastRunCancelled = cancelled;
        }
        callback->OnStopBinding(cancelled ? S_OK : hr, OLESTR(""));
    } catch (...) {
        // A throwing callback ends the worker; the clean-up below still runs.
    }
    // The job's references may be the last ones: self is not used after this.
    // The thread itself is handed to WorkerCount, whose waiters join it, so
    // that nobody takes the worker for ended while its thread exit (the
    // libraries' per-thread clean-up) still runs.
    std::thread own = std::move(job->thread);
    try {
        job.reset();
    } catch (...) {
    }
    if (SUCCEEDED(coInit))
        CoUninitialize();
    DebugLog::Init();
    WorkerCount::Leave(std::move(own));
}

// ---- run bodies ----

HRESULT Converter::RunBody(Operation operation, Job& job) {
    RunOperation::Kind kind = RunOperation::Kind::kCheck;
    const char* method = "Converter::CsvCheckToDeductionInner";
    if (operation == Operation::kConvFile) {
        kind = RunOperation::Kind::kConvertFile;
        method = "Converter::CsvConvToDeductionInner";
    } else if (operation == Operation::kConvData) {
        kind = RunOperation::Kind::kConvertData;
        method = "Converter::CsvConvToDeductionDataInner";
    }
    MutexLock objectLock(impl_->objectLock);
    if (kind == RunOperation::Kind::kConvertData) {
        // The run takes the text as bytes; the copy of the caller's data
        // goes at once.
        job.arguments.csvData =
            job.csvDataOverLimit ? CsvInput::OverLimit() : ComCsvData::TextOf(job.csvData);
        VariantClear(&job.csvData);
    }
    RunOperation::Outcome outcome =
        RunOperation::Run(kind, job.arguments, job, method,
                          [this](ErrorCollector& errors) { return CreateManager(errors); });
    // A check leaves the documents as they are.
    Publish(ErrorCollector::DetailText(outcome.errors),
            kind == RunOperation::Kind::kCheck ? nullptr : &outcome.documents);
    return outcome.end == RunOperation::End::kFailed ? E_FAIL : S_OK;
}

bool Converter::LastRunCancelled() const {
    MutexLock lock(impl_->resultMutex);
    return impl_->lastRunCancelled;
}

std::vector<std::u16string> Converter::WrittenFiles() const {
    MutexLock lock(impl_->resultMutex);
    return impl_->result.documents.writtenFiles;
}

void Converter::Publish(const std::u16string& detail, DocumentStore* documents) {
    DocumentStore previous;
    {
        MutexLock lock(impl_->resultMutex);
        impl_->result.SetDetailText(detail);
        if (documents != nullptr) {
            previous = std::move(impl_->result.documents);
            impl_->result.documents = std::move(*documents);
        }
    }
    // previous (possibly large) is freed here, outside the lock.
}

// ---- short operations ----

HRESULT STDMETHODCALLTYPE Converter::GetFirst(BSTR* pbstrCsvData, BSTR* pbstrXmlData) {
    return HandOutDocument(true, pbstrCsvData, pbstrXmlData);
}

HRESULT STDMETHODCALLTYPE Converter::GetNext(BSTR* pbstrCsvData, BSTR* pbstrXmlData) {
    return HandOutDocument(false, pbstrCsvData, pbstrXmlData);
}

HRESULT Converter::HandOutDocument(bool first, BSTR* pbstrCsvData, BSTR* pbstrXmlData) {
    const char* const method = first ? "Converter::GetFirst" : "Converter::GetNext";
    try {
        if (pbstrCsvData == nullptr || pbstrXmlData == nullptr) {
            if (pbstrCsvData != nullptr)
                *pbstrCsvData = nullptr;
            if (pbstrXmlData != nullptr)
                *pbstrXmlData = nullptr;
            RecordImmediateFailure(method, logmsg::kInvalidPointer);
            return E_POINTER;
        }
        *pbstrCsvData = nullptr;
        *pbstrXmlData = nullptr;
        MutexLock lock(impl_->resultMutex);
        DocumentStore& store = impl_->result.documents;
        if (first)
            store.readPosition = 0;
        // GetNext before any GetFirst (position at the first key) or past the
        // last key hands out nothing and leaves the position.
        const bool readable =
            first ? !store.keys.empty()
                  : store.readPosition != 0 && store.readPosition < store.keys.size();
        const StoredDocument* document = nullptr;
        if (readable) {
            const auto found = store.documents.find(store.keys[store.readPosition]);
            if (found != store.documents.end())
                document = &found->second;
        }
        impl_->result.SetDetailText(u"");
        static const std::u16string kEmpty;
        BstrHolder csv(BstrFromText(document ? document->resultLine : kEmpty));
        BstrHolder xml(BstrFromText(document ? document->Utf16Xml() : kEmpty));
        if (csv.get() == nullptr || xml.get() == nullptr)
            throw std::bad_alloc();
        if (readable)
            ++store.readPosition;
        *pbstrCsvData = csv.release();
        *pbstrXmlData = xml.release();
        return S_OK;
    } catch (...) {
        RecordImmediateFailure(method, logmsg::kUnexpected);
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE Converter::SetCancel() {
    impl_->cancel.store(true);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Converter::GetError(BSTR* pbstrErrorCode) {
    static constexpr const char* kMethod = "Converter::GetError";
    try {
        if (pbstrErrorCode == nullptr) {
            RecordImmediateFailure(kMethod, logmsg::kInvalidPointer);
            return E_POINTER;
        }
        MutexLock lock(impl_->resultMutex);
        if (FAILED(impl_->result.DetailText(pbstrErrorCode)))
            throw std::bad_alloc();
        return S_OK;
    } catch (...) {
        RecordImmediateFailure(kMethod, logmsg::kUnexpected);
        return E_FAIL;
    }
}

}  // namespace tovrel
