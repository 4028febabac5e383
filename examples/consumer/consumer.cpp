// A host program that drives the Tovrel component: it converts a Shift_JIS
// CSV file of certificates into XML documents held in memory, shows the
// progress, and prints the errors of the run or the documents.
//
//   tovrel-consumer KIND VERSION CSVFILE [DEFINITIONS]
//
// DEFINITIONS defaults to the definitions installed with the component.
// Exit status: 0 converted, 1 the run found errors, 2 not started.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include <tovrel/component/Converter.h>
#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/ComRef.h>
#include <tovrel/platform/Utf8.h>

namespace {

// The progress sink. The component calls it from its worker thread:
// OnStartBinding first, OnProgress after each record, OnStopBinding last.
class Progress final : public IBindStatusCallback {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = nullptr;
        if (riid != IID_IUnknown && riid != IID_IBindStatusCallback)
            return E_NOINTERFACE;
        *ppvObject = static_cast<IBindStatusCallback*>(this);
        AddRef();
        return S_OK;
    }
    // The object lives on main's stack, and main waits for the worker before
    // it returns: the count only pairs the component's AddRef and Release.
    ULONG AddRef() override { return references_.AddRefImpl(); }
    ULONG Release() override { return references_.ReleaseImpl(); }

    HRESULT OnStartBinding(DWORD, IBinding*) override { return S_OK; }
    HRESULT OnProgress(ULONG record, ULONG records, ULONG, LPCWSTR) override {
        std::fprintf(stderr, "\rrecord %lu of %lu", static_cast<unsigned long>(record),
                     static_cast<unsigned long>(records));
        return S_OK;
    }
    HRESULT OnStopBinding(HRESULT result, LPCWSTR) override {
        std::fputc('\n', stderr);
        std::lock_guard lock(mutex_);
        result_ = result;
        stopped_ = true;
        stoppedChanged_.notify_all();
        return S_OK;
    }

    // The run's result: S_OK, or E_FAIL when it found errors.
    HRESULT WaitForStop() {
        std::unique_lock lock(mutex_);
        stoppedChanged_.wait(lock, [this] { return stopped_; });
        return result_;
    }

private:
    tovrel::UnknownImpl references_;
    std::mutex mutex_;
    std::condition_variable stoppedChanged_;
    bool stopped_ = false;
    HRESULT result_ = S_OK;
};

std::string Utf8Of(BSTR text) {
    return tovrel::Utf8::FromUtf16(tovrel::BstrText(text));
}

// Runs one conversion on the component and prints what it produced.
int Convert(CDICsvConvXML& converter, const char* kind, const char* version, const std::string& csv,
            const char* definitions) {
    // Texts cross the interface as BSTRs (UTF-16); BstrHolder frees them.
    // The CSV data is Shift_JIS text, handed over as one BSTR in a VARIANT.
    const tovrel::BstrHolder kindText(tovrel::Utf8::ToUtf16(kind));
    const tovrel::BstrHolder versionText(tovrel::Utf8::ToUtf16(version));
    const tovrel::BstrHolder folder(tovrel::Utf8::ToUtf16(definitions));
    const tovrel::BstrHolder software(u"Tovrel consumer example");
    const tovrel::BstrHolder producer(u"");
    VARIANT data;
    VariantInit(&data);
    data.vt = VT_BSTR;
    data.bstrVal = tovrel::BstrFromText(tovrel::CodePage932::ToWide(csv));

    Progress progress;
    HRESULT result =
        converter.CsvConvToDeductionData(data, kindText.get(), versionText.get(), folder.get(),
                                         software.get(), producer.get(), &progress);
    VariantClear(&data);  // the run works on a copy of its own
    const bool started = SUCCEEDED(result);
    if (started)
        result = progress.WaitForStop();

    // The errors first: GetFirst and GetNext empty the error text.
    tovrel::BstrHolder errors;
    converter.GetError(errors.out());
    const std::string entries = Utf8Of(errors.get());
    for (size_t begin = 0; begin < entries.size();) {
        const size_t end = std::min(entries.find(',', begin), entries.size());
        std::printf("error %s\n", entries.substr(begin, end - begin).c_str());
        begin = end + 1;
    }

    // The documents: pairs of result line and XML text, until both are empty.
    tovrel::BstrHolder line;
    tovrel::BstrHolder xml;
    int documents = 0;
    for (HRESULT got = converter.GetFirst(line.out(), xml.out());
         SUCCEEDED(got) && SysStringLen(line.get()) + SysStringLen(xml.get()) > 0;
         got = converter.GetNext(line.out(), xml.out())) {
        std::printf("document %d: %s\n%s\n", ++documents, Utf8Of(line.get()).c_str(),
                    Utf8Of(xml.get()).c_str());
    }

    // The worker still holds references to the component and to `progress`
    // for a moment after OnStopBinding.
    tovrel::WorkerCount::WaitUntilNone();
    if (!started)
        return 2;
    return SUCCEEDED(result) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: tovrel-consumer KIND VERSION CSVFILE [DEFINITIONS]\n");
        return 2;
    }
    std::ifstream file(argv[3], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "tovrel-consumer: cannot read %s\n", argv[3]);
        return 2;
    }
    const std::string csv{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

    // ComRef holds the one reference of the caller and releases it.
    tovrel::ComRef<CDICsvConvXML> converter;
    if (FAILED(tovrel::Converter::CreateInstance(converter.out())))
        return 2;
    return Convert(*converter.get(), argv[1], argv[2], csv,
                   argc == 5 ? argv[4] : TOVREL_DEFINITIONS_DIR);
}
