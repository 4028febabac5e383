/*
 * Turns short strings into the objects the output tests work on and brings produced documents into
 * a comparable form. BuildTree parses item XML into a report tree, while Line and ParseRecords
 * make CSV records. Stable replaces document ids and days, which change from run to run, by fixed
 * words; Head builds the expected opening with those same words, and Xml applies Stable to a
 * stored document before the comparison.
 */
#include "OutputFixture.h"

#include <string_view>

#include "TestSupport.h"
#include "xml/DomCursor.h"

namespace tovrel {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// DocumentKey.
void PrintTo(const DocumentKey& key, std::ostream* os) {
    *os << '{' << test::Narrow(key.text) << (key.single ? ", single}" : ", grouped}");
}
}  // namespace tovrel

namespace tovrel::test {

// The strings are joined into the XML unescaped. In the result, failed counts items that gave no
// node and unplaced those without a usable parent; failed is -1 when the XML could not be parsed
// or entered.
Tree BuildTree(const std::string& reportId, const std::string& reportVR, const std::string& items,
               NodeChecks checks, const CsvRecordSet* csv) {
    const std::string xml = "<definition><report reportId=\"" + reportId + "\" reportVR=\"" +
                            reportVR + "\">" + items + "</report></definition>";
    Tree tree;
    tree.report = std::make_unique<ReportNode>(tovrel::test::TestErrors());
    // Set before any item is placed, since items find the report by this id.
    tree.report->SetReportInfo(Widen(reportId), Widen(reportVR));
    DomCursor dom{tovrel::test::TestErrors()};
    dom.Initialize();
    if (dom.Parse(xml.c_str(), u"Tovrel", u"UTF-8") && dom.MoveToFirstChild() &&
        dom.MoveToFirstChild()) {
        do {
            // In a do-while loop, continue jumps to the condition, so the cursor still moves to
            // the next sibling.
            if (dom.GetNodeName() != u"item")
                continue;
            auto node = DefinitionNode::CreateNode(&dom, csv, checks, tovrel::test::TestErrors());
            if (!node) {
                ++tree.failed;
            } else if (checks == NodeChecks::kBuilt) {
                // Validation nodes go to the report whatever their parent attribute says, and the
                // tree takes ownership.
                tree.report->AddToValidationTree(std::move(node));
            } else if (!tree.report->PlaceInTemplate(node)) {
                ++tree.unplaced;
            }
        } while (dom.MoveToNextSibling());
    } else {
        tree.failed = -1;
    }
    // Reached on both branches; the tree is used by the callers after the cursor has ended.
    dom.Terminate();
    return tree;
}

// Clears the whole collector at its end, so errors collected before the call are gone too. Call it
// ahead of the step whose errors a test compares.
std::unique_ptr<CsvRecordSet> ParseRecords(const std::string& kind, const std::string& csv,
                                           int columnCount) {
    auto records = std::make_unique<CsvRecordSet>(tovrel::test::TestErrors());
    records->ReadData(CsvInput::FromWide(Widen(csv)), Widen(kind), columnCount, nullptr);
    records->CopyRecords();
    // Records of other kinds or column counts are wanted in some fixtures;
    // the file-level error they leave behind is not what the tests look at.
    ResetCollector();
    return records;
}

// Columns count from 1 and those not named stay empty: 5 columns with 1 = "001" and 3 = "v" give
// "001,,v,,". Nothing is quoted, so a comma in a cell would start another column.
std::string Line(int columns, const std::map<int, std::string>& cells) {
    std::string line;
    for (int c = 1; c <= columns; ++c) {
        if (c > 1)
            line += ',';
        auto it = cells.find(c);
        if (it != cells.end())
            line += it->second;
    }
    return line + "\r\n";
}

namespace {

// Empty text does not count as digits.
bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Replaces every value of the attribute that passes the check by `by`.
std::string ReplaceAttribute(std::string text, const std::string& name, const std::string& by,
                             bool (*matches)(std::string_view)) {
    // The leading blank keeps the name from matching the end of a longer attribute name.
    const std::string marker = " " + name + "=\"";
    // Going on from at + 1 passes the marker just handled; a replacement changes only text behind
    // it, so the position stays valid.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const size_t from = at + marker.size();
        const size_t to = text.find('"', from);
        if (to != std::string::npos && matches(std::string_view(text).substr(from, to - from))) {
            text.replace(from, to - from, by);
        }
    }
    return text;
}

// The report id, then yyMMddHHmmssff and a counter of three digits or more.
bool IsDocumentId(std::string_view value) {
    // The least length is 6 characters of report id, 14 of time and 3 of counter, 23 in all.
    return value.size() >= 23 && value.substr(0, 3) == "TEG" && AllDigits(value.substr(3));
}

bool IsDay(std::string_view value) {
    // The length is tested first, so the indexes below exist. Only the form counts: "2024-99-99"
    // passes too.
    return value.size() == 10 && value[4] == '-' && value[7] == '-' &&
           AllDigits(value.substr(0, 4)) && AllDigits(value.substr(5, 2)) &&
           AllDigits(value.substr(8, 2));
}

}  // namespace

std::string Stable(const std::string& xml) {
    return ReplaceAttribute(ReplaceAttribute(xml, "id", "ID", IsDocumentId), "sakuseiDay", "DAY",
                            IsDay);
}

std::string Head(const std::string& kind, const std::string& root, const std::string& vr,
                 const std::string& sakuseiNM, const std::string& softNM) {
    static const std::map<std::string, std::string> forms = {{"001", "TEG800"}, {"002", "TEG810"},
                                                             {"003", "TEG822"}, {"004", "TEG830"},
                                                             {"005", "TEG840"}, {"006", "TEG850"}};
    // at() throws for a kind outside the table. The other arguments are inserted as given, so they
    // must already be escaped.
    return "<?xml-stylesheet type=\"text/xsl\" href=\"https://kalvo.example/xsl/1.0/CM" +
           forms.at(kind) + "-001.xsl\" ?><" + root + " VR=\"" + vr +
           "\" id=\"ID\" page=\"1\" sakuseiDay=\"DAY\" sakuseiNM=\"" + sakuseiNM + "\" softNM=\"" +
           softNM +
           "\" xmlns=\"https://kalvo.example/XSD/kyotsu\" "
           "xmlns:gen=\"https://kalvo.example/XSD/general\" "
           "xmlns:kyo=\"https://kalvo.example/XSD/kyotsu\">";
}

std::vector<std::string> KeyTexts(const DocumentStore& store) {
    std::vector<std::string> keys;
    // Follows the order of store.keys and drops the single flag, so two keys that differ only in
    // it give the same text twice.
    for (const DocumentKey& key : store.keys)
        keys.push_back(Narrow(key.text));
    return keys;
}

std::string Xml(const DocumentStore& store, const std::string& key, bool single) {
    // A document is found only if text and flag both match; otherwise the marker text appears in
    // the failed comparison.
    auto it = store.documents.find(DocumentKey{Widen(key), single});
    return it == store.documents.end() ? "<missing>" : Stable(it->second.xml);
}

std::string ResultLine(const DocumentStore& store, const std::string& key, bool single) {
    auto it = store.documents.find(DocumentKey{Widen(key), single});
    // Returned as stored, without the replacements of Stable.
    return it == store.documents.end() ? "<missing>" : Narrow(it->second.resultLine);
}

}  // namespace tovrel::test
