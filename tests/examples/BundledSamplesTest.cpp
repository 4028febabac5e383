// The bundled definitions and samples of every form, through the facade:
// each clean sample checks and converts (to files and in memory) into the
// documents its template describes, and each sample of typical mistakes
// gives exactly the errors listed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ExampleRunner.h"
#include "TestSupport.h"
#include "XmlTree.h"
#include "output/KalvoAddress.h"

namespace tovrel::test {

namespace {

namespace fs = std::filesystem;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

struct ExpectedDocument {
    std::string key;       // grouping code, or the record number as %05d
    int records;           // CSV records gathered in the document
    std::string producer;  // the root's sakuseiNM
    std::string fileName;  // the last field of its result line
};

struct FormCase {
    std::string kind;
    std::string version;
    std::string form;
    std::string repeatedBlock;  // top-level element added per further record of a group
    std::vector<ExpectedDocument> documents;
    std::string mistakes;  // detail error text of the mistakes sample
};

const std::vector<FormCase>& Forms() {
    static const std::vector<FormCase> forms = {
        {"001",
         "1.1",
         "TEG800",
         "WCE00000",
         {{"K0001", 3, "あおば生命保険株式会社", "生命保険料控除証明書_K0001_山田　太郎.xml"},
          {"K0002", 2, "あおば生命保険株式会社", "生命保険料控除証明書_K0002_佐藤　花子.xml"},
          {"00006", 1, "あおば生命保険株式会社", "生命保険料控除証明書_00006_L0003001.xml"}},
         "00001-004-HCD6034E,00002-022-HCD6143E,00003-024-HCD6037E,00004-013-HCD6051E,"
         "00005-007-HCD6036E,00006-037-HCD6169E,00008-050-HCD6064E,00009-009-HCD6023E,"
         "00010-018-HCD6034E,00010-019-HCD6034E,00010-020-HCD6034E,00010-021-HCD6034E"},
        {"002",
         "1.1",
         "TEG810",
         "WDE00000",
         {{"C0001", 2, "ひかり損害保険株式会社", "地震保険料控除証明書_C0001_木村　直樹.xml"},
          {"C0002", 2, "ひかり損害保険株式会社", "地震保険料控除証明書_C0002_林　真理子.xml"},
          {"00005", 1, "ひかり損害保険株式会社", "地震保険料控除証明書_00005_E1000004-1.xml"}},
         "00001-005-HCD6034E,00002-018-HCD6163E,00003-015-HCD6037E,00004-019-HCD6051E,"
         "00005-005-HCD6036E,00006-016-HCD6058E,00007-011-HCD6053E,00009-019-HCD6064E"},
        {"003",
         "1.0",
         "TEG822",
         "WLB00000",
         // The producer names of D0001's records differ: the root says so with 等.
         {{"D0001", 3, "みどり市等", "寄附金受領証明書_D0001_井上　誠.xml"},
          {"D0002", 2, "みどり市", "寄附金受領証明書_D0002_松本　由美.xml"},
          {"00006", 1, "NPO法人こどもの森", "寄附金受領証明書_00006_R240006.xml"}},
         "00001-004-HCD6034E,00002-011-HCD6143E,00003-015-HCD6037E,00004-011-HCD6051E,"
         "00005-004-HCD6036E,00006-006-HCD6030E,00008-004-HCD6064E"},
        {"004",
         "1.0",
         "TEG830",
         "",
         {{"F0001", 12, "はるかぜ市", "寄附金控除に関する証明書_F0001_岡田　恵.xml"},
          {"F0002", 31, "はるかぜ市", "寄附金控除に関する証明書_F0002_藤田　学.xml"},
          {"F0003", 2, "はるかぜ市", "寄附金控除に関する証明書_F0003_後藤　彩.xml"},
          {"00046", 1, "はるかぜ市", "寄附金控除に関する証明書_00046_H0000300.xml"}},
         "00001-003-HCD6034E,00002-012-HCD6143E,00003-022-HCD6037E,00004-017-HCD6051E,"
         "00005-003-HCD6036E,00006-015-HCD6156E,00008-004-HCD6064E"},
        {"005",
         "1.0",
         "TEG840",
         "",
         {{"00001", 1, "作成担当　一郎", "国民年金保険料等控除証明書_00001_山田　太郎.xml"},
          {"00002", 1, "", "国民年金保険料等控除証明書_00002_佐藤　花子.xml"},
          {"00003", 1, "", "国民年金保険料等控除証明書_00003_鈴木　次郎.xml"}},
         "00001-006-HCD6034E,00002-003-HCD6143E,00003-005-HCD6037E,00004-021-HCD6051E,"
         "00005-006-HCD6036E,00006-025-HCD6041E,00007-007-HCD6023E"},
        {"006",
         "1.0",
         "TEG850",
         "",
         {{"00001", 1, "共済事業団　証明書係",
           "小規模企業共済等掛金控除証明書_00001_高橋　健一.xml"},
          {"00002", 1, "共済事業団　証明書係",
           "小規模企業共済等掛金控除証明書_00002_伊藤　美咲.xml"},
          {"00003", 1, "", "小規模企業共済等掛金控除証明書_00003_渡辺　誠.xml"}},
         "00001-007-HCD6034E,00002-003-HCD6143E,00003-012-HCD6037E,00004-029-HCD6051E,"
         "00005-007-HCD6036E,00006-025-HCD6164E,00007-032-HCD6041E"},
    };
    return forms;
}

std::string CleanSample(const FormCase& form) {
    return "kind" + form.kind + ".csv";
}

std::string MistakesSample(const FormCase& form) {
    return "kind" + form.kind + "-mistakes.csv";
}

int Records(const FormCase& form) {
    int records = 0;
    for (const ExpectedDocument& document : form.documents)
        records += document.records;
    return records;
}

// The ids of the template's top-level items, in file order.
std::vector<std::string> TopLevelBlocks(const FormCase& form) {
    const fs::path path =
        ExampleRunner::Definitions() / (form.form + "_" + form.version + "_tpl.xml");
    std::string error;
    const std::optional<XmlElement> root = XmlTree::Parse(ReadFileBytes(path), error);
    EXPECT_TRUE(root.has_value()) << path << ": " << error;
    std::vector<std::string> blocks;
    if (!root || root->children.empty())
        return blocks;
    for (const XmlElement& item : root->children.front().children) {
        if (item.name == "item" && item.attributes.at("parent") == form.form)
            blocks.push_back(item.attributes.at("id"));
    }
    return blocks;
}

// The document's top-level elements as the template and the grouping of
// its form say: every block once, then the repeated block once more for
// every further record of a group.
std::vector<std::string> ExpectedBlocks(const FormCase& form, const ExpectedDocument& document) {
    std::vector<std::string> blocks = TopLevelBlocks(form);
    for (int i = 1; i < document.records; ++i)
        blocks.push_back(form.repeatedBlock);
    return blocks;
}

constexpr int kFirstPageEntries = 10;  // donations on page 1 of a TEG830 document
constexpr int kSecondPageBlock = 20;   // donations per block on page 2

// A donor's document of TEG830: page 1 lists the first ten donations, page 2
// (present from the eleventh on) the others in blocks of twenty.
void ExpectPages(const ExpectedDocument& expected, const XmlElement& root) {
    const int n = expected.records;
    const std::vector<std::string> pages = n > kFirstPageEntries
                                               ? std::vector<std::string>{"TEG830-1", "TEG830-2"}
                                               : std::vector<std::string>{"TEG830-1"};
    ASSERT_EQ(root.ChildNames(), pages);
    const XmlElement& first = root.children[0];
    EXPECT_EQ(first.attributes.at("page"), "1");
    EXPECT_EQ(first.ChildNames(),
              (std::vector<std::string>{"WMA00000", "WMB00000", "WMC00000", "WML00000"}));
    EXPECT_EQ(first.CountBelow("WML00010"), static_cast<size_t>(std::min(n, kFirstPageEntries)));
    if (n <= kFirstPageEntries)
        return;
    const XmlElement& second = root.children[1];
    EXPECT_EQ(second.attributes.at("page"), "2");
    const int rest = n - kFirstPageEntries;
    const std::vector<std::string> blocks((rest + kSecondPageBlock - 1) / kSecondPageBlock,
                                          "WMN00000");
    EXPECT_EQ(second.ChildNames(), blocks);
    for (size_t b = 0; b < second.children.size(); ++b) {
        const int inBlock =
            std::min(kSecondPageBlock, rest - static_cast<int>(b) * kSecondPageBlock);
        EXPECT_EQ(second.children[b].CountBelow("WMN00010"), static_cast<size_t>(inBlock))
            << "block " << b;
    }
}

// The fields of a result line: each in double quotes, a doubled quote
// standing for one, separated by commas.
std::vector<std::string> Fields(const std::string& resultLine) {
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < resultLine.size() && resultLine[i] == '"') {
        std::string field;
        for (++i; i < resultLine.size(); ++i) {
            if (resultLine[i] == '"' && i + 1 < resultLine.size() && resultLine[i + 1] == '"')
                field += resultLine[i++];
            else if (resultLine[i] == '"')
                break;
            else
                field += resultLine[i];
        }
        fields.push_back(field);
        i += 2;  // the closing quote and the comma
    }
    return fields;
}

// True when text has the shape of picture, where '9' stands for a digit.
bool Shaped(const std::string& text, const std::string& picture) {
    if (text.size() != picture.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (picture[i] == '9' ? !digit : text[i] != picture[i])
            return false;
    }
    return true;
}

// Everything a produced document must show: the stylesheet of its kind, the
// root with its attributes and namespaces, and the blocks of its template.
void ExpectShape(const FormCase& form, const ExpectedDocument& expected,
                 const ProducedDocument& document) {
    SCOPED_TRACE("document " + expected.key);
    const std::vector<std::string> fields = Fields(document.resultLine);
    ASSERT_EQ(fields.size(), 4u) << document.resultLine;
    EXPECT_EQ(fields[0], expected.key);
    EXPECT_EQ(fields[3], expected.fileName);
    const bool grouped = !Shaped(expected.key, "99999");
    EXPECT_EQ(fields[1] == "-", grouped) << document.resultLine;

    const std::string stylesheet = "<?xml-stylesheet type=\"text/xsl\" href=\"" +
                                   Narrow(kStylesheetBase) + "/xsl/1.0/CM" + form.form +
                                   "-001.xsl\" ?><" + form.form + " ";
    EXPECT_EQ(document.xml.compare(0, stylesheet.size(), stylesheet), 0)
        << document.xml.substr(0, 200);

    std::string error;
    const std::optional<XmlElement> root = XmlTree::Parse(document.xml, error);
    ASSERT_TRUE(root.has_value()) << error;
    EXPECT_EQ(root->name, form.form);
    const std::string ns = Narrow(kNamespaceBase);
    const std::map<std::string, std::string>& a = root->attributes;
    EXPECT_EQ(a.at("VR"), form.version);
    EXPECT_EQ(a.at("page"), "1");
    EXPECT_EQ(a.at("softNM"), ExampleRunner::kSoftware);
    EXPECT_EQ(a.at("sakuseiNM"), expected.producer);
    EXPECT_EQ(a.at("xmlns"), ns + "/XSD/kyotsu");
    EXPECT_EQ(a.at("xmlns:gen"), ns + "/XSD/general");
    EXPECT_EQ(a.at("xmlns:kyo"), ns + "/XSD/kyotsu");
    EXPECT_TRUE(Shaped(a.at("sakuseiDay"), "9999-99-99")) << a.at("sakuseiDay");
    EXPECT_EQ(a.at("id").compare(0, form.form.size(), form.form), 0) << a.at("id");
    if (form.form == "TEG830")
        ExpectPages(expected, *root);
    else
        EXPECT_EQ(root->ChildNames(), ExpectedBlocks(form, expected));
}

void ExpectDocuments(const FormCase& form, const RunOutcome& run) {
    ASSERT_EQ(run.documents.size(), form.documents.size());
    for (size_t i = 0; i < run.documents.size(); ++i)
        ExpectShape(form, form.documents[i], run.documents[i]);
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FormCase& form, std::ostream* out) {
    *out << "kind " << form.kind << " (" << form.form << " " << form.version << ")";
}

class BundledSamples : public ::testing::TestWithParam<FormCase> {
protected:
    void SetUp() override { ResetCollector(); }
};

TEST_P(BundledSamples, CleanSampleChecksWithoutErrors) {
    const FormCase& form = GetParam();
    const RunOutcome run =
        ExampleRunner::Check(ExampleRunner::Sample(CleanSample(form)), form.kind, form.version);
    EXPECT_EQ(run.started, S_OK);
    EXPECT_EQ(run.stopped, S_OK);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.progress, static_cast<unsigned>(Records(form)));
}

TEST_P(BundledSamples, CleanSampleConvertsToFiles) {
    const FormCase& form = GetParam();
    TempDir output;
    const RunOutcome run = ExampleRunner::Convert(ExampleRunner::Sample(CleanSample(form)),
                                                  form.kind, form.version, output.path());
    EXPECT_EQ(run.stopped, S_OK);
    EXPECT_EQ(run.error, "");
    ExpectDocuments(form, run);

    // One file per document, its text behind the XML declaration, and the
    // result list with one line per document in production order.
    std::string resultList;
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(output.path())) {
        ++files;
        const std::string name = entry.path().filename().string();
        if (name.rfind("保存結果_", 0) == 0)
            resultList = ReadFileBytes(entry.path());
    }
    EXPECT_EQ(files, form.documents.size() + 1);
    std::string lines;
    for (size_t i = 0; i < run.documents.size() && i < form.documents.size(); ++i) {
        lines += run.documents[i].resultLine + "\n";
        const std::string bytes = ReadFileBytes(output.path() / form.documents[i].fileName);
        EXPECT_EQ(bytes, kDeclaration + run.documents[i].xml) << form.documents[i].fileName;
    }
    EXPECT_EQ(resultList, ToSjis(lines));
}

TEST_P(BundledSamples, CleanSampleConvertsInMemory) {
    const FormCase& form = GetParam();
    const RunOutcome run = ExampleRunner::ConvertData(ExampleRunner::Sample(CleanSample(form)),
                                                      form.kind, form.version);
    EXPECT_EQ(run.stopped, S_OK);
    EXPECT_EQ(run.error, "");
    ExpectDocuments(form, run);
}

TEST_P(BundledSamples, MistakesGiveTheirErrorsInEveryOperation) {
    const FormCase& form = GetParam();
    const fs::path sample = ExampleRunner::Sample(MistakesSample(form));

    const RunOutcome check = ExampleRunner::Check(sample, form.kind, form.version);
    EXPECT_EQ(check.stopped, E_FAIL);
    EXPECT_EQ(check.error, form.mistakes);

    TempDir output;
    const RunOutcome convert =
        ExampleRunner::Convert(sample, form.kind, form.version, output.path());
    EXPECT_EQ(convert.stopped, E_FAIL);
    EXPECT_EQ(convert.error, form.mistakes);
    EXPECT_TRUE(convert.documents.empty());
    EXPECT_TRUE(fs::is_empty(output.path()));

    const RunOutcome data = ExampleRunner::ConvertData(sample, form.kind, form.version);
    EXPECT_EQ(data.stopped, E_FAIL);
    EXPECT_EQ(data.error, form.mistakes);
    EXPECT_TRUE(data.documents.empty());
}

// Cells whose way into the document the template shapes: options on the
// value, fixed texts chosen by another column, escaping, CSV quoting.
struct ExpectedValue {
    std::string kind;
    std::string key;   // the document
    std::string path;  // element names below the root; "name@n" is the n-th (1-based)
    std::string text;
};

const std::vector<ExpectedValue>& Values() {
    static const std::vector<ExpectedValue> values = {
        // removeLeadingPlusSign and zeroSuppress: +30000 and 000360000
        {"006", "00001", "KSC00000/KSC00010", "30000"},
        {"006", "00003", "KSC00000/KSC00200", "360000"},
        // a quoted cell with a comma, doubled quotes, an ampersand and angle brackets
        {"006", "00001", "KSD00000/KSD00050", "ご本人分, \"特別\"掛金 & <前納>"},
        // a fixed text for the deduction class of the contract (refcol, refval)
        {"001", "K0002", "WCE00000@2/WCE00052", "介護医療保険料"},
        {"002", "C0001", "WDE00000@2/WDE00033", "地震保険料・旧長期損害保険料"},
        // the eleventh donation of a donor opens page 2
        {"004", "F0001", "TEG830-2/WMN00000/WMN00010/WMN00030", "H0000011"},
    };
    return values;
}

const XmlElement* Find(const XmlElement& root, const std::string& path) {
    const XmlElement* at = &root;
    size_t from = 0;
    while (at != nullptr && from <= path.size()) {
        const size_t slash = std::min(path.find('/', from), path.size());
        std::string name = path.substr(from, slash - from);
        size_t nth = 1;
        if (const size_t mark = name.find('@'); mark != std::string::npos) {
            nth = std::stoul(name.substr(mark + 1));
            name.resize(mark);
        }
        const XmlElement* next = nullptr;
        for (const XmlElement& child : at->children)
            if (child.name == name && --nth == 0) {
                next = &child;
                break;
            }
        at = next;
        from = slash + 1;
    }
    return at;
}

TEST(BundledSampleValues, CellsReachTheirElements) {
    for (const ExpectedValue& value : Values()) {
        SCOPED_TRACE("kind " + value.kind + ", document " + value.key + ", " + value.path);
        const FormCase& form =
            *std::find_if(Forms().begin(), Forms().end(),
                          [&](const FormCase& f) { return f.kind == value.kind; });
        ResetCollector();
        const RunOutcome run = ExampleRunner::ConvertData(ExampleRunner::Sample(CleanSample(form)),
                                                          form.kind, form.version);
        const auto document = std::find_if(
            run.documents.begin(), run.documents.end(),
            [&](const ProducedDocument& d) { return Fields(d.resultLine).at(0) == value.key; });
        ASSERT_NE(document, run.documents.end());
        std::string error;
        const std::optional<XmlElement> root = XmlTree::Parse(document->xml, error);
        ASSERT_TRUE(root.has_value()) << error;
        const XmlElement* element = Find(*root, value.path);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->text, value.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BundledSamples, ::testing::ValuesIn(Forms()),
                         [](const ::testing::TestParamInfo<FormCase>& form) {
                             return "kind" + form.param.kind;
                         });

}  // namespace

}  // namespace tovrel::test
