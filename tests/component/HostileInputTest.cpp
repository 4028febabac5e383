// Hostile inputs through the whole component: every run must end with
// OnStopBinding and a well-formed detail error text, never with a crash or a
// hang, whatever the CSV or the definition files hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <tovrel/platform/Bstr.h>
#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/SafeArray.h>
#include "ComponentFixture.h"
#include "xml/NestingLimit.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

// Compared with whole detail texts, so a run that adds a second entry to this one fails the case
// as well.
constexpr const char* kUnexpected = "00000-000-HCD6000E";
// Row and column are zero: a NUL byte is reported for the file, not for the record that holds it.
// The same code with a place, as in 00001-224-HCD6023E, is expected for a lead byte at the end of
// the file.
constexpr const char* kNul = "00000-000-HCD6023E";

// The bytes as a UTF-16 file (little-endian, with its byte-order mark) of
// code page 932 text: what a host's editor saves by mistake.
std::string Utf16Le(const std::string& sjis) {
    // Code page 932 maps into the basic plane, so one char16_t stands for one character and no
    // surrogate pairs need care.
    const std::u16string wide = CodePage932::ToWide(sjis);
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : wide) {
        // Low byte first. An ASCII character gets a zero high byte, so "0" becomes 30 00; these
        // zero bytes are why the UTF-16 case below expects the NUL error.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Digits of at least the given count at text[at...], then the separator.
bool Digits(const std::string& text, size_t& at, size_t least, char end) {
    // Moves the caller's position on. For "00002-" with at = 0 and least = 5, the loop stops at 5,
    // the separator matches and at becomes 6. There is no upper limit, so longer numbers pass too.
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    // The bounds test must come before text[at++], which steps over the character even when it is
    // the wrong one. After a false result the position is of no use, and the caller gives up at
    // once.
    return at - start >= least && at < text.size() && text[at++] == end;
}

// Empty, or row-column-code entries ("00002-006-HCD6034E") joined by commas.
bool IsDetailText(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        // The order of the tests matters, since each Digits call moves at to where the next test
        // starts. A successful call leaves at no further than text.size(), so compare cannot
        // throw; at the end of the text it simply finds no match.
        if (!Digits(text, at, 5, '-') || !Digits(text, at, 3, '-') ||
            text.compare(at, 3, "HCD") != 0)
            return false;
        at += 3;
        if (!Digits(text, at, 4, 'E'))
            return false;
        // An entry may end the text, but a comma must have another entry after it. In
        // "00002-006-HCD6034E," the comma is at 18, at becomes 19, which is the size, and the text
        // is refused.
        if (at < text.size() && (text[at++] != ',' || at == text.size()))
            return false;
    }
    return true;
}

// Holds what every run must keep, whatever its input: it starts, its first event is the start, its
// last is the stop, and result and error text agree. An ASSERT here leaves just this helper, so
// the caller still goes on with its own checks.
void ExpectDefinedEnd(const RunResult& r, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(r.started, S_OK);
    // front() and back() on an empty list are undefined, so this has to stop the helper.
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.front().kind, CallbackEvent::kStart);
    EXPECT_EQ(r.events.back().kind, CallbackEvent::kStop);
    int stops = 0;
    for (const CallbackEvent& e : r.events)
        stops += e.kind == CallbackEvent::kStop ? 1 : 0;
    // The last event being a stop does not rule out an earlier one, hence the count.
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(IsDetailText(r.error)) << r.error.substr(0, 200);
    // Ties the two results together: an empty text goes with S_OK and any other with E_FAIL. The
    // message is cut to 200 characters because a hostile file can give a very long error text.
    EXPECT_EQ(r.stopped, r.error.empty() ? S_OK : E_FAIL) << r.error.substr(0, 200);
}

std::string RandomBytes(unsigned seed, size_t size) {
    // The fixed seed repeats the same bytes from run to run with the same standard library, so a
    // failing seed can be run again.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // Separators and line ends often enough to make many short records.
        const int b = byte(random);
        // Of 256 values, 0 to 23 become commas (44 is one already), 24 to 31 line feeds and 32 to
        // 35 quotes. So about one byte in 32 ends a line. Zero becomes a comma as well, which
        // keeps NUL out; otherwise the whole-file NUL error would end these runs early.
        c = static_cast<char>(b < 24 ? ',' : b < 32 ? '\n' : b < 36 ? '"' : b);
    }
    return bytes;
}

// Both helpers use one object for the check and then the conversion, so each conversion also shows
// that the object still works after a check, even a failed one.
class HostileInputTest : public ComponentFixture {
protected:
    // Check and file conversion of the same CSV bytes (kind 005); the
    // detail error texts of both runs.
    std::pair<std::string, std::string> CheckAndConvert(const std::string& what,
                                                        const std::string& bytes) {
        dir_.Write("h.csv", bytes);
        // The output folder is made anew so that files from an earlier case cannot affect this
        // one.
        fs::remove_all(dir_.path() / "out");
        fs::create_directory(dir_.path() / "out");
        ComRef<CDICsvConvXML> object = NewObject();
        const RunResult check = Check(object.get(), dir_.U16Path("h.csv"));
        ExpectDefinedEnd(check, what + " (check)");
        const RunResult convert = Convert(object.get(), dir_.U16Path("h.csv"), dir_.U16Path("out"));
        ExpectDefinedEnd(convert, what + " (convert)");
        // A failed conversion must not hand out documents, not even those of records that were
        // good.
        if (!convert.error.empty()) {
            EXPECT_TRUE(Documents(object.get()).empty()) << what;
        }
        return {check.error, convert.error};
    }

    // A definition folder holding the kind 005 fixtures, with either file
    // replaced when its text is given.
    std::u16string DefsWith(const std::string& name, const std::string& vld,
                            const std::string& tpl) {
        // The name must be new for each call: copy_file throws when its target already exists.
        const fs::path folder = dir_.path() / name;
        fs::create_directory(folder);
        const fs::path defs = TOVREL_TEST_DATA "/defs";
        // An empty text selects the fixture, so an empty file cannot be asked for this way; the
        // case for an empty validation file passes a single blank instead.
        if (vld.empty())
            fs::copy_file(defs / "TEG840_1.0_vld.xml", folder / "TEG840_1.0_vld.xml");
        else
            dir_.Write(name + "/TEG840_1.0_vld.xml", vld);
        if (tpl.empty())
            fs::copy_file(defs / "TEG840_1.0_tpl.xml", folder / "TEG840_1.0_tpl.xml");
        else
            dir_.Write(name + "/TEG840_1.0_tpl.xml", tpl);
        return dir_.U16Path(name);
    }

    // Check and data conversion of two valid records under the definitions.
    std::pair<std::string, std::string> RunWithDefinitions(const std::string& what,
                                                           const std::u16string& defs) {
        // The check reads the records from a file and the conversion takes the same records as
        // text in a VARIANT, so the definitions are tried through both kinds of input.
        ComRef<CDICsvConvXML> object = NewObject();
        const RunResult check =
            Check(object.get(), WriteCsv("d.csv", Records(2)), u"005", u"1.0", defs);
        ExpectDefinedEnd(check, what + " (check)");
        VARIANT data = TextVariant(Widen(Utf8Text(Records(2))));
        const RunResult convert = ConvertData(object.get(), data, u"005", u"1.0", defs);
        // The text in the VARIANT belongs to this function and has to be freed after the run.
        VariantClear(&data);
        ExpectDefinedEnd(convert, what + " (convert)");
        return {check.error, convert.error};
    }
};

// The other tests rely on IsDetailText to judge error texts, so it is tested by itself: were it
// too lenient, they would pass on malformed texts.
TEST(DetailTextShape, AcceptsOnlyCommaJoinedEntries) {
    EXPECT_TRUE(IsDetailText(""));
    EXPECT_TRUE(IsDetailText("00002-006-HCD6034E,99999-001-HCD6010E"));
    for (const char* bad : {"0002-006-HCD6034E", "00002-006-HCD6034E,", "00002-06-HCD6034E",
                            "00002-006-HCD634E", "00002-006-XYZ6034E", "x"})
        EXPECT_FALSE(IsDetailText(bad)) << bad;
}

TEST_F(HostileInputTest, HostileCsvBytesEndWithADefinedResult) {
    // Has no line end of its own; the cases add one where they want it.
    const std::string valid = ToSjis(Line(Record005(1)));
    std::string nul = valid;
    nul[1] = '\0';
    std::string nulInName = ToSjis(Line(Record005(2)));
    // The count and character form is needed: a "\0" literal passed as a C string would insert
    // nothing. The name must occur in record 2, or insert would throw on npos.
    nulInName.insert(nulInName.find(ToSjis("山田")), 1, '\0');
    std::string halfChar = valid;
    halfChar.insert(halfChar.find(',') + 1, "\x81");  // a lead byte before a separator
    struct Case {
        const char* name;
        std::string bytes;
        const char* check;    // exact detail text of the check; null: any defined text
        const char* convert;  // of the file conversion
    };
    // Expected places count from one: the lead byte added after the valid record falls in its last
    // field, hence row 00001 and column 224. Long inputs of separators must stop at the first
    // column instead of giving one entry per field.
    const Case cases[] = {
        {"empty file", "", "99999-001-HCD6013E", "99999-001-HCD6013E"},
        {"only blank lines", "\r\n\r\n\n\r\n  \r\n", "", ""},  // no record, no document
        {"only separators", std::string(1000, ',') + "\r\n", "00001-001-HCD6024E",
         "00001-001-HCD6024E"},
        // A NUL byte anywhere fails the whole file: nothing after it is dropped.
        {"NUL byte in the kind", nul + "\r\n", kNul, kNul},
        {"NUL byte in a name", nulInName + "\r\n", kNul, kNul},
        {"NUL byte before a record", valid + "\r\n" + std::string(1, '\0') + valid + "\r\n", kNul,
         kNul},
        {"NUL byte in the last record", valid + "\r\n" + nulInName, kNul, kNul},
        {"file saved as UTF-16", Utf16Le(valid + "\r\n" + valid + "\r\n"), kNul, kNul},
        {"lead byte without trail byte", halfChar + "\r\n", nullptr, nullptr},
        {"lead byte at the end of the file", valid + "\x81", "00001-224-HCD6023E",
         "00001-224-HCD6023E"},
        {"bytes outside code page 932", valid + "\r\n" + "005,\xff\xfd\x80\xa0" + "\r\n",
         "00002-000-HCD6029E", "00002-000-HCD6029E"},
        {"unterminated quote", "\"005," + valid, "00001-001-HCD6025E", "00001-001-HCD6025E"},
        {"quote inside a field", "00\"5" + valid.substr(3) + "\r\n", "00001-001-HCD6025E",
         "00001-001-HCD6025E"},
        {"lone carriage returns", valid + "\r" + valid + "\r", nullptr, nullptr},
        {"a very long line of separators", std::string(3'000'000, ',') + "\r\n",
         "00001-001-HCD6024E", "00001-001-HCD6024E"},
    };
    for (const Case& c : cases) {
        // A null expectation still tests something: both runs have passed ExpectDefinedEnd by the
        // time the texts come back.
        const auto [check, convert] = CheckAndConvert(c.name, c.bytes);
        if (c.check != nullptr) {
            EXPECT_EQ(check, c.check) << c.name;
        }
        if (c.convert != nullptr) {
            EXPECT_EQ(convert, c.convert) << c.name;
        }
    }
}

TEST_F(HostileInputTest, RandomBytesEndWithADefinedResult) {
    // The texts are ignored, as the shape checks in CheckAndConvert are the test. 65,536 bytes
    // hold about 2,048 line feeds, well below the record limit, so that limit does not cut the
    // runs short.
    for (unsigned seed = 1; seed <= 6; ++seed)
        CheckAndConvert("seed " + std::to_string(seed), RandomBytes(seed, 1 << 16));
}

TEST_F(HostileInputTest, HugeFieldsAreCheckedWithoutBlowingUp) {
    std::vector<Cells> records = Records(2);
    // Index 5 is column 6, which is why the expected entry starts with 00001-006.
    records[0][5] = std::string(4'000'000, 'a');                 // the name: far over its length
    // The quotes are part of the cell, so the four million line feeds stay inside one field of
    // record 2 and do not start new records.
    records[1][8] = "\"" + std::string(4'000'000, '\n') + "\"";  // line ends in quotes
    const auto [check, convert] = CheckAndConvert("huge fields", Csv(records));
    // Looks for one entry because the text may hold others for the second record; the conversion
    // must then give exactly the same list.
    EXPECT_THAT(check, ::testing::HasSubstr("00001-006-HCD6036E"));
    EXPECT_EQ(convert, check);
}

TEST_F(HostileInputTest, OneRecordMoreThanTheLimitStopsTheRun) {
    const std::string line = ToSjis(Line(Record005(1))) + "\r\n";
    std::string bytes;
    bytes.reserve(line.size() * 10001);
    for (int i = 0; i < 10001; ++i)
        bytes += line;
    const auto [check, convert] = CheckAndConvert("10001 records", bytes);
    // The exact match shows that the limit is the sole entry, with no errors of single records
    // beside it.
    EXPECT_EQ(check, "00000-000-HCD6019E");
    EXPECT_EQ(convert, "00000-000-HCD6019E");
}

TEST_F(HostileInputTest, RandomUtf16DataEndsWithADefinedResult) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        // Covers every code unit, including surrogates without a partner, so the text is usually
        // not valid UTF-16. The type is int because the distribution is not defined for char16_t.
        std::uniform_int_distribution<int> unit(0, 0xFFFF);
        std::u16string text = Widen(Utf8Text(Records(1)));
        for (int i = 0; i < 20000; ++i) {
            const int u = unit(random);
            // Units below 3000 become commas and those from 3000 to 3999 line feeds, giving
            // roughly 900 commas and 300 line feeds in 20,000 units. Zero is among the commas, so
            // no NUL is added.
            text += static_cast<char16_t>(u < 3000 ? u',' : u < 4000 ? u'\n' : u);
        }
        ComRef<CDICsvConvXML> object = NewObject();
        VARIANT data = TextVariant(text);
        const RunResult r = ConvertData(object.get(), data);
        VariantClear(&data);
        ExpectDefinedEnd(r, "utf-16 seed " + std::to_string(seed));
    }
}

TEST_F(HostileInputTest, OddCsvDataVariantsEndWithADefinedResult) {
    const std::string line = Line(Record005(1));
    SAFEARRAY* withNulls = SafeArrayCreateVector(VT_BSTR, 0, 3);  // elements stay null
    SAFEARRAY* lines = SafeArrayCreateVector(VT_BSTR, 5, 2);      // lower bound 5
    // SafeArrayPutElement takes real indices, here 5 and 6, and copies the string, so the holder
    // may free its own. Code that assumes a lower bound of 0 would miss these elements.
    for (LONG i = 5; i < 7; ++i) {
        BstrHolder text(Widen(line));
        SafeArrayPutElement(lines, &i, text.get());
    }
    BSTR nullText = nullptr;
    LONG number = 7;
    // Following references without a limit would loop forever on this one, so the run has to fail
    // instead of hanging.
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_VARIANT | VT_BYREF;
    self.pvarVal = &self;  // refers to itself
    struct Case {
        const char* name;
        VARTYPE vt;
        void* value;
        bool succeeds;
    };
    const Case cases[] = {
        {"empty", VT_EMPTY, nullptr, false},
        {"null", VT_NULL, nullptr, false},
        {"a number", VT_I4, nullptr, false},
        // A null text is an empty one: no record, nothing to convert.
        {"a null text", VT_BSTR, nullptr, true},
        {"a null text by reference", VT_BSTR | VT_BYREF, &nullText, true},
        {"a null reference", VT_BSTR | VT_BYREF, nullptr, true},
        {"a number by reference", VT_I4 | VT_BYREF, &number, false},
        {"a variant referring to itself", VT_VARIANT | VT_BYREF, &self, false},
        {"an array of null texts", VT_ARRAY | VT_BSTR, withNulls, true},  // blank lines
        {"an array with another lower bound", VT_ARRAY | VT_BSTR, lines, true},
        {"an array without array", VT_ARRAY | VT_BSTR, nullptr, true},  // an empty text
    };
    for (const Case& c : cases) {
        VARIANT data;
        VariantInit(&data);
        data.vt = c.vt;
        // The members of the VARIANT share their storage, so one pointer serves as string, array
        // or reference, according to vt. For the plain number, null simply reads as 0.
        data.byref = c.value;
        ComRef<CDICsvConvXML> object = NewObject();
        // The data is not cleared afterwards: it merely borrows the arrays and locals above, and
        // VariantClear would free arrays that are destroyed after the loop.
        const RunResult r = ConvertData(object.get(), data);
        ExpectDefinedEnd(r, c.name);
        EXPECT_EQ(r.error.empty(), c.succeeds) << c.name << ": " << r.error;
    }
    SafeArrayDestroy(withNulls);
    SafeArrayDestroy(lines);
}

// The second argument replaces the whole columnNum attribute, so a case can give an absurd count
// or, with "", none.
std::string Vld(const std::string& items, const std::string& report = "columnNum=\"224\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><definition><report reportId=\"TEG840\" "
           "reportVR=\"1.0\" " +
           report + ">" + items + "</report></definition>";
}

std::string Tpl(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><definition><report reportId=\"TEG840\" "
           "reportVR=\"1.0\">" +
           items + "</report></definition>";
}

// Items are written side by side, and the parent attribute alone makes the tree; "TEG840" hangs an
// item directly under the report.
std::string Item(const std::string& id, const std::string& parent, const std::string& rest = "") {
    return "<item type=\"Normal\" id=\"" + id + "\" parent=\"" + parent + "\" " + rest + "/>";
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST_F(HostileInputTest, HostileDefinitionsEndWithADefinedResult) {
    // Left open so that a case can put a valid element inside; each use has to add the closing
    // tag.
    const std::string kName = "<item type=\"Normal\" id=\"n\" parent=\"TEG840\" column=\"6\">";
    // Template nodes nested as deep as allowed, and one level deeper.
    std::string chain = Item("c1", "TEG840");
    // Adds c2 under c1, c3 under c2 and so on, making kMaxNesting levels. The elements stay
    // siblings in the file, so the depth arises from the parent attributes and not from the XML
    // nesting.
    for (int i = 2; i <= kMaxNesting; ++i)
        chain += Item("c" + std::to_string(i), "c" + std::to_string(i - 1));
    const std::string tooDeep = chain + Item("x", "c" + std::to_string(kMaxNesting));
    std::string bomb = "<!DOCTYPE definition [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaa\">";
    // Each entity from b to k names the one before it four times: b stands for 4 copies of a, c
    // for 16, and k for 4^10 = 1,048,576.
    for (char e = 'b'; e <= 'k'; ++e)
        bomb += std::string("<!ENTITY ") + e + " \"&" + static_cast<char>(e - 1) + ";&" +
                static_cast<char>(e - 1) + ";&" + static_cast<char>(e - 1) + ";&" +
                static_cast<char>(e - 1) + ";\">";
    bomb += "]>";
    struct Case {
        const char* name;
        std::string vld;      // empty: the fixture
        std::string tpl;      // empty: the fixture
        const char* check;    // expected detail text of the check; null: any defined text
        const char* convert;  // of the data conversion
    };
    // Rows that replace just the template expect "" from the check, which does not depend on the
    // template; the conversion alone fails on it. Rows with a bad validation file expect the same
    // from both runs.
    const Case cases[] = {
        {"truncated validation file", Vld("").substr(0, 90), "", kUnexpected, kUnexpected},
        {"truncated template file", "", Tpl(Item("A", "TEG840")).substr(0, 100), "", kUnexpected},
        {"empty validation file", " ", "", kUnexpected, kUnexpected},
        {"external entity in the validation file",
         "<!DOCTYPE definition [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
             Vld("<item type=\"Normal\" id=\"x\" parent=\"TEG840\" value=\"&x;\"/>"),
         "", kUnexpected, kUnexpected},
        {"external document type in the template", "",
         "<!DOCTYPE definition SYSTEM \"file:///etc/passwd\">" + Tpl(Item("A", "TEG840")), "",
         nullptr},
        {"entity bomb in the template", "", bomb + Tpl(Item("A", "TEG840", "value=\"&k;\"")), "",
         kUnexpected},
        {"checkColumns with two blanks",
         Vld(kName + "<valid id=\"existDate2\" value=\"GYY\" checkColumns=\"3  4\"/></item>"), "",
         nullptr, nullptr},
        {"checkColumns outside the record",
         Vld(kName + "<valid id=\"duplicate\" checkColumns=\"6 300\"/></item>"), "", nullptr,
         nullptr},
        {"checkColumns that are no numbers",
         Vld(kName + "<valid id=\"existDate\" value=\"GYYMMDD\" checkColumns=\"a b -1\"/></item>"),
         "", nullptr, nullptr},
        {"unknown check keyword", Vld(kName + "<valid id=\"bogus\"/></item>"), "", kUnexpected,
         kUnexpected},
        {"item type in lower case", Vld("<item type=\"normal\" id=\"n\" parent=\"TEG840\"/>"), "",
         kUnexpected, kUnexpected},
        {"range bounds that are no numbers",
         Vld(kName + "<valid id=\"range\" min=\"x\" max=\"\"/></item>"), "", nullptr, nullptr},
        {"unknown message code",
         Vld(kName + "<valid id=\"length\" max=\"1\" messageId=\"HCD9999E\"/></item>"), "", nullptr,
         nullptr},
        {"absurd column count", Vld("", "columnNum=\"99999999999999999999\""), "",
         "00001-000-HCD6029E", "00001-000-HCD6029E"},
        {"no column count", Vld("", ""), "", "00001-000-HCD6029E", "00001-000-HCD6029E"},
        {"template item before its parent", "",
         Tpl(Item("B", "A", "column=\"6\"") + Item("A", "TEG840")), "", kUnexpected},
        {"template item under itself", "", Tpl(Item("A", "A")), "", kUnexpected},
        {"template cell outside the record", "", Tpl(Item("A", "TEG840", "column=\"300\"")), "",
         kUnexpected},
        {"template reference column outside the record", "",
         Tpl(Item("A", "TEG840", "value=\"1\" refcol=\"999\" refval=\"1\"")), "", kUnexpected},
        {"template without items", "", Tpl(""), "", kUnexpected},
        {"template items nested to the limit", "", Tpl(chain), "", ""},
        {"template items nested deeper than the limit", "", Tpl(tooDeep), "", kUnexpected},
        {"validation file nested deeper than the limit",
         Vld(Repeated("<item>", 20000) + Repeated("</item>", 20000)), "", kUnexpected, kUnexpected},
        {"validation file in UTF-16", std::string("\xff\xfe<\0d\0e\0f\0", 10), "", kUnexpected,
         kUnexpected},
    };
    for (const Case& c : cases) {
        // The index of the case, from the pointer difference, gives each its own folder (defs0,
        // defs1, ...), as DefsWith needs.
        const auto [check, convert] =
            RunWithDefinitions(c.name, DefsWith("defs" + std::to_string(&c - cases), c.vld, c.tpl));
        if (c.check != nullptr) {
            EXPECT_EQ(check, c.check) << c.name;
        }
        if (c.convert != nullptr) {
            EXPECT_EQ(convert, c.convert) << c.name;
        }
    }
}

}  // namespace
}  // namespace tovrel::test
