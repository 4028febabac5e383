// The bundled validation definitions themselves: every column has a name
// for people that changes no check, and every message states the numbers
// of the check that gives it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExampleRunner.h"
#include "TestSupport.h"
#include "XmlTree.h"
#include "common/ErrorTable.h"
#include "definition/ColumnLabels.h"

namespace tovrel::test {

namespace {

namespace fs = std::filesystem;

// The form and version make up the file names: TEG800 and 1.1 give TEG800_1.1_vld.xml and
// TEG800_1.1_tpl.xml. The kind selects the samples and is passed to the runner.
struct BundledForm {
    std::string kind;
    std::string form;
    std::string version;

    std::string Validation() const { return form + "_" + version + "_vld.xml"; }
    std::string Template() const { return form + "_" + version + "_tpl.xml"; }
};

// The tests over the bundled files loop over this list, so a form that is not entered here is not
// covered by them.
const std::vector<BundledForm>& Forms() {
    static const std::vector<BundledForm> forms = {
        {"001", "TEG800", "1.1"}, {"002", "TEG810", "1.1"}, {"003", "TEG822", "1.0"},
        {"004", "TEG830", "1.0"}, {"005", "TEG840", "1.0"}, {"006", "TEG850", "1.0"}};
    return forms;
}

// The items of a validation definition (below its report).
std::vector<XmlElement> Items(const BundledForm& form) {
    const fs::path path = ExampleRunner::Definitions() / form.Validation();
    std::string error;
    const std::optional<XmlElement> root = XmlTree::Parse(ReadFileBytes(path), error);
    // A file that does not parse is reported here and yields an empty list, as does a root without
    // children. Callers therefore check that they saw something, or their loops would pass without
    // testing anything.
    EXPECT_TRUE(root.has_value()) << path << ": " << error;
    if (!root || root->children.empty())
        return {};
    std::vector<XmlElement> items;
    for (const XmlElement& item : root->children.front().children)
        if (item.name == "item")
            items.push_back(item);
    return items;
}

// A missing attribute and an empty one both come back as an empty string, so callers cannot tell
// them apart.
std::string AttributeOf(const XmlElement& element, const std::string& name) {
    const auto found = element.attributes.find(name);
    return found != element.attributes.end() ? found->second : std::string();
}

TEST(BundledDefinitions, EveryColumnHasALabelThatTheReaderGives) {
    for (const BundledForm& form : Forms()) {
        SCOPED_TRACE(form.Validation());
        std::map<int32_t, std::string> expected;
        for (const XmlElement& item : Items(form)) {
            // std::stoi throws on an empty text, so an item without a column number ends the test
            // here.
            const int32_t column = std::stoi(AttributeOf(item, "column"));
            const std::string label = AttributeOf(item, "label");
            EXPECT_FALSE(label.empty()) << "column " << column;
            // A label that only repeats the item's id would not help a reader, so it counts as
            // missing.
            EXPECT_NE(label, AttributeOf(item, "id")) << "column " << column;
            // When several items share a column, emplace keeps the label of the first one, and the
            // reader is expected to give that same label.
            expected.emplace(column, label);
        }
        EXPECT_FALSE(expected.empty());
        // Whole maps are compared, so a column the reader adds fails just like one it leaves out.
        EXPECT_EQ(
            ColumnLabels::Read(Widen((ExampleRunner::Definitions() / form.Validation()).string())),
            expected);
    }
}

// The bundled definitions copied with every label taken out.
void CopyWithoutLabels(const fs::path& to) {
    for (const BundledForm& form : Forms()) {
        const std::string vld = ReadFileBytes(ExampleRunner::Definitions() / form.Validation());
        std::string bare = BlankAttribute(vld, "label");
        const std::string emptied = " label=\"\"";
        // After an erase the following text moves up to the same position, so the search goes on
        // from there and not one further.
        for (size_t at = bare.find(emptied); at != std::string::npos; at = bare.find(emptied, at))
            bare.erase(at, emptied.size());
        // Fails if nothing was removed, since comparing two identical sets of definitions would
        // prove nothing.
        ASSERT_NE(bare, vld) << form.Validation();
        std::ofstream(to / form.Validation(), std::ios::binary) << bare;
        fs::copy_file(ExampleRunner::Definitions() / form.Template(), to / form.Template());
    }
}

TEST(BundledDefinitions, LabelsChangeNoCheck) {
    TempDir bare;
    CopyWithoutLabels(bare.path());
    for (const BundledForm& form : Forms()) {
        // The mistakes sample matters here: a clean one alone would mostly compare empty error
        // texts.
        for (const std::string& sample :
             {"kind" + form.kind + ".csv", "kind" + form.kind + "-mistakes.csv"}) {
            SCOPED_TRACE(sample);
            const fs::path csv = ExampleRunner::Sample(sample);
            const RunOutcome labelled = ExampleRunner::Check(csv, form.kind, form.version);
            const RunOutcome without =
                ExampleRunner::Check(csv, form.kind, form.version, bare.path());
            // The two runs are compared with each other and not with fixed texts, so this test
            // need not change when a check does.
            EXPECT_EQ(labelled.stopped, without.stopped);
            EXPECT_EQ(labelled.error, without.error);
        }
    }
}

// The decimal numbers a message states, in order.
std::vector<std::string> NumbersIn(const std::string& message) {
    // Only ASCII digits count. Full-width digits are multi-byte in UTF-8 and none of their bytes
    // fall in this range.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<std::string> numbers;
    for (size_t i = 0; i < message.size();) {
        // A minus belongs to the number only when a digit follows directly. "-5" gives "-5", a
        // lone "-" is skipped, and "1-3" gives "1" and "-3".
        const bool minus = message[i] == '-' && i + 1 < message.size() && digit(message[i + 1]);
        if (!minus && !digit(message[i])) {
            ++i;
            continue;
        }
        size_t end = i + (minus ? 1 : 0);
        while (end < message.size() && digit(message[end]))
            ++end;
        // Numbers stay text, so later comparisons are exact: "010" would not equal "10".
        numbers.push_back(message.substr(i, end - i));
        i = end;
    }
    return numbers;
}

std::vector<std::string> Words(const std::string& list) {
    std::vector<std::string> words;
    std::istringstream in(list);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Drops order and repeats, for messages that may list the same values in another order or more
// than once.
std::set<std::string> AsSet(const std::vector<std::string>& texts) {
    return std::set<std::string>(texts.begin(), texts.end());
}

// Columns whose check has no message of the table with its numbers; they
// take one that states no number, and the tool's hint adds what the check
// asks for.
struct NumberlessCheck {
    std::string form;
    std::string column;
    std::string check;
};
const std::vector<NumberlessCheck> kNumberless = {
    // Exactly 10 digits: the table's exact-length messages say 1, 3 or 4.
    {"TEG840", "5", "length"},
};

// Form, column and check id must all match as text; the version plays no part.
bool IsListedNumberless(const BundledForm& form, const XmlElement& item, const XmlElement& check) {
    for (const NumberlessCheck& listed : kNumberless)
        if (listed.form == form.form && listed.column == AttributeOf(item, "column") &&
            listed.check == AttributeOf(check, "id"))
            return true;
    return false;
}

// A required-when message ("Nカラム目がA、またはBの場合は…") against the
// outer contain check that makes the item required.
void ExpectCondition(const XmlElement& check, const std::vector<std::string>& numbers) {
    const XmlElement* outer = check.Child("outer");
    // Returns from this function on failure, which keeps the lines below from using a null
    // pointer.
    ASSERT_NE(outer, nullptr) << "a message naming a condition on a check without one";
    EXPECT_EQ(AttributeOf(*outer, "id"), "contain");
    // The first number is the column of the condition and the rest are its values.
    // "5カラム目が1、または2の場合" gives 5, 1, 2, which needs an outer check with column "5" and value "1 2".
    // The caller must pass at least one number, because front() is undefined on an empty vector.
    EXPECT_EQ(numbers.front(), AttributeOf(*outer, "column"));
    EXPECT_EQ(AsSet({numbers.begin() + 1, numbers.end()}),
              AsSet(Words(AttributeOf(*outer, "value"))));
}

void ExpectTrueNumbers(const BundledForm& form, const XmlElement& item, const XmlElement& check) {
    const std::string code = AttributeOf(check, "messageId");
    const std::string kind = AttributeOf(check, "id");
    // The code on the check is turned into a message number first, and that number into the text.
    const std::string message = Narrow(ErrorTable::MessageOf(ErrorTable::MessageNoOf(Widen(code))));
    SCOPED_TRACE(form.form + " column " + AttributeOf(item, "column") + " " + kind + " " + code +
                 " " + message);
    const std::vector<std::string> numbers = NumbersIn(message);
    const bool listed = IsListedNumberless(form, item, check);
    if (kind == "length" || kind == "range") {
        // Works both ways: an unlisted check whose message has no number fails, and so does a
        // listed one whose message does have a number, which keeps kNumberless up to date.
        EXPECT_EQ(numbers.empty(), listed);
    }
    if (numbers.empty())
        return;
    if (kind == "length") {
        // An exact length stands in value; when that is empty, max is the limit the message has to
        // state.
        const std::string expected =
            AttributeOf(check, AttributeOf(check, "value").empty() ? "max" : "value");
        EXPECT_EQ(AsSet(numbers), std::set<std::string>{expected});
    } else if (kind == "range") {
        // Compared as a sequence, because a message that names the maximum before the minimum
        // would mislead.
        EXPECT_EQ(numbers,
                  (std::vector<std::string>{AttributeOf(check, "min"), AttributeOf(check, "max")}));
    } else if (kind == "contain") {
        EXPECT_EQ(AsSet(numbers), AsSet(Words(AttributeOf(check, "value"))));
    } else if (message.find("カラム目") != std::string::npos) {
        // Reached only by kinds other than length, range and contain, whose numbers are matched
        // against the check's own attributes above.
        ExpectCondition(check, numbers);
    } else {
        // A new kind of check has to fail here until a comparison is written for it; otherwise its
        // numbers would pass unread.
        ADD_FAILURE() << "a message with numbers on a check of a kind not reviewed here";
    }
}

// Only the messages of valid elements reach a clerk: an outer check's
// failure just skips its item.
TEST(BundledDefinitions, MessagesStateTheNumbersOfTheirChecks) {
    size_t reviewed = 0;
    for (const BundledForm& form : Forms()) {
        for (const XmlElement& item : Items(form)) {
            for (const XmlElement& check : item.children) {
                if (check.name != "valid" || AttributeOf(check, "messageId").empty())
                    continue;
                ExpectTrueNumbers(form, item, check);
                ++reviewed;
            }
        }
    }
    // Guards against a pass in which no message was looked at, for example because no items were
    // found.
    EXPECT_GT(reviewed, 0u);
}

// The check itself catches a message that is wrong for its numbers.
TEST(BundledDefinitions, TheReviewFindsAWrongNumber) {
    std::string error;
    const std::optional<XmlElement> item = XmlTree::Parse(
        R"(<item column="5"><valid id="length" value="10" messageId="HCD6040E"/></item>)", error);
    ASSERT_TRUE(item.has_value()) << error;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // TEG840 column 5 is listed in kNumberless, so a message with a number fails twice: once
        // for having one at all and once for not matching 10. TEG850 is not listed, so the same
        // item fails only the second comparison, which makes three in total.
        ExpectTrueNumbers({"005", "TEG840", "1.0"}, *item, item->children.front());
        ExpectTrueNumbers({"006", "TEG850", "1.0"}, *item, item->children.front());
    }
    EXPECT_EQ(failures.size(), 3);  // a number where none is expected, then a wrong one twice
}

}  // namespace

}  // namespace tovrel::test
