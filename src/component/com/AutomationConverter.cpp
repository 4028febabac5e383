#include "component/com/AutomationConverter.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/Utf8.h>
#include "common/DebugLog.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "common/RecordedError.h"
#include "common/RunContext.h"
#include "component/ComCsvData.h"
#include "component/com/AutomationCollection.h"
#include "component/com/AutomationItems.h"

namespace tovrel {

namespace {

// How deep a VARIANT by reference to a VARIANT is followed to the data.
constexpr int kMaxReferenceDepth = 4;

// A run of this class: nobody can cancel it, and nobody is told its
// progress.
class UncancelledRun final : public RunContext {
public:
    bool IsCancelled() const override { return false; }
    void ReportProgress(uint32_t, uint32_t) const override {}
};

struct BstrFree {
    void operator()(OLECHAR* text) const { SysFreeString(text); }
};
// An owned BSTR that a vector can hold.
using OwnedBstr = std::unique_ptr<OLECHAR, BstrFree>;

// An array of BSTRs made of the lines; null when there is no memory.
SAFEARRAY* StringArray(const std::vector<OwnedBstr>& lines) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(lines.size()));
    if (array == nullptr)
        return nullptr;
    for (LONG i = 0; i < static_cast<LONG>(lines.size()); ++i) {
        if (FAILED(SafeArrayPutElement(array, &i, lines[static_cast<size_t>(i)].get()))) {
            SafeArrayDestroy(array);
            return nullptr;
        }
    }
    return array;
}

// The strings of a one-dimensional array of Variants; false when it is
// not one or an element is not a string.
bool LinesOfVariantArray(SAFEARRAY* array, std::vector<OwnedBstr>& lines) {
    LONG lower = 0;
    LONG upper = -1;
    if (array == nullptr || SafeArrayGetDim(array) != 1 ||
        FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return false;
    for (LONG i = lower; i <= upper; ++i) {
        VariantHolder element;
        if (FAILED(SafeArrayGetElement(array, &i, element.get())) || element.get()->vt != VT_BSTR)
            return false;
        lines.emplace_back(element.get()->bstrVal);
        element.get()->vt = VT_EMPTY;  // the line owns it now
    }
    return true;
}

// Invokes a property get by name; false when the object has none.
bool GetProperty(IDispatch& object, const wchar_t* name, VARIANT& value) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return false;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return SUCCEEDED(object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                   &value, nullptr, nullptr));
}

// The strings of a script's array object (length, then the elements "0",
// "1", ... as properties); false when it is not one or an element is not a
// string.
bool LinesOfScriptArray(IDispatch* object, std::vector<OwnedBstr>& lines) {
    VariantHolder length;
    if (object == nullptr || !GetProperty(*object, L"length", *length.get()) ||
        FAILED(VariantChangeType(length.get(), length.get(), 0, VT_I4)) || length.get()->lVal < 0)
        return false;
    for (LONG i = 0; i < length.get()->lVal; ++i) {
        VariantHolder element;
        const std::wstring name = std::to_wstring(i);
        if (!GetProperty(*object, name.c_str(), *element.get()) || element.get()->vt != VT_BSTR)
            return false;
        lines.emplace_back(element.get()->bstrVal);
        element.get()->vt = VT_EMPTY;
    }
    return true;
}

// The data as the run takes it: a host's array of Variants or a script's
// array of strings is turned into an array of strings in converted;
// anything else is used as given. The VARIANT to hand to the run.
const VARIANT& RunData(const VARIANT& data, VARIANT& converted) {
    const VARIANT* value = &data;
    for (int depth = 0; value->vt == (VT_VARIANT | VT_BYREF) && value->pvarVal != nullptr &&
                        depth < kMaxReferenceDepth;
         ++depth)
        value = value->pvarVal;
    std::vector<OwnedBstr> lines;
    bool isList = false;
    if (value->vt == (VT_ARRAY | VT_VARIANT))
        isList = LinesOfVariantArray(value->parray, lines);
    else if (value->vt == (VT_ARRAY | VT_VARIANT | VT_BYREF))
        isList = value->pparray != nullptr && LinesOfVariantArray(*value->pparray, lines);
    else if (value->vt == VT_DISPATCH)
        isList = LinesOfScriptArray(value->pdispVal, lines);
    if (!isList)
        return data;
    SAFEARRAY* array = StringArray(lines);
    if (array == nullptr)
        throw std::bad_alloc();
    converted.vt = VT_ARRAY | VT_BSTR;
    converted.parray = array;
    return converted;
}

// The entries of a run's errors, with the messages of their codes and,
// for the errors of cells, the names of their columns.
std::vector<ErrorEntry> EntriesOf(const std::vector<RecordedError>& errors,
                                  const std::map<int32_t, std::string>& names) {
    std::vector<ErrorEntry> entries;
    entries.reserve(errors.size());
    for (const RecordedError& error : errors) {
        ErrorEntry entry;
        entry.row = error.row;
        entry.column = error.column;
        entry.code = ErrorTable::CodeOf(error.messageNo);
        entry.message = ErrorTable::MessageOf(error.messageNo);
        const auto name = names.find(error.column);
        if (error.ScopeOf() == RecordedError::Scope::kCell && name != names.end())
            entry.columnName = Utf8::ToUtf16(name->second);
        entries.push_back(std::move(entry));
    }
    return entries;
}

VARIANT DispatchItem(IDispatch* item) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = item;  // adopted by the list
    return v;
}

// A list of the entries as error items.
std::shared_ptr<VariantList> ErrorList(std::vector<ErrorEntry> entries) {
    auto list = std::make_shared<VariantList>();
    for (ErrorEntry& entry : entries) {
        AutomationError* item = AutomationError::Create(std::move(entry));
        if (item == nullptr)
            throw std::bad_alloc();
        VARIANT v = DispatchItem(item);
        list->Adopt(v);
    }
    return list;
}

// The documents of a conversion, in order (up to the first key without a
// document, as GetFirst and GetNext hand them out).
std::shared_ptr<VariantList> DocumentList(const DocumentStore& store) {
    auto list = std::make_shared<VariantList>();
    for (const DocumentKey& key : store.keys) {
        const auto found = store.documents.find(key);
        if (found == store.documents.end())
            break;
        BstrHolder line(BstrFromText(found->second.resultLine));
        BstrHolder xml(BstrFromText(found->second.Utf16Xml()));
        if (line.get() == nullptr || xml.get() == nullptr)
            throw std::bad_alloc();
        if (SysStringLen(xml.get()) == 0)
            break;
        AutomationDocument* item = AutomationDocument::Create(line.release(), xml.release());
        if (item == nullptr)
            throw std::bad_alloc();
        VARIANT v = DispatchItem(item);
        list->Adopt(v);
    }
    return list;
}

std::shared_ptr<VariantList> TextList(const std::vector<std::u16string>& texts) {
    auto list = std::make_shared<VariantList>();
    for (const std::u16string& text : texts) {
        VARIANT v;
        VariantInit(&v);
        v.bstrVal = BstrFromText(text);
        if (v.bstrVal == nullptr)
            throw std::bad_alloc();
        v.vt = VT_BSTR;
        list->Adopt(v);
    }
    return list;
}

// Hands out a new collection over list (none: an empty one) as its
// interface.
template <class Collection, class Interface>
HRESULT HandOutList(const std::shared_ptr<const VariantList>& list, Interface** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    try {
        *out = Collection::Create(list ? list : std::make_shared<const VariantList>());
    } catch (...) {
        // no memory for the empty list
    }
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Clears a flag when the scope ends.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

// The lists are null while empty.
struct AutomationConverter::Outcome {
    std::u16string errorText;
    std::shared_ptr<const VariantList> errors;
    std::shared_ptr<const VariantList> documents;
    std::shared_ptr<const VariantList> writtenFiles;
};

HRESULT AutomationConverter::Create(IUnknown* outer, REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    AutomationConverter* object = new (std::nothrow) AutomationConverter();
    if (object == nullptr)
        return E_OUTOFMEMORY;
    if (!object->outcome_) {
        object->Release();
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

AutomationConverter::AutomationConverter() : outcome_(new (std::nothrow) Outcome()) {}

AutomationConverter::~AutomationConverter() = default;

RunOperation::Arguments AutomationConverter::RunArguments(const Arguments& arguments) {
    RunOperation::Arguments a;
    a.csvFilePath = BstrText(arguments.csvPath);
    a.deductionType = BstrText(arguments.kind);
    a.version = BstrText(arguments.version);
    a.propertyFolderPath = BstrText(arguments.definitions);
    a.softwareName = BstrText(arguments.software);
    a.producerName = BstrText(arguments.producer);
    a.outputFolderPath = BstrText(arguments.output);
    if (arguments.operation == Operation::kConvertData) {
        VariantHolder converted;
        a.csvData = ComCsvData::TextOf(RunData(*arguments.data, *converted.get()));
    }
    return a;
}

void AutomationConverter::Collect(const Arguments& arguments, RunOperation::Outcome& run,
                                  Outcome& outcome) {
    outcome.errorText = ErrorCollector::DetailText(run.errors);
    outcome.errors = ErrorList(EntriesOf(run.errors, run.columnNames));
    if (run.end != RunOperation::End::kFailed && arguments.operation != Operation::kCheck)
        outcome.documents = DocumentList(run.documents);
    if (arguments.operation == Operation::kConvertFile)
        outcome.writtenFiles = TextList(run.documents.writtenFiles);
}

HRESULT AutomationConverter::Run(const Arguments& arguments, VARIANT_BOOL* succeeded) {
    if (succeeded == nullptr)
        return E_POINTER;
    *succeeded = VARIANT_FALSE;
    if (running_)
        return HRESULT_FROM_WIN32(ERROR_BUSY);
    BusyScope busy(running_);
    try {
        DebugLog::Init();
        // The log names a run as the component object names its own.
        RunOperation::Kind kind = RunOperation::Kind::kCheck;
        const char* method = "Converter::CsvCheckToDeductionInner";
        if (arguments.operation == Operation::kConvertFile) {
            kind = RunOperation::Kind::kConvertFile;
            method = "Converter::CsvConvToDeductionInner";
        } else if (arguments.operation == Operation::kConvertData) {
            kind = RunOperation::Kind::kConvertData;
            method = "Converter::CsvConvToDeductionDataInner";
        }
        RunOperation::Arguments runArguments = RunArguments(arguments);
        const UncancelledRun context;
        RunOperation::Outcome run = RunOperation::Run(kind, runArguments, context, method, {});
        auto outcome = std::make_unique<Outcome>();
        Collect(arguments, run, *outcome);
        outcome_ = std::move(outcome);
        *succeeded = run.end != RunOperation::End::kFailed ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    } catch (...) {
        RecordFailure();
        return E_OUTOFMEMORY;
    }
}

void AutomationConverter::RecordFailure() noexcept {
    try {
        const std::vector<RecordedError> unexpected = {RecordedError{0, 0, HCD6000E}};
        outcome_->errorText = ErrorCollector::DetailText(unexpected);
        outcome_->errors = ErrorList(EntriesOf(unexpected, {}));
    } catch (...) {
        outcome_->errors = nullptr;  // an empty collection cannot be had either
    }
    outcome_->documents = nullptr;
    outcome_->writtenFiles = nullptr;
}

HRESULT STDMETHODCALLTYPE AutomationConverter::Check(BSTR csvPath, BSTR kind, BSTR formVersion,
                                                     BSTR definitionsFolder,
                                                     VARIANT_BOOL* succeeded) {
    return Run({Operation::kCheck, csvPath, nullptr, kind, formVersion, definitionsFolder, nullptr,
                nullptr, nullptr},
               succeeded);
}

HRESULT STDMETHODCALLTYPE AutomationConverter::ConvertFile(BSTR csvPath, BSTR kind,
                                                           BSTR formVersion, BSTR definitionsFolder,
                                                           BSTR softwareName, BSTR producerName,
                                                           BSTR outputFolder,
                                                           VARIANT_BOOL* succeeded) {
    return Run({Operation::kConvertFile, csvPath, nullptr, kind, formVersion, definitionsFolder,
                softwareName, producerName, outputFolder},
               succeeded);
}

HRESULT STDMETHODCALLTYPE AutomationConverter::ConvertData(VARIANT data, BSTR kind,
                                                           BSTR formVersion, BSTR definitionsFolder,
                                                           BSTR softwareName, BSTR producerName,
                                                           VARIANT_BOOL* succeeded) {
    return Run({Operation::kConvertData, nullptr, &data, kind, formVersion, definitionsFolder,
                softwareName, producerName, nullptr},
               succeeded);
}

HRESULT STDMETHODCALLTYPE AutomationConverter::get_ErrorText(BSTR* text) {
    return CopyText(outcome_->errorText, text);
}

HRESULT STDMETHODCALLTYPE AutomationConverter::get_Errors(ITovrelErrors** errors) {
    return HandOutList<AutomationErrors>(outcome_->errors, errors);
}

HRESULT STDMETHODCALLTYPE AutomationConverter::get_Documents(ITovrelDocuments** documents) {
    return HandOutList<AutomationDocuments>(outcome_->documents, documents);
}

HRESULT STDMETHODCALLTYPE AutomationConverter::get_WrittenFiles(ITovrelTexts** files) {
    return HandOutList<AutomationTexts>(outcome_->writtenFiles, files);
}

}  // namespace tovrel
