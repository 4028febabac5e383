// A COM client of Tovrel.dll for the tests under Wine: it creates the
// component by its ProgID, as a host application does, and prints what it
// sees as one JSON object (UTF-8) on standard output.
//
//   client run MODE DEFINITIONS KIND VERSION INPUT [OUTPUT_FOLDER]
//       MODE: check | file | data | lines (direct calls on CDICsvConvXML)
//             invoke-check | invoke-file | invoke-data (IDispatch::Invoke,
//             as a script host calls)
//       {"stop", "calls", "onWorker", "progress", "error", "documents"}
//   client keys machine|user
//       every key and value that registration is known to write, in the
//       process's own registry view: {"keys": {"path": {"value": text}}}
//   client shell
//       the shell's answers: interfaces, ISupportErrorInfo, IObjectSafety,
//       aggregation, the type library, the exports; one line per check,
//       "ok ..." or "FAIL ...", exit status 1 when a check failed.
// The interface ids of this program are defined here (initguid.h), and
// windows.h comes before the headers that build on it.
#include <initguid.h>
#include <windows.h>

#include <cguid.h>
#include <objsafe.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include <tovrel/platform/win/BindStatusCallbackBase.h>
#include "TovrelLib_h.h"

namespace {

// Run and Shell look this name up through CLSIDFromProgID and do not use kClsid for creation, so a
// component that is not registered already fails at the lookup. Shell also checks that the id
// found this way equals kClsid.
constexpr const wchar_t* kProgId = L"qlv.CDCCsvConvXML.1";
// {D76EB4A7-A0E5-470D-A16F-E0789DE6AF9B}
constexpr CLSID kClsid = {
    0xD76EB4A7, 0xA0E5, 0x470D, {0xA1, 0x6F, 0xE0, 0x78, 0x9D, 0xE6, 0xAF, 0x9B}};
// {C4DFB0FC-BE56-4F1D-8CCC-3BC2DEF4D144}
constexpr GUID kLibid = {
    0xC4DFB0FC, 0xBE56, 0x4F1D, {0x8C, 0xCC, 0x3B, 0xC2, 0xDE, 0xF4, 0xD1, 0x44}};

// The string resource with the module's name.
constexpr UINT kModuleNameString = 100;

// How long a run may take before the client gives up on it.
constexpr DWORD kRunTimeoutMs = 120000;

// The first call only measures and the second converts into a buffer of exactly that size. The
// length is explicit, so zeros inside the text survive and no terminator is counted: one unit
// U+00E9 gives n = 2. Length 0 has to return early, because WideCharToMultiByte treats it as an
// error.
std::string Utf8(const wchar_t* text, size_t length) {
    if (length == 0)
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::string Utf8(const std::wstring& text) {
    return Utf8(text.data(), text.size());
}

// A BSTR carries its length in front of the characters, and SysStringLen gives 0 for a null one,
// so null comes out as an empty string. BSTR is just wchar_t*, so a plain non-const wchar_t* also
// selects this overload and would have its missing length prefix read; wrap such text in
// std::wstring first, as wmain does.
std::string Utf8(BSTR text) {
    return Utf8(text, SysStringLen(text));
}

// With -1 as input length the size counts the terminator: "abc" gives n = 4 and a string of 3. The
// second call writes all 4 units, the last being a zero on the string's own terminator. When the
// first call fails, n is 0 and the result is empty.
std::wstring Wide(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    return out;
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    // The escape takes 6 characters and the terminator, 7 in all, since c is below
                    // 0x20 here and four digits are enough.
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// The cast makes a failure code print as its eight unsigned digits, so E_POINTER reads 0x80004003
// and S_OK reads 0x00000000.
std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// Owns a BSTR.
class Bstr {
public:
    Bstr() = default;
    // Empty text gives an allocated BSTR of length 0, unlike the default constructor, which leaves
    // the pointer null. A failed allocation also leaves it null, and nothing is thrown for it.
    explicit Bstr(const std::wstring& text)
        : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(b_); }
    // A copy would hold the same pointer, and both destructors would free it.
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return b_; }
    // For passing as an [out] parameter. The callee overwrites the pointer without freeing what
    // was there, so the old string is freed first, which lets one Bstr serve several calls. A
    // pointer taken earlier with get() is dead after this.
    BSTR* out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }

private:
    BSTR b_ = nullptr;
};

// The client's progress sink. The component calls it on its worker thread;
// it notes that, counts the calls and signals the end of the run.
class Callback final : public tovrel::BindStatusCallbackBase {
public:
    // The event is manual-reset and starts unsignalled. It stays set once OnStopBinding has run,
    // so Wait also succeeds when the run ends before the client begins to wait. Nothing resets it,
    // so one Callback serves one run.
    Callback() : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Callback() {
        CloseHandle(done_);
        if (worker_ != nullptr)
            CloseHandle(worker_);
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The object lives on the client's stack; the count shows when the
    // component's worker has let go of it.
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }

    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override {
        Note("start");
        // A real handle is needed here: GetCurrentThread would return a pseudo handle that means
        // whichever thread uses it. This one can still be waited on after the thread has ended,
        // which CheckUnloadAfterARun depends on. The destructor closes it.
        worker_ = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override {
        ++progress_;
        Note(nullptr);
        return S_OK;
    }
    // The event must be set last. Wait returns to the client on it, and the client then reads
    // stop_ and calls_, which have no lock of their own.
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT hresult, LPCWSTR) override {
        stop_ = hresult;
        Note("stop");
        SetEvent(done_);
        return S_OK;
    }

    // Waits for OnStopBinding and for the worker to release the callback.
    bool Wait() {
        // This wait pumps no messages although the client's thread is a single-threaded apartment.
        // It works because the component calls the sink directly on its worker; calls marshalled
        // to this thread would need a message loop to arrive.
        if (WaitForSingleObject(done_, kRunTimeoutMs) != WAIT_OBJECT_0)
            return false;
        // The end signal is given from inside OnStopBinding, when the worker may still hold its
        // reference to this stack object. So the count is polled every 5 ms until only the
        // client's own 1 is left. This phase has its own time limit, in addition to the one for
        // the event.
        for (DWORD waited = 0; refs_.load() > 1 && waited < kRunTimeoutMs; waited += 5)
            Sleep(5);
        return refs_.load() == 1;
    }

    HRESULT stop() const { return stop_; }
    // The worker's thread, signalled when it has ended (null before the run).
    HANDLE worker() const { return worker_; }
    int progress() const { return progress_.load(); }
    const std::string& calls() const { return calls_; }
    // Every call came on a thread other than the one that started the run.
    bool onWorker() const { return sawCall_ && !onCaller_; }

private:
    // Records which thread made the call and, unless call is null, adds its name to the list.
    // OnProgress passes null, so a run with any number of progress calls still lists "start,stop".
    // The list is a plain string and relies on the callbacks not overlapping.
    void Note(const char* call) {
        if (call != nullptr) {
            if (!calls_.empty())
                calls_ += ',';
            calls_ += call;
        }
        sawCall_ = true;
        if (GetCurrentThreadId() == caller_)
            onCaller_ = true;
    }

    // Starts at 1 for the client itself, so a value of 1 means the component holds no reference;
    // Wait tests for just that.
    std::atomic<ULONG> refs_{1};
    HANDLE done_;
    // Taken when the object is built, so a Callback has to be constructed on the thread that
    // starts the run; otherwise onWorker compares with the wrong thread.
    const DWORD caller_ = GetCurrentThreadId();
    std::atomic<int> progress_{0};
    std::atomic<bool> sawCall_{false};
    std::atomic<bool> onCaller_{false};
    // Stays at this value until OnStopBinding arrives, so a run that never reported its end is
    // printed with "stop" 0x8000FFFF.
    HRESULT stop_ = E_UNEXPECTED;
    std::string calls_;        // written before done_ is set, read after
    HANDLE worker_ = nullptr;  // likewise
};

// Binary mode keeps line ends and code page 932 bytes as they are in the file. A file that cannot
// be opened gives the same empty string as an empty file.
std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return bytes;
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// The CSV file's Shift_JIS bytes as text, as a host that read it would
// hand it over.
std::wstring FromCodePage932(const std::string& bytes) {
    if (bytes.empty())
        return std::wstring();
    // Measures, then converts, with the byte count given, so no terminator is involved: the two
    // bytes 82 A0 give n = 1, the character U+3042. Empty input has returned above because the API
    // rejects a length of 0.
    const int n =
        MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

// CR LF, a lone CR and a lone LF each end one line and are dropped. Blank lines inside the text
// are kept, while a line end at the very end adds no empty line: "a\r\n\nb\n" gives "a", "" and
// "b". Quotes have no meaning here, so a line break inside a quoted field splits it too.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c != L'\r' && c != L'\n') {
            ++i;
            continue;
        }
        lines.emplace_back(text, start, i - start);
        // The second test comes after the bounds check, so a CR as the last character is not
        // followed by a read past the text. Taking CR LF as two separate ends would put an empty
        // line after each real one.
        i += (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size())
        lines.emplace_back(text, start, text.size() - start);
    return lines;
}

// A VARIANT holding the CSV text, or a SAFEARRAY of its lines.
HRESULT MakeCsvData(const std::wstring& path, bool asLines, VARIANT& data) {
    // Done before anything can fail, because Run calls VariantClear on the result whatever this
    // function returns. On the failing array paths the type is still VT_EMPTY and the clear does
    // nothing.
    VariantInit(&data);
    const std::wstring text = FromCodePage932(ReadFileBytes(path));
    if (!asLines) {
        data.vt = VT_BSTR;
        data.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // A null string counts as out of memory only when there was text to copy; for empty text a
        // null BSTR already means the same thing.
        return data.bstrVal != nullptr || text.empty() ? S_OK : E_OUTOFMEMORY;
    }
    const std::vector<std::wstring> lines = SplitLines(text);
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(lines.size()));
    if (array == nullptr)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(lines.size()); ++i) {
        // SafeArrayPutElement stores its own copy of the string, so the local one is freed at the
        // end of each round.
        Bstr line(lines[static_cast<size_t>(i)]);
        const HRESULT hr = SafeArrayPutElement(array, &i, line.get());
        if (FAILED(hr)) {
            // Also frees the strings stored so far. The VARIANT receives the array only after the
            // last element is in, so ownership is never shared between the two.
            SafeArrayDestroy(array);
            return hr;
        }
    }
    data.vt = VT_ARRAY | VT_BSTR;
    data.parray = array;
    return S_OK;
}

// IDispatch::Invoke by name, arguments in the order of the declaration.
HRESULT InvokeByName(IDispatch* dispatch, const wchar_t* name, std::vector<VARIANT> args,
                     VARIANT* result) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    // The name is resolved on each call, as a late-bound host does it, so a wrong dispatch id or a
    // missing name shows up here as a failure before anything is invoked.
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    // A shallow copy: the VARIANTs still point to the caller's strings and objects, and nothing is
    // freed here. For GetFirst the caller gives {csv, xml} and Invoke receives {xml, csv}.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());  // Invoke takes them last first
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                         static_cast<UINT>(reversed.size()), 0};
    EXCEPINFO exception{};
    UINT argError = 0;
    hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                          &exception, &argError);
    // A method's failure comes back as an exception that carries its
    // HRESULT, as a script host sees it.
    if (hr == DISP_E_EXCEPTION) {
        // This makes a failing method look the same to the caller whether it was called directly
        // or through Invoke: CheckNullCallback can expect plain E_POINTER. Failures of the
        // dispatch mechanism itself keep their own code. The three strings belong to the caller of
        // Invoke and must be freed.
        hr = exception.scode;
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    return hr;
}

// Must not be passed to VariantClear, which would free the string that the caller's Bstr frees as
// well.
VARIANT BstrArg(BSTR text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text;  // borrowed: the caller keeps it alive
    return v;
}

// Takes no reference, so like BstrArg this must not be cleared: VariantClear would release a
// reference that was never added. A null pointer is allowed and is how CheckNullCallback leaves
// the callback out.
VARIANT UnknownArg(IUnknown* unknown) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = unknown;
    return v;
}

// By reference, so the method stores its string straight into the caller's variable. Given
// Bstr::out(), the variable is already null and the Bstr owns whatever is written.
VARIANT BstrOutArg(BSTR* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR | VT_BYREF;
    v.pbstrVal = text;
    return v;
}

// The documents as JSON, fetched directly or through Invoke.
std::string Documents(CDICsvConvXML* object, bool invoke) {
    std::string out = "[";
    bool first = true;
    // GetFirst starts the listing and GetNext continues it, so first may only turn false after a
    // document was received. The loop ends on a failure or when both strings are empty; a document
    // with just one of the two is still listed.
    for (;;) {
        // Declared inside the loop so that each round frees the strings of the one before.
        Bstr csv;
        Bstr xml;
        HRESULT hr;
        if (invoke) {
            hr = InvokeByName(object, first ? L"GetFirst" : L"GetNext",
                              {BstrOutArg(csv.out()), BstrOutArg(xml.out())}, nullptr);
        } else {
            hr = first ? object->GetFirst(csv.out(), xml.out())
                       : object->GetNext(csv.out(), xml.out());
        }
        if (FAILED(hr) || (SysStringLen(csv.get()) == 0 && SysStringLen(xml.get()) == 0))
            break;
        if (!first)
            out += ',';
        out += "{\"csv\":" + Json(Utf8(csv.get())) + ",\"xml\":" + Json(Utf8(xml.get())) + "}";
        first = false;
    }
    return out + "]";
}

// The Invoke path starts from an empty VARIANT, so a call that fails or returns something other
// than a string gives an empty text. Here the VARIANT owns what came back, unlike the argument
// VARIANTs, so it is cleared after the text has been copied out.
std::string ErrorText(CDICsvConvXML* object, bool invoke) {
    if (!invoke) {
        Bstr error;
        object->GetError(error.out());
        return Utf8(error.get());
    }
    VARIANT result;
    VariantInit(&result);
    InvokeByName(object, L"GetError", {}, &result);
    const std::string text = result.vt == VT_BSTR ? Utf8(result.bstrVal) : std::string();
    VariantClear(&result);
    return text;
}

// Creates the object, starts one run, waits for its end, then collects the error text and the
// documents. The status is 2 for missing arguments, 1 when creation or start fails or the run does
// not end in time, and 0 when it ended. A run that ended with a failure still gives 0; its code is
// in "stop".
int Run(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "client run MODE DEFINITIONS KIND VERSION INPUT [OUTPUT]\n");
        return 2;
    }
    const std::string mode = argv[2];
    Bstr definitions(Wide(argv[3]));
    Bstr kind(Wide(argv[4]));
    Bstr version(Wide(argv[5]));
    const std::wstring input = Wide(argv[6]);
    Bstr inputPath(input);
    Bstr output(Wide(argc > 7 ? argv[7] : ""));
    Bstr software(L"Tovrel example");
    Bstr producer(L"");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // "invoke-check" gives invoke = true and, with the 7 characters cut off, operation "check",
    // which then selects the same branches as the direct mode.
    const bool invoke = mode.rfind("invoke-", 0) == 0;
    const std::string operation = invoke ? mode.substr(7) : mode;

    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kProgId, &clsid);
    CDICsvConvXML* object = nullptr;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_CDICsvConvXML,
                              reinterpret_cast<void**>(&object));
    if (FAILED(hr)) {
        std::printf("{\"create\":\"%s\"}\n", Hex(hr).c_str());
        return 1;
    }

    Callback callback;
    VARIANT data;
    VariantInit(&data);
    // For "check" and "file" the VARIANT stays empty and unused, since those calls read the input
    // through its path. "data" and "lines" differ only in what is built here and share the last
    // branch of the call.
    if (operation == "data" || operation == "lines")
        hr = MakeCsvData(input, operation == "lines", data);
    if (SUCCEEDED(hr)) {
        if (!invoke) {
            if (operation == "check")
                hr = object->CsvCheckToDeduction(inputPath.get(), kind.get(), version.get(),
                                                 definitions.get(), &callback);
            else if (operation == "file")
                hr = object->CsvConvToDeduction(inputPath.get(), kind.get(), version.get(),
                                                definitions.get(), software.get(), producer.get(),
                                                output.get(), &callback);
            else
                hr = object->CsvConvToDeductionData(data, kind.get(), version.get(),
                                                    definitions.get(), software.get(),
                                                    producer.get(), &callback);
        } else {
            const VARIANT sink = UnknownArg(&callback);
            if (operation == "check")
                hr = InvokeByName(object, L"CsvCheckToDeduction",
                                  {BstrArg(inputPath.get()), BstrArg(kind.get()),
                                   BstrArg(version.get()), BstrArg(definitions.get()), sink},
                                  nullptr);
            else if (operation == "file")
                hr = InvokeByName(
                    object, L"CsvConvToDeduction",
                    {BstrArg(inputPath.get()), BstrArg(kind.get()), BstrArg(version.get()),
                     BstrArg(definitions.get()), BstrArg(software.get()), BstrArg(producer.get()),
                     BstrArg(output.get()), sink},
                    nullptr);
            else
                hr = InvokeByName(
                    object, L"CsvConvToDeductionData",
                    {data, BstrArg(kind.get()), BstrArg(version.get()), BstrArg(definitions.get()),
                     BstrArg(software.get()), BstrArg(producer.get()), sink},
                    nullptr);
        }
    }
    // The run may still be going on the worker when this frees the text. That is in order under
    // COM's rules: an [in] argument belongs to the caller and is valid only during the call, so
    // the component has to copy what it needs for longer. InvokeByName left the ownership here as
    // well.
    VariantClear(&data);
    // A start that was refused is taken to bring no callbacks, so this path does not wait; waiting
    // for an end signal would last until the time limit.
    if (FAILED(hr)) {
        std::printf("{\"started\":\"%s\"}\n", Hex(hr).c_str());
        object->Release();
        return 1;
    }
    const bool ended = callback.Wait();
    // GetError first: GetFirst and GetNext empty the detail error text.
    const std::string error = ErrorText(object, invoke);
    const std::string documents = Documents(object, invoke);
    object->Release();
    std::printf(
        "{\"ended\":%s,\"stop\":\"%s\",\"calls\":%s,\"onWorker\":%s,\"progress\":%d,"
        "\"error\":%s,\"documents\":%s}\n",
        ended ? "true" : "false", Hex(callback.stop()).c_str(), Json(callback.calls()).c_str(),
        callback.onWorker() ? "true" : "false", callback.progress(), Json(error).c_str(),
        documents.c_str());
    // Tells only whether the run ended and the callback was let go. The caller has to read "stop"
    // for the outcome of the conversion.
    return ended ? 0 : 1;
}

// ---- registry ----

std::wstring GuidText(const GUID& guid) {
    // The text form is 38 characters with its braces, 39 with the terminator, so 40 is enough. The
    // braces are wanted, because registry key names below CLSID, TypeLib and Interface have them.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// Every key below root\path, with its values, into keys.
void ListTree(HKEY root, const std::wstring& path,
              std::map<std::wstring, std::map<std::wstring, std::wstring>>& keys) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    // Creates the entry even when the key has no values, so an empty key still shows in the output
    // as {}. A key that does not exist has already returned and is simply absent.
    std::map<std::wstring, std::wstring>& values = keys[path];
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // Has to be set again in each round, because the call replaces it with the length of the
        // name it found. The same holds for valueBytes.
        DWORD nameLength = 256;
        BYTE value[2048];
        DWORD valueBytes = sizeof value;
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, value, &valueBytes) !=
            ERROR_SUCCESS)
            break;
        std::wstring text;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            // The size is in bytes and may or may not include a terminator, depending on who wrote
            // the value. "1.0" stored with one is 8 bytes, so 4 units, and the loop below trims it
            // to 3.
            text.assign(reinterpret_cast<const wchar_t*>(value), valueBytes / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
        } else {
            text = L"(type " + std::to_wstring(type) + L")";
        }
        // A key's default value is enumerated with an empty name, so it gets a visible one in the
        // output.
        values[nameLength == 0 ? L"(default)" : std::wstring(name, nameLength)] = text;
    }
    // The names are gathered first and the key is closed before the recursion, so however deep the
    // tree is, only one of its keys is open at a time.
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        children.emplace_back(name, nameLength);
    }
    RegCloseKey(key);
    for (const std::wstring& child : children)
        ListTree(root, path + L"\\" + child, keys);
}

// Reads the machine's or the user's classes directly, not the merged HKEY_CLASSES_ROOT, so that
// the two kinds of registration can be told apart. The word "user" selects the current user and
// anything else the machine. No classes key at all counts as nothing registered, not as an error.
int Keys(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const bool user = std::string(argv[2]) == "user";
    HKEY classes = nullptr;
    if (RegOpenKeyExW(user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, L"Software\\Classes", 0,
                      KEY_READ, &classes) != ERROR_SUCCESS) {
        std::printf("{\"keys\":{}}\n");
        return 0;
    }
    // Sorted maps make the output independent of the order in which the registry enumerates.
    std::map<std::wstring, std::map<std::wstring, std::wstring>> keys;
    // The literals are wrapped in std::wstring because the braced list needs a single element
    // type, and the concatenated entries are already std::wstring.
    for (const std::wstring& path :
         {std::wstring(L"qlv.CDCCsvConvXML.1"), std::wstring(L"qlv.CDCCsvConvXML"),
          L"CLSID\\" + GuidText(kClsid), L"TypeLib\\" + GuidText(kLibid),
          L"Interface\\" + GuidText(IID_CDICsvConvXML), std::wstring(L"Tovrel.Converter.1"),
          std::wstring(L"Tovrel.Converter"), L"CLSID\\" + GuidText(CLSID_Converter)})
        ListTree(classes, path, keys);
    for (const IID* iid : {&IID_ITovrelConverter, &IID_ITovrelErrors, &IID_ITovrelError,
                           &IID_ITovrelDocuments, &IID_ITovrelDocument, &IID_ITovrelTexts})
        ListTree(classes, L"Interface\\" + GuidText(*iid), keys);
    RegCloseKey(classes);
    std::string out = "{\"keys\":{";
    bool firstKey = true;
    for (const auto& [path, values] : keys) {
        if (!firstKey)
            out += ',';
        out += Json(Utf8(path));
        out += ":{";
        firstKey = false;
        bool firstValue = true;
        for (const auto& [name, value] : values) {
            if (!firstValue)
                out += ',';
            out += Json(Utf8(name));
            out += ':';
            out += Json(Utf8(value));
            firstValue = false;
        }
        out += "}";
    }
    std::printf("%s}}\n", out.c_str());
    return 0;
}

// ---- the shell ----

int gFailures = 0;

// Counts a failure and goes on, so one run reports every check it reaches. The total in gFailures
// decides the exit status of Shell.
void Expect(bool passed, const std::string& what) {
    std::printf("%s %s\n", passed ? "ok" : "FAIL", what.c_str());
    if (!passed)
        ++gFailures;
}

// Compares for equality, not with SUCCEEDED, because several checks depend on telling S_FALSE from
// S_OK. The code is printed in either case, as in "ok DllCanUnloadNow with an object alive ->
// 0x00000001".
void ExpectHr(HRESULT got, HRESULT want, const std::string& what) {
    Expect(got == want,
           what + " -> " + Hex(got) + (got == want ? "" : " (want " + Hex(want) + ")"));
}

// An outer object that aggregates the component.
class Outer final : public IUnknown {
public:
    // Plays the controlling object: it answers IUnknown with itself, which gives the pair one
    // identity, and passes other requests to the inner unknown. Before CheckAggregation has set
    // inner, for instance while the component is being created, those requests get E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        ++queries;
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner != nullptr ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    // The object lives on the stack, so the count frees nothing; CheckAggregation reads it to see
    // where the component's references go.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }

    // Borrowed: CheckAggregation keeps the reference and releases it through its own variable.
    IUnknown* inner = nullptr;
    std::atomic<ULONG> refs{1};
    std::atomic<int> queries{0};
};

void CheckInterfaces(IUnknown* object) {
    struct Case {
        const IID* iid;
        const char* name;
        HRESULT want;
    };
    const Case cases[] = {
        {&IID_IUnknown, "IUnknown", S_OK},
        {&IID_IDispatch, "IDispatch", S_OK},
        {&IID_CDICsvConvXML, "CDICsvConvXML", S_OK},
        {&IID_ISupportErrorInfo, "ISupportErrorInfo", S_OK},
        {&IID_IObjectSafety, "IObjectSafety", S_OK},
        {&IID_IPersist, "IPersist", E_NOINTERFACE},
        {&IID_IClassFactory, "IClassFactory", E_NOINTERFACE},
    };
    // COM compares objects by their IUnknown pointer, so asking for IUnknown through any interface
    // must give this same pointer. The reference is held to the end, so the address stays valid
    // for every comparison.
    IUnknown* identity = nullptr;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    for (const Case& c : cases) {
        IUnknown* found = nullptr;
        const HRESULT hr = object->QueryInterface(*c.iid, reinterpret_cast<void**>(&found));
        ExpectHr(hr, c.want, std::string("QueryInterface ") + c.name);
        // For the two interfaces that are expected to be refused, found stays null and there is no
        // identity to compare.
        if (found != nullptr) {
            IUnknown* again = nullptr;
            found->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again));
            Expect(again == identity, std::string("one identity through ") + c.name);
            again->Release();
            found->Release();
        }
    }
    identity->Release();
}

void CheckErrorInfo(IUnknown* object) {
    ISupportErrorInfo* info = nullptr;
    object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&info));
    ExpectHr(info->InterfaceSupportsErrorInfo(IID_CDICsvConvXML), S_OK,
             "InterfaceSupportsErrorInfo(CDICsvConvXML)");
    // S_FALSE is the answer "no" and is itself a success code, so only an exact comparison can
    // tell it from a yes.
    ExpectHr(info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE,
             "InterfaceSupportsErrorInfo(IDispatch)");
    info->Release();
}

void CheckObjectSafety(IUnknown* object) {
    IObjectSafety* safety = nullptr;
    object->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety));
    DWORD supported = 99;
    DWORD enabled = 99;
    ExpectHr(safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled), E_POINTER,
             "GetInterfaceSafetyOptions, null supported");
    ExpectHr(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, nullptr), E_POINTER,
             "GetInterfaceSafetyOptions, null enabled");
    // The 99 shows whether the call wrote its outputs: the next check wants both to be 0 even
    // though the call fails with E_NOINTERFACE.
    supported = enabled = 99;
    ExpectHr(safety->GetInterfaceSafetyOptions(IID_IPersist, &supported, &enabled), E_NOINTERFACE,
             "GetInterfaceSafetyOptions(IPersist)");
    Expect(supported == 0 && enabled == 0, "no options for an interface it lacks");
    supported = enabled = 99;
    ExpectHr(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK,
             "GetInterfaceSafetyOptions(IDispatch)");
    Expect(supported == 0 && enabled == 0, "supports and enables no safety option");

    struct Case {
        const IID* iid;
        DWORD mask;
        DWORD enable;
        HRESULT want;
        const char* what;
    };
    // The mask says which option bits to change and the second number gives their new values. A
    // bit outside the mask is ignored, which is why mask 0 with value 3 succeeds. Clearing is
    // accepted because nothing is ever enabled, while mask 3 with value 2 fails, as it asks for
    // one bit to be set.
    const Case cases[] = {
        {&IID_IPersist, 0, 0, E_NOINTERFACE, "an interface it lacks"},
        {&IID_IDispatch, 4, 0, E_FAIL, "an unknown option bit"},
        {&IID_IDispatch, 1, 1, E_FAIL, "enabling untrusted callers"},
        {&IID_IDispatch, 2, 2, E_FAIL, "enabling untrusted data"},
        {&IID_IDispatch, 3, 2, E_FAIL, "enabling one of two"},
        {&IID_IDispatch, 3, 0, S_OK, "clearing both"},
        {&IID_IDispatch, 0, 3, S_OK, "an empty mask"},
        {&IID_CDICsvConvXML, 1, 0, S_OK, "clearing on CDICsvConvXML"},
    };
    for (const Case& c : cases) {
        ExpectHr(safety->SetInterfaceSafetyOptions(*c.iid, c.mask, c.enable), c.want,
                 std::string("SetInterfaceSafetyOptions, ") + c.what);
    }
    safety->GetInterfaceSafetyOptions(IID_CDICsvConvXML, &supported, &enabled);
    Expect(supported == 0 && enabled == 0, "still nothing enabled");
    safety->Release();
}

// An outer object may only ask for IUnknown when it creates an inner one, since that is the
// pointer through which it controls the inner object's life. The first creation asks for another
// interface and has to be refused; the second one follows the rule.
void CheckAggregation(const CLSID& clsid) {
    Outer outer;
    IUnknown* inner = nullptr;
    ExpectHr(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_CDICsvConvXML,
                              reinterpret_cast<void**>(&inner)),
             CLASS_E_NOAGGREGATION, "aggregated creation asking for CDICsvConvXML");
    ExpectHr(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&inner)),
             S_OK, "aggregated creation");
    if (inner == nullptr)
        return;
    outer.inner = inner;
    CDICsvConvXML* object = nullptr;
    ExpectHr(inner->QueryInterface(IID_CDICsvConvXML, reinterpret_cast<void**>(&object)), S_OK,
             "inner unknown hands out CDICsvConvXML");
    // The count was 1 from the start and the interface just handed out added 1. It shows that
    // AddRef on an aggregated interface goes to the outer object and not to the component's own
    // count.
    Expect(outer.refs.load() == 2, "its reference counts on the outer object");
    IUnknown* controlling = nullptr;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&controlling));
    Expect(controlling == &outer, "its IUnknown is the outer object's");
    Expect(outer.queries.load() >= 1, "QueryInterface goes to the outer object");
    // The query above raised the outer count to 3. This release brings it to 2 and the one on
    // object to 1, the value checked afterwards.
    controlling->Release();
    ExpectHr(object->SetCancel(), S_OK, "the aggregated object works");
    object->Release();
    Expect(outer.refs.load() == 1, "references given back to the outer object");
    // The inner unknown is the one interface that does not delegate. Its count covers only the
    // reference from creation, so 0 here means that the component has been destroyed.
    Expect(inner->Release() == 0, "the inner unknown ends the object");
}

void CheckTypeLibrary(IDispatch* dispatch) {
    UINT count = 0;
    ExpectHr(dispatch->GetTypeInfoCount(&count), S_OK, "GetTypeInfoCount");
    Expect(count == 1, "one type information");
    ITypeInfo* info = nullptr;
    ExpectHr(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK, "GetTypeInfo");
    if (info == nullptr)
        return;
    // The order matters: the name at index i must have dispatch id i + 1, so GetFirst at index 2
    // is expected to have id 3. A new method goes at the place of its id, and the loop bound has
    // to grow with the list.
    const wchar_t* names[] = {L"CsvCheckToDeduction",
                              L"CsvConvToDeduction",
                              L"GetFirst",
                              L"GetNext",
                              L"SetCancel",
                              L"GetError",
                              L"CsvConvToDeductionData"};
    for (int i = 0; i < 7; ++i) {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR name[] = {const_cast<LPOLESTR>(names[i])};
        dispatch->GetIDsOfNames(IID_NULL, name, 1, LOCALE_USER_DEFAULT, &id);
        Expect(id == i + 1, Utf8(names[i]) + " has dispatch id " + std::to_string(i + 1));
        Bstr help;
        info->GetDocumentation(i + 1, nullptr, help.out(), nullptr, nullptr);
        // The space in the literal is part of the expected text and also ends the last escape,
        // since a \x escape takes in every hexadecimal digit that follows it.
        const std::wstring want = std::wstring(L"\x30e1\x30bd\x30c3\x30c9 ") + names[i];
        Expect(help.get() != nullptr && want == help.get(),
               "help string of " + Utf8(names[i]) + ": " + Utf8(help.get()));
    }
    DISPID unknown = 0;
    LPOLESTR bad[] = {const_cast<LPOLESTR>(L"NoSuchMethod")};
    ExpectHr(dispatch->GetIDsOfNames(IID_NULL, bad, 1, LOCALE_USER_DEFAULT, &unknown),
             DISP_E_UNKNOWNNAME, "GetIDsOfNames of an unknown name");

    TYPEATTR* attributes = nullptr;
    info->GetTypeAttr(&attributes);
    const WORD wanted = TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
    // All three flags must be set, and further ones are allowed. The attributes are checked for
    // null first, so a failed GetTypeAttr counts as a failed check.
    Expect(attributes != nullptr && (attributes->wTypeFlags & wanted) == wanted,
           "CDICsvConvXML is dual and non-extensible, flags " +
               std::to_string(attributes != nullptr ? attributes->wTypeFlags : 0));
    if (attributes != nullptr)
        info->ReleaseTypeAttr(attributes);

    ITypeLib* library = nullptr;
    UINT index = 0;
    info->GetContainingTypeLib(&library, &index);
    if (library != nullptr) {
        Bstr name;
        // Index -1 asks for the documentation of the library itself instead of one of its types.
        library->GetDocumentation(-1, name.out(), nullptr, nullptr, nullptr);
        Expect(name.get() != nullptr && std::wstring(L"TovrelLib") == name.get(),
               "library name " + Utf8(name.get()));
        TLIBATTR* libAttributes = nullptr;
        library->GetLibAttr(&libAttributes);
        Expect(libAttributes != nullptr && libAttributes->wMajorVerNum == 1 &&
                   libAttributes->wMinorVerNum == 0 && IsEqualGUID(libAttributes->guid, kLibid),
               "library id and version 1.0");
        if (libAttributes != nullptr)
            library->ReleaseTLibAttr(libAttributes);
        // Stays null when the library does not describe the class. The attributes then stay null
        // too, and the check below fails without either pointer being used.
        ITypeInfo* coclass = nullptr;
        library->GetTypeInfoOfGuid(kClsid, &coclass);
        TYPEATTR* classAttributes = nullptr;
        if (coclass != nullptr)
            coclass->GetTypeAttr(&classAttributes);
        Expect(classAttributes != nullptr && classAttributes->typekind == TKIND_COCLASS &&
                   (classAttributes->wTypeFlags & TYPEFLAG_FCANCREATE) != 0,
               "CDCCsvConvXML is a creatable class");
        if (classAttributes != nullptr)
            coclass->ReleaseTypeAttr(classAttributes);
        if (coclass != nullptr)
            coclass->Release();
        library->Release();
    }
    info->Release();
}

void CheckNullCallback(CDICsvConvXML* object) {
    VARIANT result;
    VariantInit(&result);
    Bstr empty(L"");
    ExpectHr(InvokeByName(object, L"CsvCheckToDeduction",
                          {BstrArg(empty.get()), BstrArg(empty.get()), BstrArg(empty.get()),
                           BstrArg(empty.get()), UnknownArg(nullptr)},
                          nullptr),
             E_POINTER, "Invoke CsvCheckToDeduction without a callback");
    // Read directly after the refused call, whose error it should be. The text also shows that a
    // call rejected before any run starts still leaves an error behind.
    Expect(ErrorText(object, true) == "00000-000-HCD6000E", "then GetError is the HCD6000E");
    ExpectHr(InvokeByName(object, L"SetCancel", {}, &result), S_OK, "Invoke SetCancel");
}

// After a run the module may go only when the worker's thread has ended: its
// exit still runs the module's code.
void CheckUnloadAfterARun(IClassFactory* factory, HRESULT(STDAPICALLTYPE* canUnloadNow)()) {
    CDICsvConvXML* object = nullptr;
    factory->CreateInstance(nullptr, IID_CDICsvConvXML, reinterpret_cast<void**>(&object));
    if (object == nullptr) {
        Expect(false, "an object for the unload check");
        return;
    }
    Callback callback;
    // The outcome of the run does not matter here, only that a worker is started and ends, so
    // empty arguments are enough and stop() is not looked at.
    Bstr empty(L"");
    const HRESULT started =
        object->CsvCheckToDeduction(empty.get(), empty.get(), empty.get(), empty.get(), &callback);
    const bool ended = SUCCEEDED(started) && callback.Wait();
    object->Release();
    Expect(ended && callback.worker() != nullptr, "a run on a worker thread ends");
    // With the object released, only the worker's thread can still need the module. The thread is
    // tested with no wait at the very moment of the first S_OK; any pause in between could let it
    // end and hide an answer given too early. threadEnded starts as true so that a module which
    // never becomes unloadable fails only the first of the two checks.
    bool unloadable = false;
    bool threadEnded = true;
    for (DWORD waited = 0; ended && !unloadable && waited < kRunTimeoutMs; waited += 1) {
        unloadable = canUnloadNow() == S_OK;
        if (unloadable)
            threadEnded = WaitForSingleObject(callback.worker(), 0) == WAIT_OBJECT_0;
        else
            Sleep(1);
    }
    Expect(unloadable, "DllCanUnloadNow after the run");
    Expect(threadEnded, "DllCanUnloadNow is S_OK only once the worker's thread has ended");
}

// The server's exports, called directly on the registered module.
void CheckExports(const CLSID& clsid) {
    HKEY key = nullptr;
    wchar_t path[MAX_PATH * 2] = {};
    // One character less than the array holds. The array starts zeroed, so the path is terminated
    // even if the registry value was stored without a terminator.
    DWORD bytes = sizeof path - sizeof(wchar_t);
    const std::wstring server = L"CLSID\\" + GuidText(clsid) + L"\\InprocServer32";
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &bytes);
        RegCloseKey(key);
    }
    // Takes a reference of its own on the module, which keeps the function pointers below valid
    // until FreeLibrary. Each way out after this point therefore has to free it.
    HMODULE module = LoadLibraryW(path);
    Expect(module != nullptr, "the registered module loads");
    if (module == nullptr)
        return;
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    // Through a plain function pointer type, which every signature converts
    // from without a warning.
    using Plain = void (*)();
    const auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<Plain>(GetProcAddress(module, "DllGetClassObject")));
    const auto canUnloadNow = reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<Plain>(GetProcAddress(module, "DllCanUnloadNow")));
    for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer",
                             "DllUnregisterServer", "DllInstall"})
        Expect(GetProcAddress(module, name) != nullptr, std::string("export ") + name);
    if (getClassObject == nullptr || canUnloadNow == nullptr) {
        FreeLibrary(module);
        return;
    }
    // The module's resources: its name, the type library, the manifest
    // (resource type 24, RT_MANIFEST).
    wchar_t name[32] = {};
    // Returns the length without the terminator, or 0 when the string is missing, which then
    // compares as an empty name and fails the check.
    const int nameLength = LoadStringW(module, kModuleNameString, name, 32);
    Expect(std::wstring(name, nameLength > 0 ? nameLength : 0) == L"Tovrel",
           "string 100 is the module name");
    Expect(FindResourceW(module, MAKEINTRESOURCEW(1), L"TYPELIB") != nullptr,
           "type library resource 1");
    const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24));
    const char* manifestText =
        manifest != nullptr ? static_cast<const char*>(LockResource(LoadResource(module, manifest)))
                            : nullptr;
    // Resource data has no terminator, so the length comes from SizeofResource. The bytes lie in
    // the loaded module and are not freed here.
    const std::string manifestBody =
        manifestText != nullptr ? std::string(manifestText, SizeofResource(module, manifest)) : "";
    Expect(manifestBody.find("level=\"asInvoker\" uiAccess=\"false\"") != std::string::npos,
           "manifest: asInvoker, no UI access");

    // Registration restores the caller's thread locale.
    using RegisterServer = HRESULT(STDAPICALLTYPE*)();
    const auto registerServer = reinterpret_cast<RegisterServer>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")));
    const LCID callerLocale = MAKELCID(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), SORT_DEFAULT);
    // Saved so that the test leaves its own thread as it found it. The check compares with the
    // locale set just below, which registration has to put back if it changes it.
    const LCID before = GetThreadLocale();
    SetThreadLocale(callerLocale);
    if (registerServer != nullptr)
        ExpectHr(registerServer(), S_OK, "DllRegisterServer again");
    Expect(GetThreadLocale() == callerLocale, "the thread locale is restored after registration");
    SetThreadLocale(before);

    ExpectHr(getClassObject(clsid, IID_IClassFactory, nullptr), E_POINTER,
             "DllGetClassObject with a null pointer");
    void* none = nullptr;
    // An interface id stands in for a class id here, as a value that names no class of the module.
    ExpectHr(getClassObject(IID_IDispatch, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE,
             "DllGetClassObject of another class");
    IClassFactory* first = nullptr;
    IClassFactory* second = nullptr;
    getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&first));
    getClassObject(clsid, IID_IUnknown, reinterpret_cast<void**>(&second));
    // Both pointers are compared as IUnknown, which is what makes them comparable. Each request
    // added a reference, so first and second are both released further down.
    Expect(first != nullptr && static_cast<IUnknown*>(first) == second,
           "one class factory per process");
    if (first != nullptr) {
        IUnknown* object = nullptr;
        ExpectHr(first->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
                 S_OK, "IClassFactory::CreateInstance");
        // The answers that follow also show that references to the class factory do not keep the
        // module loaded: first and second are held throughout, yet S_OK is expected as soon as the
        // object is gone. Only live objects, server locks and, in the next test, the worker's
        // thread count.
        ExpectHr(canUnloadNow(), S_FALSE, "DllCanUnloadNow with an object alive");
        if (object != nullptr)
            object->Release();
        ExpectHr(canUnloadNow(), S_OK, "DllCanUnloadNow after the last release");
        first->LockServer(TRUE);
        ExpectHr(canUnloadNow(), S_FALSE, "DllCanUnloadNow with a server lock");
        first->LockServer(FALSE);
        ExpectHr(canUnloadNow(), S_OK, "DllCanUnloadNow after the unlock");
        CheckUnloadAfterARun(first, canUnloadNow);
        first->Release();
    }
    if (second != nullptr)
        second->Release();
    FreeLibrary(module);
}

// The automation class: created by its version-independent ProgID, no
// aggregation, the answers of its calls and collections at their edges.
void CheckAutomationClass() {
    CLSID clsid{};
    ExpectHr(CLSIDFromProgID(L"Tovrel.Converter", &clsid), S_OK,
             "CLSIDFromProgID(Tovrel.Converter)");
    Expect(IsEqualCLSID(clsid, CLSID_Converter), "the automation class id");
    Outer outer;
    IUnknown* inner = nullptr;
    ExpectHr(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&inner)),
             CLASS_E_NOAGGREGATION, "the automation class is not aggregated");
    ITovrelConverter* converter = nullptr;
    ExpectHr(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITovrelConverter,
                              reinterpret_cast<void**>(&converter)),
             S_OK, "CoCreateInstance(Tovrel.Converter)");
    if (converter == nullptr)
        return;
    Bstr text;
    ExpectHr(converter->get_ErrorText(text.out()), S_OK, "ErrorText of a new object");
    Expect(SysStringLen(text.get()) == 0, "is empty");
    Bstr empty(L"");
    ExpectHr(converter->Check(empty.get(), empty.get(), empty.get(), empty.get(), nullptr),
             E_POINTER, "Check without a place for its answer");
    // A run that fails answers False; the call itself succeeds. (The empty
    // kind is found before the data's type.)
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 5;
    // Starts as True so that the False expected below has to have been written by the call.
    VARIANT_BOOL succeeded = VARIANT_TRUE;
    ExpectHr(converter->ConvertData(number, empty.get(), empty.get(), empty.get(), empty.get(),
                                    empty.get(), &succeeded),
             S_OK, "ConvertData with a number and no kind");
    Expect(succeeded == VARIANT_FALSE, "answers False");
    converter->get_ErrorText(text.out());
    Expect(text.get() != nullptr && std::wstring(L"99999-002-HCD6026E") == text.get(),
           "ErrorText " + Utf8(text.get()));
    ITovrelErrors* errors = nullptr;
    converter->get_Errors(&errors);
    LONG count = 0;
    if (errors != nullptr)
        errors->get_Count(&count);
    Expect(count == 1, "one error");
    ITovrelError* error = nullptr;
    if (errors != nullptr) {
        // The collection counts from 0, so with one error only index 0 is valid, and both its
        // neighbours, 1 and -1, must be refused.
        ExpectHr(errors->get_Item(1, &error), E_INVALIDARG, "Item(Count)");
        ExpectHr(errors->get_Item(-1, &error), E_INVALIDARG, "Item(-1)");
        ExpectHr(errors->get_Item(0, &error), S_OK, "Item(0)");
    }
    if (error != nullptr) {
        LONG row = -1;
        error->get_Row(&row);
        Bstr code;
        Bstr columnName;
        error->get_Code(code.out());
        error->get_ColumnName(columnName.out());
        // The row and the code are the same values that the error text above shows as its first
        // and last part, 99999 and HCD6026E.
        Expect(row == 99999 && std::wstring(L"HCD6026E") == code.get() &&
                   SysStringLen(columnName.get()) == 0,
               "the error: an argument's (row 99999), HCD6026E, no column name");
        error->Release();
    }
    if (errors != nullptr)
        errors->Release();
    ITovrelDocuments* documents = nullptr;
    converter->get_Documents(&documents);
    // Set to -1 so that the 0 expected below can only come from get_Count, not from a collection
    // that was never returned.
    count = -1;
    if (documents != nullptr) {
        documents->get_Count(&count);
        documents->Release();
    }
    Expect(count == 0, "no documents");
    converter->Release();
}

int Shell() {
    CLSID clsid{};
    ExpectHr(CLSIDFromProgID(kProgId, &clsid), S_OK, "CLSIDFromProgID");
    Expect(IsEqualCLSID(clsid, kClsid), "the class id");
    CDICsvConvXML* object = nullptr;
    ExpectHr(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_CDICsvConvXML,
                              reinterpret_cast<void**>(&object)),
             S_OK, "CoCreateInstance");
    if (object == nullptr)
        return 1;
    // The checks share one object, which is released before the aggregation test. CheckExports
    // expects DllCanUnloadNow to answer S_OK, so each object created earlier must be gone by then;
    // a reference leaked in any check before it would show up there.
    CheckInterfaces(object);
    CheckErrorInfo(object);
    CheckObjectSafety(object);
    CheckTypeLibrary(object);
    CheckNullCallback(object);
    object->Release();
    CheckAggregation(clsid);
    CheckAutomationClass();
    CheckExports(clsid);
    std::printf("%s: %d failed\n", gFailures == 0 ? "shell ok" : "shell FAILED", gFailures);
    return gFailures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** wideArgv) {
    // The arguments as UTF-8, whatever the ANSI code page.
    std::vector<std::string> args;
    // The explicit std::wstring matters: a bare wchar_t* would select the BSTR overload of Utf8,
    // which reads a length in front of the text that these strings do not have.
    for (int i = 0; i < argc; ++i)
        args.push_back(Utf8(std::wstring(wideArgv[i])));
    // Collected only after args is complete, because a growing vector moves its strings and
    // pointers taken earlier would dangle. They stay valid while args lives. The array has no
    // closing null pointer, so the commands must go by argc.
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    char** argv = pointers.data();
    if (argc < 2) {
        std::fprintf(stderr, "client run|keys|shell ...\n");
        return 2;
    }
    // A single-threaded apartment, as a desktop application's main thread.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    const std::string command = argv[1];
    // Kept when the command is unknown, so that case ends with the same status as a wrong call.
    int status = 2;
    if (command == "run")
        status = Run(argc, argv);
    else if (command == "keys")
        status = Keys(argc, argv);
    else if (command == "shell")
        status = Shell();
    // Sends the report out before CoUninitialize, which may unload the component's module, so
    // nothing that happens there can cost output already printed. The commands have released their
    // interface pointers by now, as they must before COM is closed.
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
