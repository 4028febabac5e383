/*
 * Drives the COM object for the component tests from input to result. Records are built as UTF-8
 * cells, joined to CSV lines and handed over either as a Shift_JIS file or as a text in a VARIANT.
 * Check, Convert and ConvertData start a run with a new callback and pass the immediate result to
 * Finish, which waits for the stop and gathers the outcome. Documents is for afterwards, when the
 * converted results are fetched from the object.
 */
#include "ComponentFixture.h"

#include <chrono>

#include <tovrel/component/Converter.h>
#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/Bstr.h>

namespace tovrel::test {

void ComponentFixture::SetUp() {
    ResetCollector();
}

void ComponentFixture::TearDown() {
    // A worker still running here could overlap the next test, which resets the shared collector,
    // and outlive dir_. After 120 seconds the test fails instead of hanging.
    EXPECT_TRUE(WorkerCount::WaitUntilNone(std::chrono::seconds(120)));
}

std::u16string ComponentFixture::Defs() {
    return Widen(TOVREL_TEST_DATA "/defs");
}

ComRef<CDICsvConvXML> ComponentFixture::NewObject() {
    ComRef<CDICsvConvXML> object;
    EXPECT_EQ(Converter::CreateInstance(object.out()), S_OK);
    return object;
}

Cells ComponentFixture::Record005(int n) {
    // Cells not set below stay empty. Indexes count from 0 while error texts count columns from 1,
    // so cells[5] is column 6.
    Cells cells(224);
    cells[0] = "005";
    cells[2] = "5";
    cells[3] = "6";
    cells[4] = "1234567890";
    cells[5] = "山田　太郎" + std::to_string(n);
    cells[6] = "東京都千代田区";
    cells[7] = "16980";
    cells[223] = "作成担当";
    return cells;
}

Cells ComponentFixture::Record001(int n, const std::string& group) {
    Cells cells(65);
    cells[0] = "001";
    // Records given the same group share this second cell, which lets a test decide which of them
    // belong together.
    cells[1] = group;
    cells[3] = "契約者" + std::to_string(n);
    cells[6] = "保険会社";
    cells[7] = "1000";
    cells[8] = "保険" + std::to_string(n);
    cells[48] = "作成者";
    cells[62] = "5";
    cells[63] = "6";
    cells[64] = "12";
    return cells;
}

std::vector<Cells> ComponentFixture::Records(int count) {
    std::vector<Cells> records;
    // Starts at 1 so that the number in the name equals the record's position in the file.
    for (int i = 1; i <= count; ++i)
        records.push_back(Record005(i));
    return records;
}

std::vector<Cells> ComponentFixture::RecordsWithError() {
    std::vector<Cells> records = Records(3);
    // Index 1 is the second record and index 5 its sixth column.
    records[1][5].clear();
    return records;
}

std::string ComponentFixture::Line(const Cells& record) {
    std::string line;
    for (size_t i = 0; i < record.size(); ++i) {
        // Cells are joined without quoting, so a comma, quote or line break inside a cell would
        // change the record's layout.
        if (i > 0)
            line += ',';
        line += record[i];
    }
    return line;
}

std::string ComponentFixture::Utf8Text(const std::vector<Cells>& records) {
    std::string text;
    for (const Cells& record : records)
        text += Line(record) + "\r\n";
    return text;
}

std::string ComponentFixture::Csv(const std::vector<Cells>& records) {
    return ToSjis(Utf8Text(records));
}

std::u16string ComponentFixture::WriteCsv(const std::string& name,
                                          const std::vector<Cells>& records) const {
    dir_.Write(name, Csv(records));
    return dir_.U16Path(name);
}

RunResult ComponentFixture::Finish(CDICsvConvXML* object, HRESULT started, TestCallback* callback) {
    RunResult result;
    result.started = started;
    // A run that did not start is not waited for, and stopped then keeps its initial E_FAIL.
    if (SUCCEEDED(started)) {
        EXPECT_TRUE(callback->WaitForStop());
        result.stopped = callback->StopResult();
    }
    // Read only after the stop, so that it is the finished run's error text and not an
    // intermediate state.
    result.error = Error(object);
    result.events = callback->Events();
    return result;
}

RunResult ComponentFixture::Check(CDICsvConvXML* object, const std::u16string& path,
                                  const std::u16string& kind, const std::u16string& version,
                                  const std::u16string& defs) const {
    ComRef<TestCallback> callback = TestCallback::Create();
    // The holders live until Finish has returned, so the BSTRs and the callback stay valid for the
    // whole run and not just for the starting call.
    const BstrHolder p(path), k(kind), v(version), d(defs);
    const HRESULT hr =
        object->CsvCheckToDeduction(p.get(), k.get(), v.get(), d.get(), callback.get());
    return Finish(object, hr, callback.get());
}

RunResult ComponentFixture::Convert(CDICsvConvXML* object, const std::u16string& path,
                                    const std::u16string& output, const std::u16string& kind,
                                    const std::u16string& version,
                                    const std::u16string& software) const {
    ComRef<TestCallback> callback = TestCallback::Create();
    // Unlike Check and ConvertData, this one takes no definitions folder and uses Defs().
    const BstrHolder p(path), k(kind), v(version), d(Defs()), s(software), n(u""), o(output);
    const HRESULT hr = object->CsvConvToDeduction(p.get(), k.get(), v.get(), d.get(), s.get(),
                                                  n.get(), o.get(), callback.get());
    return Finish(object, hr, callback.get());
}

RunResult ComponentFixture::ConvertData(CDICsvConvXML* object, const VARIANT& data,
                                        const std::u16string& kind, const std::u16string& version,
                                        const std::u16string& defs) const {
    ComRef<TestCallback> callback = TestCallback::Create();
    const BstrHolder k(kind), v(version), d(defs), s(u"soft"), n(u"");
    const HRESULT hr = object->CsvConvToDeductionData(data, k.get(), v.get(), d.get(), s.get(),
                                                      n.get(), callback.get());
    return Finish(object, hr, callback.get());
}

std::string ComponentFixture::Error(CDICsvConvXML* object) {
    BstrHolder error;
    EXPECT_EQ(object->GetError(error.out()), S_OK);
    return Narrow(error.text());
}

std::vector<Document> ComponentFixture::Documents(CDICsvConvXML* object) {
    std::vector<Document> documents;
    BstrHolder csv, xml;
    EXPECT_EQ(object->GetFirst(csv.out(), xml.out()), S_OK);
    // Ends only when both texts are empty; a document with just one of them still counts. For two
    // documents GetNext is called twice, the second time giving the empty pair.
    while (SysStringLen(csv.get()) > 0 || SysStringLen(xml.get()) > 0) {
        documents.push_back({Narrow(csv.text()), Narrow(xml.text())});
        EXPECT_EQ(object->GetNext(csv.out(), xml.out()), S_OK);
    }
    return documents;
}

RunResult ComponentFixture::ConvertText(CDICsvConvXML* object,
                                        const std::vector<Cells>& records) const {
    VARIANT data = TextVariant(Widen(Utf8Text(records)));
    RunResult result = ConvertData(object, data);
    // Safe to free only now, because ConvertData returns after the run has stopped.
    VariantClear(&data);
    return result;
}

// Ownership passes to the caller, who must call VariantClear as ConvertText does.
VARIANT ComponentFixture::TextVariant(const std::u16string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromText(text);
    return v;
}

}  // namespace tovrel::test
