// The component object behind CDICsvConvXML. A long operation copies its
// arguments into a job and starts a worker thread; the worker drives one
// RunPipeline per run under the object lock and publishes the run's
// outcome (detail error text, documents) for GetError, GetFirst, GetNext.
// The operations' contracts are those of CDICsvConvXML.h. Callers create
// the object with CreateInstance and use it through CDICsvConvXML only;
// the rest of this class is the object's inside.
//
// Threads: the interface's operations may be called from any thread, also
// while a run is in progress and from inside the run's callbacks; the run
// bodies of one object follow each other. The callback a long operation
// receives is AddRef'ed by the job and released when its run has ended.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <tovrel/component/CDICsvConvXML.h>
// Not needed here: a host implements its callback's reference count with
// it, and has always had it with the facade.
#include <tovrel/platform/UnknownImpl.h>

namespace tovrel {

class DocumentStore;
class ErrorCollector;
class Job;
class RunPipeline;

class Converter : public DispatchImpl<CDICsvConvXML, IID_CDICsvConvXML> {
public:
    // S_OK: *out is a new object with reference count 1, which the caller
    // owns and Releases; it has no documents and a null detail error text.
    // E_POINTER when out is null; E_OUTOFMEMORY (*out null) when there is
    // no memory. Reads TOVREL_OUTPUT, which switches the debug log on.
    static HRESULT CreateInstance(CDICsvConvXML** out);

    // IUnknown: answers IID_IUnknown and IID_CDICsvConvXML (E_NOINTERFACE
    // otherwise, *ppvObject null). The last Release deletes the object; a
    // running worker holds a reference of its own, so the caller may
    // Release during a run.

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE CsvCheckToDeduction(BSTR bstrCsvFilePath, BSTR bstrDeductionType,
                                                  BSTR bstrVersion, BSTR bstrPropertyFolderPath,
                                                  IBindStatusCallback* pCallback) override;
    HRESULT STDMETHODCALLTYPE CsvConvToDeduction(BSTR bstrCsvFilePath, BSTR bstrDeductionType,
                                                 BSTR bstrVersion, BSTR bstrPropertyFolderPath,
                                                 BSTR bstrSoftNM, BSTR bstrSakuseiNM,
                                                 BSTR bstrOutputFolderPath,
                                                 IBindStatusCallback* pCallback) override;
    HRESULT STDMETHODCALLTYPE GetFirst(BSTR* pbstrCsvData, BSTR* pbstrXmlData) override;
    HRESULT STDMETHODCALLTYPE GetNext(BSTR* pbstrCsvData, BSTR* pbstrXmlData) override;
    HRESULT STDMETHODCALLTYPE SetCancel() override;
    HRESULT STDMETHODCALLTYPE GetError(BSTR* pbstrErrorCode) override;
    HRESULT STDMETHODCALLTYPE CsvConvToDeductionData(VARIANT vCSVData, BSTR bstrDeductionType,
                                                     BSTR bstrVersion, BSTR bstrPropertyFolderPath,
                                                     BSTR bstrSoftNM, BSTR bstrSakuseiNM,
                                                     IBindStatusCallback* pCallback) override;

    // For hosts that use this class in-process (not part of the COM
    // interface); meant for the time after OnStopBinding.
    // True when the last long operation was cancelled: it ended through its
    // cancel path (or never started its body), so that a conversion left no
    // documents and no file. A cancel request that came after the run's
    // outcome was settled does not count.
    bool LastRunCancelled() const;
    // The full paths of the files the last file conversion put into its
    // output folder (the XML files in writing order, then the result list);
    // empty after a data conversion and after a failed or cancelled one
    // that kept none. A check leaves the list as it was.
    std::vector<std::u16string> WrittenFiles() const;

protected:
    Converter();
    virtual ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The pipeline object of one run. Virtual so that a test can end a run
    // through an exception.
    virtual std::unique_ptr<RunPipeline> CreateManager(ErrorCollector& errors);

private:
    // The reference count, the cancel flag, the locks and the last run's
    // outcome.
    struct Impl;

    enum class Operation { kCheck, kConvFile, kConvData };

    // Fills a job and starts its worker; the immediate result of a long
    // operation.
    HRESULT StartJob(Operation operation, const char* method, IBindStatusCallback* callback,
                     BSTR csvFilePath, const VARIANT* csvData, BSTR deductionType, BSTR version,
                     BSTR propertyFolderPath, BSTR softwareName, BSTR producerName,
                     BSTR outputFolderPath);
    HRESULT LaunchWorker(Operation operation, std::unique_ptr<Job> job, const char* method);

    static void RunWorker(Operation operation, std::unique_ptr<Job> job, Converter* self);

    // One run on the worker thread, under the object lock; clears the
    // job's copy of the caller's CSV data once it is read.
    HRESULT RunBody(Operation operation, Job& job);
    void Publish(const std::u16string& detail, DocumentStore* documents);

    // The immediate failure of an operation on the caller's thread:
    // HCD6000E becomes the detail error text, with a debug-log line.
    void RecordImmediateFailure(const char* method, const char* message);
    HRESULT HandOutDocument(bool first, BSTR* pbstrCsvData, BSTR* pbstrXmlData);

    std::unique_ptr<Impl> impl_;
};

}  // namespace tovrel
