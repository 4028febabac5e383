#include "validation/CheckSetEntry.h"

#include <array>

#include "common/ErrorTable.h"

namespace tovrel {

namespace {

constexpr CheckSetEntry Entry(const char16_t* keyword, const char16_t* value, const char16_t* max,
                              MessageNo messageNo) {
    return CheckSetEntry{-1, keyword, value, u"", max, -1, u"", u"", u"", u"", messageNo};
}

// The CSV file path; argument 1.
constexpr std::array kCsvPathSet{
    Entry(u"exist", u"", u"", HCD6010E),
    // The extension check reports its own fixed message.
    Entry(u"extension", u".csv .CSV .txt .TXT", u"", kNoError),
    Entry(u"existPath", u"file", u"", HCD6013E),
};
// The certificate kind; argument 2.
constexpr std::array kKindSet{
    Entry(u"contain", u"001 002 003 004 005 006", u"", HCD6026E),
};
// The form version; argument 3.
constexpr std::array kVersionSet{
    Entry(u"exist", u"", u"", HCD6022E),
};
// The validation definition file, then the template definition file;
// argument 3.
constexpr std::array kVldPathSet{
    Entry(u"existPath", u"file", u"", HCD6022E),
};
constexpr std::array kTplPathSet{
    Entry(u"existPath", u"file", u"", HCD6022E),
};
// The definition folder; argument 4.
constexpr std::array kDefinitionFolderSet{
    Entry(u"exist", u"", u"", HCD6011E),
    Entry(u"existPath", u"dir", u"", HCD6020E),
};
// The producing software's name; argument 5.
constexpr std::array kSoftwareNameSet{
    Entry(u"exist", u"", u"", HCD6031E),
    Entry(u"klvString", u"", u"", HCD6017E),
    Entry(u"length", u"", u"30", HCD6032E),
};
// The producer's name; argument 6.
constexpr std::array kProducerNameSet{
    Entry(u"klvString", u"", u"", HCD6017E),
    Entry(u"length", u"", u"100", HCD6066E),
};
// The output folder; argument 7.
constexpr std::array kOutputFolderSet{
    Entry(u"existPath", u"dir", u"", HCD6016E),
    Entry(u"existPath", u"dir2", u"", HCD6018E),
};

}  // namespace

std::span<const CheckSetEntry> EntriesOf(CheckSet set) {
    switch (set) {
        case CheckSet::kCsvPath:
            return kCsvPathSet;
        case CheckSet::kKind:
            return kKindSet;
        case CheckSet::kVersion:
            return kVersionSet;
        case CheckSet::kVldPath:
            return kVldPathSet;
        case CheckSet::kTplPath:
            return kTplPathSet;
        case CheckSet::kDefinitionFolder:
            return kDefinitionFolderSet;
        case CheckSet::kSoftwareName:
            return kSoftwareNameSet;
        case CheckSet::kProducerName:
            return kProducerNameSet;
        case CheckSet::kOutputFolder:
            return kOutputFolderSet;
        default:
            return {};
    }
}

}  // namespace tovrel
