// The creatable class Converter (Tovrel.Converter.1) for automation hosts:
// scripts and VBA cannot implement a progress sink, so each call here runs
// the operation to its end on the calling thread (the same run as
// CDCCsvConvXML's, without a worker, a sink or a cancel request) and keeps
// the run's outcome for the properties. A call on this object made while a
// run is in progress (from within it) fails with
// HRESULT_FROM_WIN32(ERROR_BUSY).
//
// Every call returns S_OK and *succeeded (VARIANT_TRUE when the run ended
// with S_OK, that is without errors), unless succeeded is null (E_POINTER)
// or memory ran out (E_OUTOFMEMORY; the properties then describe a run
// that failed with "00000-000-HCD6000E"). After the call:
// - ErrorText: the run's detail error text, as GetError gives it.
// - Errors: its entries in that order, each with the message of its code
//   and the name of its column (records' errors only).
// - Documents: the documents of a conversion that succeeded (GetFirst,
//   GetNext); none after a check.
// - WrittenFiles: the full paths that a file conversion wrote; none after
//   the other calls.
// Apartment-threaded: the methods are called on the thread that created
// the object.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "component/com/AutomationInterfaces.h"
#include "component/com/AutomationObject.h"
#include "component/com/VariantEnumerator.h"
#include "pipeline/RunOperation.h"

namespace tovrel {

class AutomationConverter final : public AutomationObject<ITovrelConverter, IID_ITovrelConverter> {
public:
    // Creates an object and hands out its interface riid: E_POINTER for a
    // null ppv, CLASS_E_NOAGGREGATION with an outer unknown, E_OUTOFMEMORY,
    // E_NOINTERFACE; *ppv is null after any failure.
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);

    HRESULT STDMETHODCALLTYPE Check(BSTR csvPath, BSTR kind, BSTR formVersion,
                                    BSTR definitionsFolder, VARIANT_BOOL* succeeded) override;
    HRESULT STDMETHODCALLTYPE ConvertFile(BSTR csvPath, BSTR kind, BSTR formVersion,
                                          BSTR definitionsFolder, BSTR softwareName,
                                          BSTR producerName, BSTR outputFolder,
                                          VARIANT_BOOL* succeeded) override;
    // data: a string, an array of strings (one record each), also a host's
    // array of Variants holding strings (VBScript, VBA) or a JScript array
    // of strings, which become an array of strings; anything else goes to
    // the run as it is, which fails with "00000-000-HCD6000E".
    HRESULT STDMETHODCALLTYPE ConvertData(VARIANT data, BSTR kind, BSTR formVersion,
                                          BSTR definitionsFolder, BSTR softwareName,
                                          BSTR producerName, VARIANT_BOOL* succeeded) override;
    HRESULT STDMETHODCALLTYPE get_ErrorText(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE get_Errors(ITovrelErrors** errors) override;
    HRESULT STDMETHODCALLTYPE get_Documents(ITovrelDocuments** documents) override;
    HRESULT STDMETHODCALLTYPE get_WrittenFiles(ITovrelTexts** files) override;

private:
    enum class Operation { kCheck, kConvertFile, kConvertData };
    struct Arguments {
        Operation operation;
        BSTR csvPath;
        const VARIANT* data;
        BSTR kind;
        BSTR version;
        BSTR definitions;
        BSTR software;
        BSTR producer;
        BSTR output;
    };
    struct Outcome;

    AutomationConverter();
    ~AutomationConverter() override;

    HRESULT Run(const Arguments& arguments, VARIANT_BOOL* succeeded);
    // The run's arguments, the CSV data as the run reads it.
    static RunOperation::Arguments RunArguments(const Arguments& arguments);
    // The run's errors, documents and files, taken from its outcome.
    static void Collect(const Arguments& arguments, RunOperation::Outcome& run, Outcome& outcome);
    // The outcome of a call that could not run for lack of memory.
    void RecordFailure() noexcept;

    std::unique_ptr<Outcome> outcome_;
    bool running_ = false;
};

}  // namespace tovrel
