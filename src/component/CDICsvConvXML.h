// The component's interface: three long operations that run on a worker
// thread and report through the caller's IBindStatusCallback, and four short
// ones that hand out the outcome of the last run. COM-shaped, so it stays in
// the global namespace like the platform types it uses.
#pragma once

#include "platform/BindStatusCallback.h"
#include "platform/Bstr.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

// {7F1BE4B3-1DC0-49DF-95E3-D2BAD550CA1D}
inline constexpr IID IID_CDICsvConvXML = {
    0x7F1BE4B3, 0x1DC0, 0x49DF, {0x95, 0xE3, 0xD2, 0xBA, 0xD5, 0x50, 0xCA, 0x1D}};

struct CDICsvConvXML : IUnknown {
    // 1: validates a CSV file.
    virtual HRESULT CsvCheckToDeduction(BSTR bstrCsvFilePath, BSTR bstrDeductionType,
                                        BSTR bstrVersion, BSTR bstrPropertyFolderPath,
                                        IBindStatusCallback* pCallback) = 0;
    // 2: validates a CSV file and writes its documents into a folder.
    virtual HRESULT CsvConvToDeduction(BSTR bstrCsvFilePath, BSTR bstrDeductionType,
                                       BSTR bstrVersion, BSTR bstrPropertyFolderPath,
                                       BSTR bstrSoftNM, BSTR bstrSakuseiNM,
                                       BSTR bstrOutputFolderPath,
                                       IBindStatusCallback* pCallback) = 0;
    // 3, 4: the documents of the last conversion as (result line, XML text).
    virtual HRESULT GetFirst(BSTR* pbstrCsvData, BSTR* pbstrXmlData) = 0;
    virtual HRESULT GetNext(BSTR* pbstrCsvData, BSTR* pbstrXmlData) = 0;
    // 5: asks the running worker to stop.
    virtual HRESULT SetCancel() = 0;
    // 6: the detail error text of the last run.
    virtual HRESULT GetError(BSTR* pbstrErrorCode) = 0;
    // 7: validates CSV text held in memory (one BSTR, or a SAFEARRAY of one
    // BSTR per line) and keeps its documents in memory.
    virtual HRESULT CsvConvToDeductionData(VARIANT vCSVData, BSTR bstrDeductionType,
                                           BSTR bstrVersion, BSTR bstrPropertyFolderPath,
                                           BSTR bstrSoftNM, BSTR bstrSakuseiNM,
                                           IBindStatusCallback* pCallback) = 0;
};
