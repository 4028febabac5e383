// The error codes of the component and their messages, in message-number
// order. Inside the component an error is named by its message number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel {

// Message numbers, named after their codes, with what each code means. The
// numbers are the table's rows; code outside this file uses the names only.
enum MessageNo : int32_t {
    kNoError = 0,   // no error (row 0 of the table)
    HCD6000E = 1,   // an unexpected error occurred
    HCD6010E = 2,   // the CSV file path is empty
    HCD6011E = 3,   // the definition folder path is empty
    HCD6012E = 4,   // the file extension is not .txt, .TXT, .csv or .CSV
    HCD6013E = 5,   // the file does not exist or cannot be read
    HCD6014E = 6,   // a character other than a half-width one is used
    HCD6015E = 7,   // the file name is not valid
    HCD6016E = 8,   // the folder does not exist
    HCD6017E = 9,   // software or producer name: a character e-filing cannot take
    HCD6018E = 10,  // the folder cannot be written to
    HCD6019E = 11,  // more than 10000 records
    HCD6020E = 12,  // a definition file does not exist or cannot be read
    HCD6021E = 13,  // more than 100000 errors found; the run stops
    HCD6022E = 14,  // this form version cannot be made
    HCD6023E = 15,  // the CSV text holds a character e-filing cannot take
    HCD6024E = 16,  // the certificate kind is not set
    HCD6025E = 17,  // the certificate kind differs from the run's kind
    HCD6026E = 18,  // the certificate kind is not valid
    HCD6027E = 19,  // over 100 records share one contractor grouping code
    HCD6028E = 20,  // writing a file to the folder failed
    HCD6029E = 21,  // the record has the wrong number of columns
    HCD6030E = 22,  // required item empty: needed when column 5 is 8
    HCD6031E = 23,  // the software name is not set
    HCD6032E = 24,  // the software name is longer than 30 characters
    HCD6033E = 25,  // longer than 4 characters
    HCD6034E = 26,  // required item empty
    HCD6035E = 27,  // longer than 35 characters
    HCD6036E = 28,  // longer than 30 characters
    HCD6037E = 29,  // a character other than a half-width digit is used
    HCD6038E = 30,  // not exactly 3 characters
    HCD6039E = 31,  // longer than 100 characters
    HCD6040E = 32,  // not exactly 4 characters
    HCD6041E = 33,  // the corporate number is wrong (check digit)
    HCD6042E = 34,  // longer than 2 characters
    HCD6043E = 35,  // value outside 1..12
    HCD6044E = 36,  // value outside 1..31
    HCD6045E = 37,  // longer than 15 characters
    HCD6046E = 38,  // value outside 0..999999999999999
    HCD6047E = 39,  // value outside -999999999999999..999999999999999
    HCD6048E = 40,  // the corporate number is not 13 half-width digits
    HCD6049E = 41,  // value not 1, 2 or 3
    HCD6050E = 42,  // longer than 20 characters
    HCD6051E = 43,  // a year, month and day the calendar does not have
    HCD6052E = 44,  // a year and month the calendar does not have
    HCD6053E = 45,  // the "from" year and month is not before the "to" one
    HCD6054E = 46,  // longer than 5 characters
    HCD6055E = 47,  // value not 1, 2, 3 or 4
    HCD6056E = 48,  // value not 1 or 2
    HCD6057E = 49,  // required item empty: needed when column 6 is 1 or 3
    HCD6058E = 50,  // required item empty: needed when column 6 is 2 or 3
    HCD6059E = 51,  // longer than 50 characters
    HCD6060E = 52,  // value not one of 1..16
    HCD6061E = 53,  // only the "from" year and month is set
    HCD6062E = 54,  // the converted data exceeds the size limit
    HCD6063E = 55,  // the file exceeds the size that can be read
    HCD6064E = 56,  // values differ within one contractor grouping code
    HCD6065E = 57,  // a character other than a half-width letter or digit
    HCD6066E = 58,  // the producer name is longer than 100 characters
    HCD6067E = 59,  // value outside 1..9999
    HCD6068E = 60,  // longer than 500 characters
    HCD6069E = 61,  // value not 1, 2, 3, 4 or 5
    HCD6084E = 62,  // value not 0 or 1
    HCD6085E = 63,  // value outside 1..99
    HCD6143E = 64,  // value not 4 or 5
    HCD6155E = 65,  // longer than 90 characters
    HCD6156E = 66,  // required item empty: needed when column 14 is 8
    HCD6157E = 67,  // value not one of 1..8
    HCD6158E = 68,  // value not 5
    HCD6159E = 69,  // not exactly 1 character
    HCD6160E = 70,  // over 1010 records share one donor grouping code
    HCD6161E = 71,  // value outside 0..9999999999999
    HCD6162E = 72,  // longer than 200 characters
    HCD6163E = 73,  // a date the calendar does not have
    HCD6164E = 74,  // certified period: "from" month-day after "to"
    HCD6165E = 75,  // yearly sum amounts set without filing era and year
    HCD6166E = 76,  // yearly sum filing era and year set without amount
    HCD6167E = 77,  // monthly payments set without the era and year paid
    HCD6168E = 78,  // era and year paid set without any monthly payment
    HCD6169E = 79,  // the filing years of the yearly sums repeat
    HCD6170E = 80,  // the years paid repeat among the payment breakdowns
    HCD6171E = 81,  // scheduled payment period: "from" month after "to"
    HCD6172E = 82,  // value not 3, 4 or 5
    HCD6173E = 83,  // longer than 300 characters
    HCD6174E = 84,  // not the same year as the certified year
};

struct ErrorTableRow {
    int32_t number;
    const char16_t* code;
    const char16_t* message;
};

// A constant table: any thread may read it.
namespace ErrorTable {

inline constexpr int32_t kRowCount = 85;

// The code of a row; empty for row 0 and for numbers outside the table.
std::u16string CodeOf(int32_t messageNo);
std::u16string MessageOf(int32_t messageNo);
// The row whose code equals the text exactly; kNoError when none does.
MessageNo MessageNoOf(std::u16string_view code);
const ErrorTableRow& Row(int32_t messageNo);  // row 0 outside the table

}  // namespace ErrorTable

}  // namespace tovrel
