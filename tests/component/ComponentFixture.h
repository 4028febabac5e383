// Shared set-up of the component tests: objects, fixture CSV records built
// for the definitions under tests/data/defs, and runs waited for to the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <tovrel/component/CDICsvConvXML.h>
#include "TestCallback.h"
#include "TestSupport.h"

namespace tovrel::test {

using Cells = std::vector<std::string>;  // UTF-8 cells of one record

struct RunResult {
    HRESULT started = E_FAIL;  // the operation's immediate result
    HRESULT stopped = E_FAIL;  // OnStopBinding's
    std::string error;         // GetError afterwards
    std::vector<CallbackEvent> events;
};

struct Document {
    std::string csv;
    std::string xml;
    friend bool operator==(const Document&, const Document&) = default;
};

class ComponentFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::u16string Defs();
    static ComRef<CDICsvConvXML> NewObject();

    // A valid kind 005 record (224 columns); n makes the name unique.
    static Cells Record005(int n);
    // A valid kind 001 record (65 columns) with grouping code group.
    static Cells Record001(int n, const std::string& group);
    // count valid kind 005 records; the same with record 2 lacking its
    // name (column 6: 00002-006-HCD6034E).
    static std::vector<Cells> Records(int count);
    static std::vector<Cells> RecordsWithError();
    static std::string Line(const Cells& record);  // UTF-8, without line end
    // The records as UTF-8 text, CR LF after every record.
    static std::string Utf8Text(const std::vector<Cells>& records);
    // The records as Shift_JIS CSV text, CR LF after every record.
    static std::string Csv(const std::vector<Cells>& records);
    std::u16string WriteCsv(const std::string& name, const std::vector<Cells>& records) const;

    RunResult Check(CDICsvConvXML* object, const std::u16string& path,
                    const std::u16string& kind = u"005", const std::u16string& version = u"1.0",
                    const std::u16string& defs = Defs()) const;
    RunResult Convert(CDICsvConvXML* object, const std::u16string& path,
                      const std::u16string& output, const std::u16string& kind = u"005",
                      const std::u16string& version = u"1.0",
                      const std::u16string& software = u"soft") const;
    RunResult ConvertData(CDICsvConvXML* object, const VARIANT& data,
                          const std::u16string& kind = u"005",
                          const std::u16string& version = u"1.0",
                          const std::u16string& defs = Defs()) const;
    // Waits for the run on callback and collects its outcome.
    static RunResult Finish(CDICsvConvXML* object, HRESULT started, TestCallback* callback);

    static std::string Error(CDICsvConvXML* object);
    // Every document through GetFirst and GetNext, up to the first empty pair.
    static std::vector<Document> Documents(CDICsvConvXML* object);
    // A VARIANT owning one BSTR with the text.
    static VARIANT TextVariant(const std::u16string& text);
    // A data conversion of the records handed over as one text.
    RunResult ConvertText(CDICsvConvXML* object, const std::vector<Cells>& records) const;

    TempDir dir_;
};

}  // namespace tovrel::test
