// A short client of Tovrel.dll: checks a CSV file and prints the detail
// error text. Build it with a Windows C++ compiler against TovrelLib_h.h,
// the header that an IDL compiler makes of TovrelLib.idl (it ships beside
// this file), for example with mingw-w64 for the x64 package (one line):
//
//   x86_64-w64-mingw32-g++ -std=c++17 -municode -static
//       -o ExampleClient.exe ExampleClient.cpp -lole32 -loleaut32 -luuid
//
// (README-Windows.md has the x86 line and how to make the header again.)
//
//   ExampleClient.exe C:\data\kind005.csv 005 1.0 C:\Tovrel\definitions
//
// The component reports through IBindStatusCallback on a worker thread of
// its own, so the sink must accept calls from another thread; here it only
// signals an event when the run has ended.
#include <initguid.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "TovrelLib_h.h"

class Progress final : public IBindStatusCallback {
public:
    Progress() : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Progress() { CloseHandle(done_); }
    HRESULT Wait() {
        WaitForSingleObject(done_, INFINITE);
        return result_;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback)) {
            *ppv = static_cast<IBindStatusCallback*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of wmain, longer than the run.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG done, ULONG total, ULONG, LPCWSTR) override {
        std::fprintf(stderr, "\rrecord %lu of %lu", done, total);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT hr, LPCWSTR) override {
        result_ = hr;
        SetEvent(done_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

private:
    HANDLE done_;
    HRESULT result_ = E_FAIL;
};

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "ExampleClient CSVFILE KIND VERSION DEFINITIONS\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid;
    CDICsvConvXML* converter = nullptr;
    HRESULT hr = CLSIDFromProgID(L"qlv.CDCCsvConvXML.1", &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_CDICsvConvXML,
                              reinterpret_cast<void**>(&converter));
    if (FAILED(hr)) {
        std::fprintf(stderr, "the component is not registered (0x%08lX)\n", hr);
        return 2;
    }
    BSTR csv = SysAllocString(argv[1]);
    BSTR kind = SysAllocString(argv[2]);
    BSTR version = SysAllocString(argv[3]);
    BSTR definitions = SysAllocString(argv[4]);
    Progress progress;
    hr = converter->CsvCheckToDeduction(csv, kind, version, definitions, &progress);
    if (SUCCEEDED(hr))
        hr = progress.Wait();  // the run's result, from OnStopBinding
    BSTR errors = nullptr;
    converter->GetError(&errors);
    std::fwprintf(stdout, L"\n%ls\n", SUCCEEDED(hr) ? L"no errors" : (errors ? errors : L""));
    SysFreeString(errors);
    SysFreeString(definitions);
    SysFreeString(version);
    SysFreeString(kind);
    SysFreeString(csv);
    converter->Release();
    CoUninitialize();
    return SUCCEEDED(hr) ? 0 : 1;
}
