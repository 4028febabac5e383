// The error codes of the component and their messages, in message-number
// order. Inside the component an error is named by its message number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrel {

// Message numbers, named after their codes.
enum MessageNo : int32_t {
    kNoError = 0,
    HCD6000E = 1,
    HCD6010E = 2,
    HCD6011E = 3,
    HCD6012E = 4,
    HCD6013E = 5,
    HCD6014E = 6,
    HCD6015E = 7,
    HCD6016E = 8,
    HCD6017E = 9,
    HCD6018E = 10,
    HCD6019E = 11,
    HCD6020E = 12,
    HCD6021E = 13,
    HCD6022E = 14,
    HCD6023E = 15,
    HCD6024E = 16,
    HCD6025E = 17,
    HCD6026E = 18,
    HCD6027E = 19,
    HCD6028E = 20,
    HCD6029E = 21,
    HCD6030E = 22,
    HCD6031E = 23,
    HCD6032E = 24,
    HCD6033E = 25,
    HCD6034E = 26,
    HCD6035E = 27,
    HCD6036E = 28,
    HCD6037E = 29,
    HCD6038E = 30,
    HCD6039E = 31,
    HCD6040E = 32,
    HCD6041E = 33,
    HCD6042E = 34,
    HCD6043E = 35,
    HCD6044E = 36,
    HCD6045E = 37,
    HCD6046E = 38,
    HCD6047E = 39,
    HCD6048E = 40,
    HCD6049E = 41,
    HCD6050E = 42,
    HCD6051E = 43,
    HCD6052E = 44,
    HCD6053E = 45,
    HCD6054E = 46,
    HCD6055E = 47,
    HCD6056E = 48,
    HCD6057E = 49,
    HCD6058E = 50,
    HCD6059E = 51,
    HCD6060E = 52,
    HCD6061E = 53,
    HCD6062E = 54,
    HCD6063E = 55,
    HCD6064E = 56,
    HCD6065E = 57,
    HCD6066E = 58,
    HCD6067E = 59,
    HCD6068E = 60,
    HCD6069E = 61,
    HCD6084E = 62,
    HCD6085E = 63,
    HCD6143E = 64,
    HCD6155E = 65,
    HCD6156E = 66,
    HCD6157E = 67,
    HCD6158E = 68,
    HCD6159E = 69,
    HCD6160E = 70,
    HCD6161E = 71,
    HCD6162E = 72,
    HCD6163E = 73,
    HCD6164E = 74,
    HCD6165E = 75,
    HCD6166E = 76,
    HCD6167E = 77,
    HCD6168E = 78,
    HCD6169E = 79,
    HCD6170E = 80,
    HCD6171E = 81,
    HCD6172E = 82,
    HCD6173E = 83,
    HCD6174E = 84,
};

struct ErrorTableRow {
    int32_t number;
    const char16_t* code;
    const char16_t* message;
};

class ErrorTable {
public:
    static constexpr int32_t kRowCount = 85;

    // The code of a row; empty for row 0 and for numbers outside the table.
    static std::u16string CodeOf(int32_t messageNo);
    static std::u16string MessageOf(int32_t messageNo);
    // The row whose code equals the text exactly; 0 when none does.
    static int32_t MessageNoOf(std::u16string_view code);
    static const ErrorTableRow& Row(int32_t messageNo);  // row 0 outside the table
};

}  // namespace tovrel
