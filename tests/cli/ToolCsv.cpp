/*
 * Builds the CSV text the tool tests feed in: one record is 224 cells joined by commas, and the
 * other functions alter or repeat that record. Cells are never quoted, so a cell is found by
 * counting commas from the start of the line. The functions that make a whole file join the
 * records first and pass the text through ToSjis once at the end.
 */
#include "ToolCsv.h"

#include <vector>

#include "TestSupport.h"

namespace tovrel::test {

std::string ToolRecord(int n, bool withName) {
    std::vector<std::string> cells(224);
    cells[0] = "005";
    cells[2] = "5";
    cells[3] = "6";
    cells[4] = "1234567890";
    if (withName)
        cells[5] = "山田　太郎" + std::to_string(n);
    cells[6] = "東京都千代田区";
    cells[7] = "16980";
    cells[223] = "作成担当";
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + cells[i];
    return line;
}

std::string ToolRecordWith(int n, int column, const std::string& value) {
    std::string line = ToolRecord(n);
    size_t start = 0;
    for (int c = 1; c < column; ++c)
        start = line.find(',', start) + 1;
    // In column 224 no comma follows, so end is npos and replace cuts the oversized length down to
    // the rest of the line.
    const size_t end = line.find(',', start);
    return line.replace(start, end - start, value);
}

std::string ToolCsv(int count, int withoutName) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += ToolRecord(i, i != withoutName) + "\r\n";
    return ToSjis(text);
}

std::string ManyErrorsCsv(int records, int perRecord) {
    std::string text;
    for (int n = 1; n <= records; ++n) {
        std::string record = ToolRecord(n);
        for (int column = 8; column < 8 + perRecord; ++column) {
            size_t start = 0;
            for (int c = 1; c < column; ++c)
                start = record.find(',', start) + 1;
            record.replace(start, record.find(',', start) - start, "x");
        }
        text += record + "\r\n";
    }
    return ToSjis(text);
}

}  // namespace tovrel::test
