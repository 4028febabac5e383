/*
 * Builds the argument strings for one check or conversion, starts it on a newly created COM object
 * and gathers what the object reports into a RunOutcome. The three public operations differ in the
 * component call they wrap in a lambda; a shared function creates the object, waits on the
 * callback, reads the error text and documents, and gives the object up. The argument strings
 * belong to the public methods and so outlast the run. Trouble with the procedure itself becomes a
 * gtest failure, while the outcome of the operation is left to the caller to judge.
 */
#include "ExampleRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <tovrel/component/Converter.h>
#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Variant.h>
#include "../component/TestCallback.h"
#include "TestSupport.h"

namespace tovrel::test {

namespace {

constexpr std::chrono::seconds kRunLimit{120};  // the largest sample takes well under a second

using Start = std::function<HRESULT(CDICsvConvXML*, IBindStatusCallback*)>;

// When start fails, the wait is skipped and stopped keeps E_POINTER, but the error text and the
// documents are fetched all the same.
RunOutcome Run(const Start& start) {
    RunOutcome outcome;
    ComRef<CDICsvConvXML> object;
    if (Converter::CreateInstance(object.out()) != S_OK || object.get() == nullptr) {
        ADD_FAILURE() << "the component object cannot be created";
        return outcome;
    }
    ComRef<TestCallback> callback = TestCallback::Create();
    outcome.started = start(object.get(), callback.get());
    if (SUCCEEDED(outcome.started)) {
        if (callback->WaitForStop(kRunLimit))
            outcome.stopped = callback->StopResult();
        else
            ADD_FAILURE() << "the run did not end within " << kRunLimit.count() << " s";
    }
    outcome.progress = callback->ProgressCalls();

    BstrHolder error;
    EXPECT_EQ(object->GetError(error.out()), S_OK);
    outcome.error = Narrow(error.text());
    BstrHolder line, xml;
    EXPECT_EQ(object->GetFirst(line.out(), xml.out()), S_OK);
    // The list ends at the first pair in which both strings are empty; a pair with one of them
    // filled still counts as a document. SysStringLen gives 0 for a null BSTR, so null ends the
    // loop too.
    while (SysStringLen(line.get()) > 0 || SysStringLen(xml.get()) > 0) {
        outcome.documents.push_back({Narrow(line.text()), Narrow(xml.text())});
        EXPECT_EQ(object->GetNext(line.out(), xml.out()), S_OK);
    }
    // The reference is given up before the wait, so that the worker count is not awaited while
    // this function still holds the object.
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
                                const std::string& version,
                                const std::filesystem::path& definitions) {
    const BstrHolder p(Wide(csv)), k(Widen(kind)), v(Widen(version)), d(Wide(definitions));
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
    // The VARIANT takes over the new BSTR, and VariantClear frees it. That has to come after Run
    // has returned, because the lambda passes data to the component.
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
