// Times a file conversion through Tovrel.dll against the floor that any
// program writing the same files pays: a bare loop that creates each file
// under a temporary name, writes it, closes it and renames it into place.
// Under Wine both costs grow with the number of files in the folder (every
// lookup of a name that does not exist reads the folder), so the figure that
// matters is their ratio.
//
//   tovrel_file_conversion_bench DLL DEFINITIONS KIND VERSION CSV WORKFOLDER
//
// The DLL is loaded directly (no registration needed). The conversion
// writes into WORKFOLDER\dll, the loop the same names and bytes into
// WORKFOLDER\bare; both folders must not exist. Prints both times, their
// ratio and the time of the same conversion in memory (a data conversion,
// run first), which tells the conversion's own work from the files'; exits
// 1 when a conversion failed.
#include <initguid.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <tovrel/platform/win/BindStatusCallbackBase.h>
#include "TovrelLib_h.h"

namespace {

// How long the conversion may take before the program gives up.
constexpr DWORD kRunTimeoutMs = 600000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Signals OnStopBinding; lives on the stack of main, so counting is enough.
class StopWaiter final : public tovrel::BindStatusCallbackBase {
public:
    StopWaiter() : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~StopWaiter() { CloseHandle(done_); }
    StopWaiter(const StopWaiter&) = delete;
    StopWaiter& operator=(const StopWaiter&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT hresult, LPCWSTR) override {
        stop_ = hresult;
        SetEvent(done_);
        return S_OK;
    }

    bool Wait() { return WaitForSingleObject(done_, kRunTimeoutMs) == WAIT_OBJECT_0; }
    HRESULT stop() const { return stop_; }

private:
    HANDLE done_;
    HRESULT stop_ = E_UNEXPECTED;
};

CDICsvConvXML* CreateFromModule(const wchar_t* path) {
    const HMODULE module = LoadLibraryW(path);
    if (module == nullptr)
        return nullptr;
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // Through void*: the export's real type is the one named here.
    const auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (get == nullptr ||
        FAILED(get(CLSID_CDCCsvConvXML, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return nullptr;
    CDICsvConvXML* converter = nullptr;
    factory->CreateInstance(nullptr, IID_CDICsvConvXML, reinterpret_cast<void**>(&converter));
    factory->Release();
    return converter;
}

std::vector<std::pair<std::wstring, std::string>> ReadFolder(const std::wstring& folder) {
    std::vector<std::pair<std::wstring, std::string>> files;
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        std::string bytes(found.nFileSizeLow, '\0');
        const HANDLE file = CreateFileW((folder + L"\\" + found.cFileName).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD read = 0;
        if (file != INVALID_HANDLE_VALUE) {
            ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
            CloseHandle(file);
        }
        files.emplace_back(found.cFileName, std::move(bytes));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
}

// The CSV file's text (Shift_JIS decoded), as a host hands it to a data
// conversion; null when it cannot be read.
BSTR CsvText(const wchar_t* path) {
    const HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    const int length =
        MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(read), nullptr, 0);
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (text != nullptr)
        MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(read), text, length);
    return text;
}

// Runs one conversion to its end; its time in seconds, or a negative
// number when it failed.
template <class Start>
double TimeRun(Start start) {
    StopWaiter waiter;
    const Clock::time_point begin = Clock::now();
    const HRESULT started = start(&waiter);
    const bool ended = SUCCEEDED(started) && waiter.Wait();
    const double seconds = Seconds(begin);
    if (!ended || waiter.stop() != S_OK) {
        std::fprintf(stderr, "a conversion failed (0x%08lX)\n",
                     static_cast<unsigned long>(ended ? waiter.stop() : started));
        return -1;
    }
    return seconds;
}

// The floor: create, write, close, rename, file by file. False at the
// first failure.
bool BareLoop(const std::wstring& folder,
              const std::vector<std::pair<std::wstring, std::string>>& files) {
    unsigned number = 0;
    for (const auto& [name, bytes] : files) {
        std::wstring temporary = folder;
        temporary.append(L"\\~bench").append(std::to_wstring(++number)).append(L".tmp");
        const HANDLE file =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD wrote = 0;
        const bool written =
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) != 0;
        std::wstring target = folder;
        target.append(L"\\").append(name);
        if (!CloseHandle(file) || !written ||
            !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
            return false;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: tovrel_file_conversion_bench DLL DEFINITIONS KIND VERSION "
                     "CSV WORKFOLDER\n");
        return 2;
    }
    const std::wstring work = argv[6];
    const std::wstring viaDll = work + L"\\dll";
    const std::wstring bare = work + L"\\bare";
    if (!CreateDirectoryW(viaDll.c_str(), nullptr) || !CreateDirectoryW(bare.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create the work folders\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CDICsvConvXML* converter = CreateFromModule(argv[1]);
    if (converter == nullptr) {
        std::fprintf(stderr, "cannot create the object from the DLL\n");
        return 2;
    }
    BSTR csv = SysAllocString(argv[5]);
    BSTR kind = SysAllocString(argv[3]);
    BSTR version = SysAllocString(argv[4]);
    BSTR definitions = SysAllocString(argv[2]);
    BSTR software = SysAllocString(L"Tovrel bench");
    BSTR producer = SysAllocString(L"");
    BSTR output = SysAllocString(viaDll.c_str());
    // The same conversion without files first: what the file conversion
    // adds to it is the DLL's file work.
    VARIANT data;
    VariantInit(&data);
    data.vt = VT_BSTR;
    data.bstrVal = CsvText(argv[5]);
    const double inMemory = TimeRun([&](IBindStatusCallback* sink) {
        return converter->CsvConvToDeductionData(data, kind, version, definitions, software,
                                                 producer, sink);
    });
    VariantClear(&data);
    const double conversion = TimeRun([&](IBindStatusCallback* sink) {
        return converter->CsvConvToDeduction(csv, kind, version, definitions, software, producer,
                                             output, sink);
    });
    for (BSTR text : {csv, kind, version, definitions, software, producer, output})
        SysFreeString(text);
    if (inMemory < 0 || conversion < 0)
        return 1;

    const std::vector<std::pair<std::wstring, std::string>> files = ReadFolder(viaDll);
    const Clock::time_point loopStart = Clock::now();
    if (!BareLoop(bare, files)) {
        std::fprintf(stderr, "the bare loop failed (%lu)\n", GetLastError());
        return 1;
    }
    const double loop = Seconds(loopStart);
    std::printf(
        "file conversion through the DLL: %zu files in %.2f s (the same in memory: %.2f s); "
        "bare create+write+rename: %.2f s; ratio %.2f\n",
        files.size(), conversion, inMemory, loop, conversion / loop);
    // The worker thread may still be on its way out; the process ends
    // without unloading the module.
    return 0;
}
