/*
 * Converts era codes and years of era into code page 932 texts and western years, using a fixed
 * table indexed by era code. Row 0 is blank and stands in for codes outside the table, so a lookup
 * always yields a row. ConvGYYToYYYY goes through the text form: it builds name and year with
 * GYYText, finds the era again by its name, and reads the year behind it. It logs and throws when
 * the era or the year cannot be used.
 */
#include "validation/EraTable.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

#include "common/DebugLog.h"
#include "common/LogMessages.h"
#include "validation/CellNumber.h"

namespace tovrel {

namespace {

// Names in code page 932: 明治, 大正, 昭和, 平成, 令和. Meiji starts at
// 1890/01/01 (Meiji 23) on purpose: earlier era dates are not accepted.
constexpr EraRow kEras[EraTable::kRowCount] = {
    {"", "", ""},
    {"\x96\xBE\x8E\xA1", "1890/01/01", "1912/07/29"},
    {"\x91\xE5\x90\xB3", "1912/07/30", "1926/12/24"},
    {"\x8F\xBA\x98\x61", "1926/12/25", "1989/01/07"},
    {"\x95\xBD\x90\xAC", "1989/01/08", "2019/04/30"},
    {"\x97\xDF\x98\x61", "2019/05/01", "9999/99/99"},
};

// Room for a four-byte name and three int fields with their separators.
constexpr size_t kTextSize = 64;

// The year of era follows the four-byte era name.
constexpr size_t kYearPartOffset = 4;

// Reads the year from the start of firstDay: "1926/12/25" gives 1926. The blank row ends at once
// and gives 0.
int FirstYear(const EraRow& row) {
    int year = 0;
    for (int i = 0; i < 4 && row.firstDay[i] != '\0'; ++i)
        year = year * 10 + (row.firstDay[i] - '0');
    return year;
}

}  // namespace

const EraRow& EraTable::RowOfCell(const std::string& eraCell) {
    return Row(CellNumber::Atoi(eraCell));
}

const EraRow& EraTable::Row(int eraCode) {
    if (eraCode < 1 || eraCode >= kRowCount)
        return kEras[0];
    return kEras[eraCode];
}

int EraTable::FindEra(const std::string& text) {
    // Starts at 1 because the empty name of row 0 would be found in any text.
    for (int code = 1; code < kRowCount; ++code) {
        if (text.find(kEras[code].name) != std::string::npos)
            return code;
    }
    return 0;
}

int EraTable::WesternYear(int eraCode, int yearOfEra) {
    // The first row begins in year 23 of its era, the others in year 1. So era 1 year 23 gives
    // 1890 + 23 - 23 = 1890, and era 3 year 64 gives 1926 + 64 - 1 = 1989.
    const long long offset = eraCode == 1 ? 23 : 1;
    // Added in 64 bits because a very large year of era would overflow an int; the result is then
    // clamped to the int range.
    const long long year = static_cast<long long>(FirstYear(Row(eraCode))) + yearOfEra - offset;
    if (year > INT_MAX)
        return INT_MAX;
    if (year < INT_MIN)
        return INT_MIN;
    return static_cast<int>(year);
}

std::string EraTable::GYYText(const std::string& eraCell, const std::string& yearCell) {
    const EraRow& row = RowOfCell(eraCell);
    // Empty only when both parts are missing. An unknown era with year "5" still gives "05", which
    // ConvGYYToYYYY then rejects because no era name is in it.
    if (row.name[0] == '\0' && yearCell.empty())
        return std::string();
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%s%02d", row.name, CellNumber::Atoi(yearCell));
    return std::string(text);
}

std::string EraTable::GYYMMDDText(const std::string& eraCell, const std::string& yearCell,
                                  const std::string& monthCell, const std::string& dayCell) {
    const EraRow& row = RowOfCell(eraCell);
    // A known era or a single filled cell is enough to produce a text.
    if (row.name[0] == '\0' && yearCell.empty() && monthCell.empty() && dayCell.empty()) {
        return std::string();
    }
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%s%02d/%02d/%02d", row.name, CellNumber::Atoi(yearCell),
                  CellNumber::Atoi(monthCell), CellNumber::Atoi(dayCell));
    return std::string(text);
}

std::string EraTable::MMDDText(const std::string& monthCell, const std::string& dayCell) {
    // "4" and "1" give "04/01"; the result is empty only when both cells are.
    if (monthCell.empty() && dayCell.empty())
        return std::string();
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%02d/%02d", CellNumber::Atoi(monthCell),
                  CellNumber::Atoi(dayCell));
    return std::string(text);
}

std::string EraTable::ConvGYYToYYYY(const std::string& eraCell, const std::string& yearCell,
                                    const char* logMethod) {
    const std::string gyy = GYYText(eraCell, yearCell);
    // Nothing entered is not an error: the empty text is passed on as the answer.
    if (gyy.empty())
        return std::string();
    const int era = FindEra(gyy);
    if (era == 0) {
        TOVREL_LOG(logMethod, logmsg::kUnexpectedShort);
        throw std::runtime_error("unknown era");
    }
    int yearOfEra = 0;
    size_t pos = kYearPartOffset;
    if (gyy.size() > pos)
        CellNumber::Scan(gyy, pos, yearOfEra);
    // Also catches a text that ends right after the name, since yearOfEra then keeps its 0.
    // Without this test, year 0 of era 3 would become 1925.
    if (yearOfEra == 0) {
        TOVREL_LOG(logMethod, logmsg::kUnexpectedShort);
        throw std::runtime_error("year of era 0");
    }
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%04d", WesternYear(era, yearOfEra));
    return std::string(text);
}

}  // namespace tovrel
