// Shared by the definition and pipeline tests: the definition fixtures,
// CSV lines built from a few cells, and a progress sink that counts.
#pragma once

#include <map>
#include <string>

#include "TestSupport.h"
#include "csv/CsvRecordSet.h"
#include "definition/FormDefinition.h"

namespace tovrel::test {

inline std::string DefsDir() {
    return std::string(TOVREL_TEST_DATA) + "/defs";
}
inline std::u16string DefPath(const std::string& name) {
    return Widen(DefsDir() + "/" + name);
}
inline std::string ReadDef(const std::string& name) {
    return ReadFileBytes(DefsDir() + "/" + name);
}

// One CSV line (without line end) of `columns` columns; cells maps 1-based
// columns to UTF-8 values written unquoted.
inline std::string CsvLine(int columns, const std::map<int, std::string>& cells) {
    std::string line;
    for (int c = 1; c <= columns; ++c) {
        if (c > 1)
            line += ',';
        auto found = cells.find(c);
        if (found != cells.end())
            line += found->second;
    }
    return line;
}

// Lines joined with CR LF, each line ended.
inline std::string CsvText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A record of kind 005 (TEG840_1.0, 224 columns) that passes every check.
inline std::map<int, std::string> Kind005(const std::map<int, std::string>& overrides = {}) {
    std::map<int, std::string> cells{{1, "005"},        {3, "5"},          {4, "6"},
                                     {5, "1234567890"}, {6, "山田　太郎"}, {7, "東京都千代田区"},
                                     {8, "16980"},      {224, "作成者"}};
    for (const auto& [column, value] : overrides)
        cells[column] = value;
    return cells;
}
inline std::string Kind005Line(const std::map<int, std::string>& overrides = {}) {
    return CsvLine(224, Kind005(overrides));
}

// A record of kind 001 (TEG800_1.1, 65 columns) with grouping code `code`.
inline std::string Kind001Line(const std::string& code,
                               const std::map<int, std::string>& overrides = {}) {
    std::map<int, std::string> cells{{1, "001"},  {2, code},  {4, "保険会社"}, {7, "契約者"},
                                     {8, "1200"}, {9, "P-1"}, {49, "作成者"},  {50, "住所"},
                                     {63, "5"},   {64, "6"},  {65, "1"}};
    for (const auto& [column, value] : overrides)
        cells[column] = value;
    return CsvLine(65, cells);
}

// A record of kind 004 (TEG830_1.0, 21 columns) with grouping code `code`.
inline std::string Kind004Line(const std::string& code,
                               const std::map<int, std::string>& overrides = {}) {
    std::map<int, std::string> cells{{1, "004"},       {2, code},     {3, "寄附者"}, {4, "住所"},
                                     {17, "20240105"}, {18, "10000"}, {21, "受領者"}};
    for (const auto& [column, value] : overrides)
        cells[column] = value;
    return CsvLine(21, cells);
}

// A definition file of one report element.
inline std::string Definition(const std::string& reportAttributes, const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition><report " + reportAttributes +
           ">" + items + "</report></definition>";
}

// One definition with the CSV report its nodes read, as a run holds them.
class DefinitionRun {
public:
    bool Load(const std::u16string& path, int kind) {
        int count = 0;
        definition.Parser().Initialize();
        const bool ok = definition.Load(path, static_cast<DefinitionKind>(kind), &csv, count,
                                        kind == 1 ? NodeChecks::kBuilt : NodeChecks::kLeftOut);
        definition.Parser().Terminate();
        if (kind == 1)
            columnCount = count;
        return ok;
    }
    bool LoadText(const std::string& text, int kind) {
        dir.Write("def.xml", text);
        return Load(dir.U16Path("def.xml"), kind);
    }
    // The fixture pair of the form: TEG800_1.1, TEG830_1.0 or TEG840_1.0.
    bool LoadFixture(const std::string& form) {
        const std::string stem = form + (form == "TEG800" ? "_1.1" : "_1.0");
        return Load(DefPath(stem + "_vld.xml"), 1) && Load(DefPath(stem + "_tpl.xml"), 2);
    }
    bool Read(const std::string& kind, const std::vector<std::string>& lines) {
        dir.Write("in.csv", ToSjis(CsvText(lines)));
        return csv.ReadFile(dir.U16Path("in.csv"), Widen(kind), columnCount, nullptr);
    }

    TempDir dir;
    CsvRecordSet csv{tovrel::test::TestErrors()};
    FormDefinition definition{tovrel::test::TestErrors()};
    int columnCount = -1;
};

}  // namespace tovrel::test
