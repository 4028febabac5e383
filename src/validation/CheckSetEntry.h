// The built-in check sets that the pipeline applies to the arguments of an
// interface call: constant entries, each one item for the factory.
#pragma once

#include <cstdint>
#include <span>

#include "common/ErrorTable.h"

namespace tovrel {

// The built-in check sets, by the argument each checks. The numbers are the
// sets' own (5 and 7 are not defined).
enum class CheckSet : int {
    kCsvPath = 1,           // the CSV file path
    kKind = 2,              // the certificate kind
    kVersion = 3,           // the form version
    kVldPath = 4,           // the validation definition file
    kTplPath = 6,           // the template definition file
    kDefinitionFolder = 8,  // the definition folder
    kSoftwareName = 9,      // the software name
    kProducerName = 10,     // the producer name
    kOutputFolder = 11,     // the output folder
};

struct CheckSetEntry {
    int32_t column;  // -1: no column
    const char16_t* keyword;
    const char16_t* value;
    const char16_t* min;
    const char16_t* max;
    int32_t secondColumn;
    const char16_t* secondKeyword;  // empty: no second item
    const char16_t* secondValue;
    const char16_t* secondMin;
    const char16_t* secondMax;
    MessageNo messageNo;  // for the first item; the second gets kNoError
};

// The entries of a set, in order; empty for a number that names no set
// (5, 7 and everything outside 1 to 11). Constant: any thread may read them.
std::span<const CheckSetEntry> EntriesOf(CheckSet set);

}  // namespace tovrel
