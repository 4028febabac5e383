// The Japanese era calendar: the era table and the texts that the
// validation items build from era, year, month and day cells (code page 932
// texts; era names are two double-byte characters, four bytes).
#pragma once

#include <string>

namespace tovrel {

struct EraRow {
    const char* name;      // code page 932 bytes; empty for row 0
    const char* firstDay;  // "YYYY/MM/DD", inclusive
    const char* lastDay;   // inclusive; "9999/99/99" is an open end
};

// A constant table: any thread may call these.
namespace EraTable {

inline constexpr int kRowCount = 6;

// Row of an era code read as a number (atoi); codes outside 1..5 give row 0.
const EraRow& RowOfCell(const std::string& eraCell);
const EraRow& Row(int eraCode);
// The first era (1..5) whose name occurs in the text; 0 when none.
int FindEra(const std::string& text);
// Western year of a year of era.
int WesternYear(int eraCode, int yearOfEra);

// "%s%02d"; empty when the era row's name and the year cell are empty.
std::string GYYText(const std::string& eraCell, const std::string& yearCell);
// "%s%02d/%02d/%02d"; empty when the name and all three cells are empty.
std::string GYYMMDDText(const std::string& eraCell, const std::string& yearCell,
                        const std::string& monthCell, const std::string& dayCell);
// "%02d/%02d"; empty when both cells are empty.
std::string MMDDText(const std::string& monthCell, const std::string& dayCell);
// Western year ("%04d") of the era year in the two cells; empty when the
// GYY text is empty. Logs under logMethod and throws for an unknown era
// or a year of era 0.
std::string ConvGYYToYYYY(const std::string& eraCell, const std::string& yearCell,
                          const char* logMethod);

}  // namespace EraTable

}  // namespace tovrel
