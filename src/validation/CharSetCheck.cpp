/*
 * Tests whether every character of a value belongs to one class, chosen by name when the item is
 * built. Cells and UTF-16 values end in the same templated class test; a cell of plain ASCII goes
 * there byte by byte, any other cell is first converted through the base class. Missing and empty
 * values pass before the class is looked at. Exceptions are caught in both entry points and come
 * back as the unexpected error.
 */
#include "validation/CharSetCheck.h"

#include <tovrel/platform/CodePage932.h>
#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"

namespace tovrel {

namespace {

constexpr const char* kMethod = "CharSetCheck::TestCell";

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsLatin(char16_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E);
}

bool IsAlphaNumeric(char16_t c) {
    return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A unit of UTF-16 text, or a byte of a cell that holds ASCII only.
inline char16_t Unit(char16_t c) {
    return c;
}
inline char16_t Unit(char c) {
    // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended where char
    // is signed.
    return static_cast<unsigned char>(c);
}

// Digits only, with an optional first character out of `signs`. Only the
// characters are tested, not the shape of a number: a lone sign passes.
template <typename Text>
bool AllDigits(const Text& value, std::u16string_view signs) {
    for (size_t i = 0; i < value.size(); ++i) {
        const char16_t c = Unit(value[i]);
        if (IsDigit(c))
            continue;
        // With signs "+-", "-12" passes, while "1-2" fails because its sign is at index 1; an
        // empty `signs` rejects any sign.
        if (i == 0 && signs.find(c) != std::u16string_view::npos)
            continue;
        return false;
    }
    return true;
}

template <typename Text, typename Accept>
bool AllOf(const Text& value, Accept accept) {
    for (const auto c : value) {
        if (!accept(Unit(c)))
            return false;
    }
    return true;
}

// The failure messages are fixed; the item's message number is not used.
template <typename Text>
MessageNo TestClass(CharSetCheck::CharClass charClass, const Text& value) {
    using CharClass = CharSetCheck::CharClass;
    switch (charClass) {
        case CharClass::LatinString:
            return AllOf(value, IsLatin) ? kNoError : HCD6014E;
        case CharClass::AlphaNumeric:
            return AllOf(value, IsAlphaNumeric) ? kNoError : HCD6065E;
        case CharClass::Numeral:
            return AllDigits(value, u"") ? kNoError : HCD6037E;
        case CharClass::NonNegativeInteger:
            return AllDigits(value, u"+") ? kNoError : HCD6037E;
        case CharClass::Integer:
            return AllDigits(value, u"+-") ? kNoError : HCD6037E;
        case CharClass::Unknown:
            break;
    }
    // Reached when the class name was not recognised: the item can still be built, and each
    // non-empty value it tests then gives the unexpected error.
    TOVREL_LOG(kMethod, logmsg::kUnexpected);
    return HCD6000E;
}

}  // namespace

CharSetCheck::CharSetCheck(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), className_(value), class_(ClassOf(value)) {}

// Names match exactly, including case; "Integer" gives Unknown.
CharSetCheck::CharClass CharSetCheck::ClassOf(const std::u16string& name) {
    if (name == u"latinString")
        return CharClass::LatinString;
    if (name == u"alphaNumeric")
        return CharClass::AlphaNumeric;
    if (name == u"numeral")
        return CharClass::Numeral;
    if (name == u"nonNegativeInteger")
        return CharClass::NonNegativeInteger;
    if (name == u"integer")
        return CharClass::Integer;
    return CharClass::Unknown;
}

MessageNo CharSetCheck::TestCell(const std::string* cell) {
    try {
        if (cell == nullptr || cell->empty())
            return kNoError;
        // ASCII bytes equal their UTF-16 units, so the cell can be tested in place without a
        // conversion.
        if (CodePage932::IsAscii(*cell))
            return TestClass(class_, *cell);
        // Wide returns a buffer of this item that the next Wide call may overwrite; it is used up
        // here before that can happen.
        return TestValue(&Wide(*cell));
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

MessageNo CharSetCheck::TestValue(const std::u16string* value) {
    try {
        if (value == nullptr || value->empty())
            return kNoError;
        return TestClass(class_, *value);
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

}  // namespace tovrel
