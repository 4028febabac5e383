#include "validation/CheckSetEntry.h"

#include <array>

#include "common/ErrorTable.h"

namespace tovrel {

namespace {

constexpr CheckSetEntry Entry(const char16_t* keyword, const char16_t* value, const char16_t* max,
                              int32_t messageNo) {
    return CheckSetEntry{-1, keyword, value, u"", max, -1, u"", u"", u"", u"", messageNo};
}

// The CSV file path; argument 1.
constexpr std::array kSet1{
    Entry(u"exist", u"", u"", HCD6010E),
    // The extension check reports its own fixed message.
    Entry(u"extension", u".csv .CSV .txt .TXT", u"", kNoError),
    Entry(u"existPath", u"file", u"", HCD6013E),
};
// The certificate kind; argument 2.
constexpr std::array kSet2{
    Entry(u"contain", u"001 002 003 004 005 006", u"", HCD6026E),
};
// The form version; argument 3.
constexpr std::array kSet3{
    Entry(u"exist", u"", u"", HCD6022E),
};
// The validation definition file, then the template definition file;
// argument 3.
constexpr std::array kSet4{
    Entry(u"existPath", u"file", u"", HCD6022E),
};
constexpr std::array kSet6{
    Entry(u"existPath", u"file", u"", HCD6022E),
};
// The definition folder; argument 4.
constexpr std::array kSet8{
    Entry(u"exist", u"", u"", HCD6011E),
    Entry(u"existPath", u"dir", u"", HCD6020E),
};
// The producing software's name; argument 5.
constexpr std::array kSet9{
    Entry(u"exist", u"", u"", HCD6031E),
    Entry(u"klvString", u"", u"", HCD6017E),
    Entry(u"length", u"", u"30", HCD6032E),
};
// The producer's name; argument 6.
constexpr std::array kSet10{
    Entry(u"klvString", u"", u"", HCD6017E),
    Entry(u"length", u"", u"100", HCD6066E),
};
// The output folder; argument 7.
constexpr std::array kSet11{
    Entry(u"existPath", u"dir", u"", HCD6016E),
    Entry(u"existPath", u"dir2", u"", HCD6018E),
};

}  // namespace

std::span<const CheckSetEntry> CheckSetEntry::OfSet(int setNumber) {
    switch (setNumber) {
        case 1:
            return kSet1;
        case 2:
            return kSet2;
        case 3:
            return kSet3;
        case 4:
            return kSet4;
        case 6:
            return kSet6;
        case 8:
            return kSet8;
        case 9:
            return kSet9;
        case 10:
            return kSet10;
        case 11:
            return kSet11;
        default:
            return {};
    }
}

}  // namespace tovrel
