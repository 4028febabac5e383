#include "component/com/AutomationConverter.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovrel/component/Converter.h>
#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/ComRef.h>
#include <tovrel/platform/Utf8.h>
#include <tovrel/platform/win/BindStatusCallbackBase.h>
#include "common/ErrorTable.h"
#include "common/RecordedError.h"
#include "common/Text.h"
#include "component/com/AutomationCollection.h"
#include "component/com/AutomationItems.h"
#include "definition/ColumnLabels.h"
#include "definition/FormTable.h"
#include "platform/FileSystem.h"

namespace tovrel {

namespace {

// The detail error text of a run that failed unexpectedly.
constexpr char16_t kUnexpectedErrorText[] = u"00000-000-HCD6000E";
// How deep a VARIANT by reference to a VARIANT is followed to the data.
constexpr int kMaxReferenceDepth = 4;

// The sink of one run: it signals OnStopBinding and keeps its result.
class RunSink final : public CountedObject<BindStatusCallbackBase> {
public:
    static RunSink* Create() {
        RunSink* sink = new (std::nothrow) RunSink();
        if (sink != nullptr && sink->stopped_ == nullptr) {
            sink->Release();
            return nullptr;
        }
        return sink;
    }

    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT hresult, LPCWSTR) override {
        result_ = hresult;
        SetEvent(stopped_);
        return S_OK;
    }

    // Waits for OnStopBinding, serving the apartment's calls meanwhile, and
    // returns the run's result.
    HRESULT Wait() {
        DWORD index = 0;
        HANDLE handles[] = {stopped_};
        if (FAILED(CoWaitForMultipleHandles(0, INFINITE, 1, handles, &index)))
            WaitForSingleObject(stopped_, INFINITE);
        return result_;
    }

private:
    RunSink() : stopped_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~RunSink() override {
        if (stopped_ != nullptr)
            CloseHandle(stopped_);
    }

    HANDLE stopped_;
    HRESULT result_ = E_FAIL;  // written on the worker before stopped_ is set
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

// The digits of text as a number (0 for none).
int32_t Number(std::u16string_view text) {
    int32_t value = 0;
    for (const char16_t c : text)
        if (c >= u'0' && c <= u'9')
            value = value * 10 + (c - u'0');
    return value;
}

// The entries "rrrrr-ccc-HCDnnnnE" of a detail error text.
std::vector<ErrorEntry> ParseErrorText(std::u16string_view text) {
    std::vector<ErrorEntry> entries;
    while (!text.empty()) {
        const size_t comma = text.find(u',');
        const std::u16string_view entry = text.substr(0, comma);
        text = comma == std::u16string_view::npos ? std::u16string_view() : text.substr(comma + 1);
        const size_t first = entry.find(u'-');
        const size_t second =
            first == std::u16string_view::npos ? first : entry.find(u'-', first + 1);
        if (second == std::u16string_view::npos)
            continue;
        ErrorEntry parsed;
        parsed.row = Number(entry.substr(0, first));
        parsed.column = Number(entry.substr(first + 1, second - first - 1));
        parsed.code = std::u16string(entry.substr(second + 1));
        parsed.message = ErrorTable::MessageOf(ErrorTable::MessageNoOf(parsed.code));
        entries.push_back(std::move(parsed));
    }
    return entries;
}

// An error at a column of a record (not about an argument or the file).
bool IsRecordError(const ErrorEntry& entry) {
    return entry.row > 0 && entry.row < RecordedError::kArgumentRow && entry.column > 0;
}

// The validation definition the run read, as the run names it from its
// arguments; empty for a kind without a form.
std::u16string ValidationPath(const std::u16string& folder, const std::u16string& kind,
                              const std::u16string& version) {
    const FormTableRow* form = FormTable::FindByKind(TrimText(kind));
    if (form == nullptr || form->form.empty())
        return std::u16string();
    return FileSystem::Join(TrimText(folder),
                            std::u16string(form->form) + u"_" + TrimText(version) + u"_vld.xml");
}

VARIANT DispatchItem(IDispatch* item) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = item;  // adopted by the list
    return v;
}

// A list of the entries as error items; column names looked up from the
// run's validation definition when a record's error needs one.
std::shared_ptr<VariantList> ErrorList(std::vector<ErrorEntry> entries,
                                       const std::u16string& vldPath) {
    std::map<int32_t, std::string> names;
    for (const ErrorEntry& entry : entries) {
        if (IsRecordError(entry) && !vldPath.empty()) {
            names = ColumnLabels::Read(vldPath);
            break;
        }
    }
    auto list = std::make_shared<VariantList>();
    for (ErrorEntry& entry : entries) {
        const auto name = names.find(entry.column);
        if (IsRecordError(entry) && name != names.end())
            entry.columnName = Utf8::ToUtf16(name->second);
        AutomationError* item = AutomationError::Create(std::move(entry));
        if (item == nullptr)
            throw std::bad_alloc();
        VARIANT v = DispatchItem(item);
        list->Adopt(v);
    }
    return list;
}

// The documents of the last conversion of core, in order.
std::shared_ptr<VariantList> DocumentList(CDICsvConvXML& core) {
    auto list = std::make_shared<VariantList>();
    for (bool first = true;; first = false) {
        BstrHolder line;
        BstrHolder xml;
        const HRESULT hr =
            first ? core.GetFirst(line.out(), xml.out()) : core.GetNext(line.out(), xml.out());
        if (FAILED(hr))
            throw std::bad_alloc();  // its only failure with pointers given
        if (SysStringLen(xml.get()) == 0)
            return list;  // past the last one
        AutomationDocument* item = AutomationDocument::Create(line.release(), xml.release());
        if (item == nullptr)
            throw std::bad_alloc();
        VARIANT v = DispatchItem(item);
        list->Adopt(v);
    }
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

HRESULT AutomationConverter::Start(CDICsvConvXML& core, const Arguments& arguments,
                                   IBindStatusCallback* sink) {
    switch (arguments.operation) {
        case Operation::kCheck:
            return core.CsvCheckToDeduction(arguments.csvPath, arguments.kind, arguments.version,
                                            arguments.definitions, sink);
        case Operation::kConvertFile:
            return core.CsvConvToDeduction(arguments.csvPath, arguments.kind, arguments.version,
                                           arguments.definitions, arguments.software,
                                           arguments.producer, arguments.output, sink);
        case Operation::kConvertData: {
            VariantHolder converted;
            return core.CsvConvToDeductionData(
                RunData(*arguments.data, *converted.get()), arguments.kind, arguments.version,
                arguments.definitions, arguments.software, arguments.producer, sink);
        }
    }
    return E_FAIL;
}

void AutomationConverter::Collect(CDICsvConvXML& core, const Arguments& arguments, bool succeeded,
                                  Outcome& outcome) {
    BstrHolder error;
    if (FAILED(core.GetError(error.out())))
        throw std::bad_alloc();  // its only failure with a pointer given
    outcome.errorText = error.text();
    outcome.errors =
        ErrorList(ParseErrorText(outcome.errorText),
                  ValidationPath(BstrText(arguments.definitions), BstrText(arguments.kind),
                                 BstrText(arguments.version)));
    // Read after the error text: handing out a document empties it.
    if (succeeded && arguments.operation != Operation::kCheck)
        outcome.documents = DocumentList(core);
    if (arguments.operation == Operation::kConvertFile)
        outcome.writtenFiles = TextList(static_cast<Converter&>(core).WrittenFiles());
}

HRESULT AutomationConverter::Run(const Arguments& arguments, VARIANT_BOOL* succeeded) {
    if (succeeded == nullptr)
        return E_POINTER;
    *succeeded = VARIANT_FALSE;
    if (running_)
        return HRESULT_FROM_WIN32(ERROR_BUSY);
    BusyScope busy(running_);
    try {
        ComRef<CDICsvConvXML> core;
        if (FAILED(Converter::CreateInstance(core.out())))
            throw std::bad_alloc();
        ComRef<RunSink> sink(RunSink::Create());
        if (!sink)
            throw std::bad_alloc();
        const HRESULT started = Start(*core.get(), arguments, sink.get());
        const HRESULT result = SUCCEEDED(started) ? sink->Wait() : started;
        auto outcome = std::make_unique<Outcome>();
        Collect(*core.get(), arguments, result == S_OK, *outcome);
        outcome_ = std::move(outcome);
        *succeeded = result == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    } catch (...) {
        RecordFailure();
        return E_OUTOFMEMORY;
    }
}

void AutomationConverter::RecordFailure() noexcept {
    try {
        outcome_->errorText = kUnexpectedErrorText;
        outcome_->errors = ErrorList(ParseErrorText(outcome_->errorText), std::u16string());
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
