/*
 * Builds the records and parsed definitions that the validation tests run on, and reads back the
 * errors they cause. Text goes in as UTF-8 and is converted on the way to the CSV reader. Records,
 * BuildValidator and Errors all use the one collector returned by TestErrors, so what reading or
 * building reports appears beside the errors of the checks.
 */
#include "ValidationFixture.h"

#include "TestSupport.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"

namespace tovrel::test {

std::unique_ptr<CsvRecordSet> Records(const std::string& csv, int columnCount) {
    auto records = std::make_unique<CsvRecordSet>(tovrel::test::TestErrors());
    records->ReadData(CsvInput::FromWide(test::Widen(csv)), u"001", columnCount, nullptr);
    return records;
}

std::string Line(int columns, const std::map<int, std::string>& cells) {
    std::string line = "001";
    // Column 1 is the kind already written. A column without a cell stays empty, so three columns
    // with only column 2 set to a give 001,a, and a line end.
    for (int c = 2; c <= columns; ++c) {
        line += ',';
        const auto it = cells.find(c);
        if (it != cells.end())
            line += it->second;
    }
    return line + "\r\n";
}

Definition::Definition(const std::string& items) {
    const std::string xml = "<definition><report reportId=\"TEG800\" reportVR=\"1.0\">" + items +
                            "</report></definition>";
    dom_.Initialize();
    // The chain stops at the first failure, so parsed_ is true only once both moves have succeeded
    // and the cursor stands on the item.
    parsed_ = dom_.Parse(xml.c_str(), u"Tovrel", u"UTF-8") && dom_.MoveToFirstChild() &&
              dom_.MoveToFirstChild();
}

Definition::~Definition() {
    dom_.Terminate();
}

BuiltValidator BuildValidator(const std::string& valids, int32_t nodeColumn,
                              const CsvRecordSet* report) {
    Definition definition("<item type=\"Normal\" id=\"n\">" + valids + "</item>");
    BuiltValidator built;
    built.validator = std::make_unique<CheckList>();
    // After a failed parse the caller still gets a validator object, with initialized false and
    // cursorNode empty.
    if (!definition.parsed())
        return built;
    built.initialized =
        built.validator->Initialize(nodeColumn, definition.cursor(), report, TestErrors());
    // Taken as a string because the definition and its cursor are destroyed on return.
    built.cursorNode = definition.cursor().GetNodeName();
    return built;
}

std::string Errors() {
    // Copy the entries so that taking the text leaves the collector as it was.
    ErrorCollector& collector = tovrel::test::TestErrors();
    // Must come before TakeDetailText, which empties the collector and would leave nothing to put
    // back.
    const std::vector<RecordedError> entries = collector.GetErrorList();
    std::string text = test::Narrow(collector.TakeDetailText());
    tovrel::test::TestErrors().AddErrors(entries);
    return text;
}

}  // namespace tovrel::test
