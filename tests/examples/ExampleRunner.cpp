#include "ExampleRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "TestSupport.h"
#include "component/CCDCCsvConvXML.h"
#include "component/WorkerCount.h"
#include "platform/BindStatusCallback.h"
#include "platform/Bstr.h"
#include "platform/CodePage932.h"
#include "platform/UnknownImpl.h"
#include "platform/Variant.h"

namespace tovrel::test {

namespace {

constexpr std::chrono::seconds kRunLimit{120};  // the largest sample takes well under a second

// Counts progress and waits for the end of the run.
class StopSink final : public IBindStatusCallback {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (ppvObject == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IBindStatusCallback) {
            *ppvObject = static_cast<IBindStatusCallback*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return count_.AddRefImpl(); }
    ULONG Release() override {
        const ULONG count = count_.ReleaseImpl();
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT OnStartBinding(DWORD, IBinding*) override { return S_OK; }
    HRESULT OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override {
        std::lock_guard lock(mutex_);
        ++progress_;
        return S_OK;
    }
    HRESULT OnStopBinding(HRESULT hresult, LPCWSTR) override {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        result_ = hresult;
        changed_.notify_all();
        return S_OK;
    }
    // True when the run ended in time; then result and progress are set.
    bool Wait(HRESULT& result, unsigned& progress) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kRunLimit, [this] { return stopped_; }))
            return false;
        result = result_;
        progress = progress_;
        return true;
    }

private:
    ~StopSink() = default;

    UnknownImpl count_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;     // guarded by mutex_
    HRESULT result_ = E_FAIL;  // guarded by mutex_
    unsigned progress_ = 0;    // guarded by mutex_
};

// Releases a COM-shaped reference on every path.
template <class T>
struct Releaser {
    void operator()(T* p) const { p->Release(); }
};
template <class T>
using Held = std::unique_ptr<T, Releaser<T>>;

using Start = std::function<HRESULT(CDICsvConvXML*, IBindStatusCallback*)>;

RunOutcome Run(const Start& start) {
    RunOutcome outcome;
    CDICsvConvXML* raw = nullptr;
    if (CCDCCsvConvXML::CreateInstance(&raw) != S_OK || raw == nullptr) {
        ADD_FAILURE() << "the component object cannot be created";
        return outcome;
    }
    Held<CDICsvConvXML> object(raw);
    Held<StopSink> sink(new StopSink());
    outcome.started = start(object.get(), sink.get());
    if (SUCCEEDED(outcome.started) && !sink->Wait(outcome.stopped, outcome.progress))
        ADD_FAILURE() << "the run did not end within " << kRunLimit.count() << " s";

    BstrHolder error;
    EXPECT_EQ(object->GetError(error.out()), S_OK);
    outcome.error = Narrow(error.text());
    BstrHolder line, xml;
    EXPECT_EQ(object->GetFirst(line.out(), xml.out()), S_OK);
    while (SysStringLen(line.get()) > 0 || SysStringLen(xml.get()) > 0) {
        outcome.documents.push_back({Narrow(line.text()), Narrow(xml.text())});
        EXPECT_EQ(object->GetNext(line.out(), xml.out()), S_OK);
    }
    object.reset();
    EXPECT_TRUE(WorkerCount::WaitUntilNone(kRunLimit));
    return outcome;
}

std::u16string Wide(const std::filesystem::path& path) {
    return Widen(path.string());
}

}  // namespace

std::filesystem::path ExampleRunner::Definitions() {
    return std::filesystem::path(TOVREL_SOURCE_DIR) / "examples" / "definitions";
}

std::filesystem::path ExampleRunner::Sample(const std::string& name) {
    return std::filesystem::path(TOVREL_SOURCE_DIR) / "examples" / "csv" / name;
}

RunOutcome ExampleRunner::Check(const std::filesystem::path& csv, const std::string& kind,
                                const std::string& version) {
    const BstrHolder p(Wide(csv)), k(Widen(kind)), v(Widen(version)), d(Wide(Definitions()));
    return Run([&](CDICsvConvXML* object, IBindStatusCallback* sink) {
        return object->CsvCheckToDeduction(p.get(), k.get(), v.get(), d.get(), sink);
    });
}

RunOutcome ExampleRunner::Convert(const std::filesystem::path& csv, const std::string& kind,
                                  const std::string& version, const std::filesystem::path& output) {
    const BstrHolder p(Wide(csv)), k(Widen(kind)), v(Widen(version)), d(Wide(Definitions())),
        s(Widen(kSoftware)), n(u""), o(Wide(output));
    return Run([&](CDICsvConvXML* object, IBindStatusCallback* sink) {
        return object->CsvConvToDeduction(p.get(), k.get(), v.get(), d.get(), s.get(), n.get(),
                                          o.get(), sink);
    });
}

RunOutcome ExampleRunner::ConvertData(const std::filesystem::path& csv, const std::string& kind,
                                      const std::string& version) {
    const BstrHolder k(Widen(kind)), v(Widen(version)), d(Wide(Definitions())), s(Widen(kSoftware)),
        n(u"");
    VARIANT data;
    VariantInit(&data);
    data.vt = VT_BSTR;
    data.bstrVal = BstrFromText(CodePage932::ToWide(ReadFileBytes(csv)));
    RunOutcome outcome = Run([&](CDICsvConvXML* object, IBindStatusCallback* sink) {
        return object->CsvConvToDeductionData(data, k.get(), v.get(), d.get(), s.get(), n.get(),
                                              sink);
    });
    VariantClear(&data);
    return outcome;
}

}  // namespace tovrel::test
