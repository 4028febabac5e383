// The component's interface: three long operations that run on a worker
// thread and report through the caller's IBindStatusCallback, and four short
// ones that hand out the outcome of the last run. COM-shaped, so it lives
// where the platform types it uses live (ComNamespace.h).
//
// What every long operation (1, 2, 7) promises:
// - It returns at once. S_OK: the run was started, and its callback gets
//   OnStartBinding, OnProgress after each record and, last, OnStopBinding
//   with S_OK (the run succeeded, or was cancelled) or E_FAIL (it found
//   errors; GetError tells which). E_POINTER (pCallback is null) or E_FAIL
//   (no memory for the job, no thread): nothing was started, no callback
//   call is made, and the detail error text is "00000-000-HCD6000E".
// - The caller keeps every argument: texts and the CSV data are copied
//   before the call returns, so they may be freed at once. A null BSTR is
//   the empty text. The arguments are checked by the run, not by the call:
//   a wrong kind, version or folder ends the run with E_FAIL and an error at
//   row 99999, column = the argument's number (1 = the first argument).
// - A started run holds a reference to this object and to pCallback until
//   its worker thread ends, just after OnStopBinding has returned; the
//   callback is called on that thread only. Waiting for OnStopBinding, and
//   then for tovrel::WorkerCount::WaitUntilNone before a callback on the
//   stack goes away, is the caller's part.
// - Starting clears the cancel flag. Runs take turns: one started while
//   another is going (on this object or any other in the process) sends
//   OnStartBinding at once and then waits for its turn.
// - After OnStopBinding, GetError returns the run's detail error text: empty
//   after success or cancellation, otherwise the sorted, comma-separated
//   entries "rrrrr-ccc-HCDnnnnE" (record, column, code; at most 100000).
#pragma once

#include <tovrel/platform/BindStatusCallback.h>
#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/DispatchImpl.h>
#include <tovrel/platform/Unknown.h>
#include <tovrel/platform/Variant.h>

TOVREL_COM_BEGIN

// {7F1BE4B3-1DC0-49DF-95E3-D2BAD550CA1D}
inline constexpr IID IID_CDICsvConvXML = {
    0x7F1BE4B3, 0x1DC0, 0x49DF, {0x95, 0xE3, 0xD2, 0xBA, 0xD5, 0x50, 0xCA, 0x1D}};

// Dual: on Windows it derives from IDispatch, and the type library
// describes it.
struct CDICsvConvXML : DualInterfaceBase {
    // 1: validates the CSV file bstrCsvFilePath (Shift_JIS) of kind
    // bstrDeductionType ("001" to "006") and form version bstrVersion against
    // the definitions in bstrPropertyFolderPath. The documents of an earlier
    // conversion stay as they are.
    virtual HRESULT STDMETHODCALLTYPE CsvCheckToDeduction(BSTR bstrCsvFilePath,
                                                          BSTR bstrDeductionType, BSTR bstrVersion,
                                                          BSTR bstrPropertyFolderPath,
                                                          IBindStatusCallback* pCallback) = 0;
    // 2: as 1, and when the file is free of errors writes one UTF-8 XML file
    // per document and the result list into bstrOutputFolderPath; bstrSoftNM
    // and bstrSakuseiNM (software and producer name) go into every document.
    // When the run ends, its documents replace those of the last conversion
    // (GetFirst, GetNext): a failed or cancelled run leaves none at all. Files
    // a failed run had already written stay; a cancelled run removes every
    // file it wrote.
    virtual HRESULT STDMETHODCALLTYPE CsvConvToDeduction(BSTR bstrCsvFilePath,
                                                         BSTR bstrDeductionType, BSTR bstrVersion,
                                                         BSTR bstrPropertyFolderPath,
                                                         BSTR bstrSoftNM, BSTR bstrSakuseiNM,
                                                         BSTR bstrOutputFolderPath,
                                                         IBindStatusCallback* pCallback) = 0;
    // 3, 4: the documents of the last finished conversion, one per call, as
    // its line of the result list (*pbstrCsvData) and its XML text without
    // the XML declaration (*pbstrXmlData). GetFirst starts at the first
    // document, GetNext goes on; past the last one, with no documents, or
    // GetNext before any GetFirst since the conversion, both texts come back
    // empty (not null) and the position stays.
    // S_OK: both are new BSTRs that the caller frees (SysFreeString), and the
    // detail error text is emptied, so read GetError first. E_POINTER (an out
    // pointer is null; the other one is set to null) or E_FAIL (no memory;
    // both set to null): the detail error text becomes "00000-000-HCD6000E"
    // and the position stays. A run in progress is not seen: it publishes
    // its documents when it ends.
    virtual HRESULT STDMETHODCALLTYPE GetFirst(BSTR* pbstrCsvData, BSTR* pbstrXmlData) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNext(BSTR* pbstrCsvData, BSTR* pbstrXmlData) = 0;
    // 5: asks the running worker to stop and returns S_OK at once, without
    // waiting. The run stops at its next record or step and ends with
    // OnStopBinding(S_OK) and an empty detail error text; a cancelled
    // conversion keeps no documents and removes the files it wrote. Cancelled
    // before its body began, a run changes nothing (its callback still gets
    // OnStartBinding and OnStopBinding). The next long operation clears the
    // flag, so a SetCancel with no run going has no lasting effect.
    virtual HRESULT STDMETHODCALLTYPE SetCancel() = 0;
    // 6: *pbstrErrorCode = a copy of the detail error text of the last run
    // (or of the last failed call), which the caller frees; a null BSTR on a
    // new object. S_OK, and nothing changes. E_POINTER (null pointer): the
    // detail error text becomes "00000-000-HCD6000E". E_FAIL (no memory):
    // *pbstrErrorCode is null and the detail error text becomes that too.
    virtual HRESULT STDMETHODCALLTYPE GetError(BSTR* pbstrErrorCode) = 0;
    // 7: as 2, but the CSV comes in vCSVData, as one BSTR holding the whole
    // text or as a one-dimensional SAFEARRAY of BSTR with one record per
    // element (no line ends); the BSTR may also come by reference, and
    // either inside a VARIANT by reference. Any other type fails the run with
    // "00000-000-HCD6000E". The text is the CSV file's characters
    // (decoded from Shift_JIS), within the file's size limit. Nothing is
    // written to disk: the documents stay in memory for GetFirst and GetNext.
    virtual HRESULT STDMETHODCALLTYPE CsvConvToDeductionData(
        VARIANT vCSVData, BSTR bstrDeductionType, BSTR bstrVersion, BSTR bstrPropertyFolderPath,
        BSTR bstrSoftNM, BSTR bstrSakuseiNM, IBindStatusCallback* pCallback) = 0;
};

TOVREL_COM_END
