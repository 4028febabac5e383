/*
 * Builds an ordered list of check items and runs it against one argument or one CSV record. The
 * items come from a constant built-in table or from the valid elements below an XML element, whose
 * outer children SetUpOuter attaches to their item. An item joins items_ only after it is created,
 * configured and given its outer items. A load that fails midway keeps the items appended before
 * the failure, so its false result must be heeded. Checks run in list order and stop at the first
 * message.
 */
#include "validation/CheckList.h"

#include <limits>

#include "common/ErrorTable.h"
#include "common/RecordedError.h"
#include "common/Unexpected.h"
#include "validation/CheckSetEntry.h"
#include "xml/DomCursor.h"

namespace tovrel {

namespace {

constexpr int32_t kArgumentRow = RecordedError::kArgumentRow;

// Leading decimal digits, optionally after a minus sign; 0 when the text
// does not begin so. Saturates inside the 32-bit range so that the
// column arithmetic after it cannot overflow.
int32_t ReadColumnNumber(const std::u16string& text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (negative)
        i = 1;
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    int64_t n = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        n = n * 10 + (text[i] - u'0');
        // Clamping after each digit keeps n * 10 + 9 far inside 64 bits however long the digit run
        // is. "99999999999" gives 2147483647, and with a minus sign -2147483647, from which a
        // caller can still subtract 1 without leaving the 32-bit range.
        if (n > kLimit)
            n = kLimit;
    }
    return static_cast<int32_t>(negative ? -n : n);
}

MessageNo MessageNoOf(const std::u16string& messageId) {
    return messageId.empty() ? kNoError : ErrorTable::MessageNoOf(messageId);
}

// The attributes that every valid or outer element may carry.
struct ItemAttributes {
    std::u16string id, value, min, max, checkColumns, checkColumns2, errpos, conditions, errset;
    std::u16string messageId;
    MessageNo messageNo = kNoError;

    static ItemAttributes Read(const DomCursor& cursor) {
        ItemAttributes a;
        a.id = cursor.GetAttribute(u"id");
        a.value = cursor.GetAttribute(u"value");
        a.min = cursor.GetAttribute(u"min");
        a.max = cursor.GetAttribute(u"max");
        a.checkColumns = cursor.GetAttribute(u"checkColumns");
        a.checkColumns2 = cursor.GetAttribute(u"checkColumns2");
        a.errpos = cursor.GetAttribute(u"errpos");
        a.conditions = cursor.GetAttribute(u"conditions");
        a.errset = cursor.GetAttribute(u"errset");
        a.messageId = cursor.GetAttribute(u"messageId");
        a.messageNo = MessageNoOf(a.messageId);
        return a;
    }

    std::unique_ptr<CheckItem> Create(int32_t column, ErrorCollector& errors) const {
        // The factory gets only the basic values. The record set, column lists, conditions and
        // error settings arrive through SetUp, which must follow before the item is used.
        return CheckItem::Create(column, id.c_str(), value.c_str(), min.c_str(), max.c_str(),
                                 messageNo, errors);
    }

    // Throws on a column list that is not made of numbers.
    void SetUp(CheckItem& item, const CsvRecordSet* records) const {
        item.SetRecordSet(records);
        item.SetCheckColumns(checkColumns);
        item.SetCheckColumns2(checkColumns2);
        item.SetErrPos(errpos);
        item.SetConditions(conditions);
        item.SetErrSet(errset);
        // Hands the item its attributes under their XML names. Empty ones are left out, so an
        // attribute written as an empty text is treated like an absent one.
        CheckItem::Attributes written;
        for (const auto& [name, text] :
             {std::pair{u"value", &value}, std::pair{u"min", &min}, std::pair{u"max", &max},
              std::pair{u"checkColumns", &checkColumns},
              std::pair{u"checkColumns2", &checkColumns2}, std::pair{u"errpos", &errpos},
              std::pair{u"conditions", &conditions}, std::pair{u"errset", &errset},
              std::pair{u"messageId", &messageId}})
            if (!text->empty())
                written.emplace_back(name, *text);
        item.SetWrittenAttributes(std::move(written));
    }
};

}  // namespace

void CheckList::Clear() {
    items_.clear();
}

bool CheckList::Initialize(CheckSet set, ErrorCollector& errors) {
    constexpr const char* kMethod = "CheckList::Initialize";
    try {
        Clear();
        const std::span<const CheckSetEntry> entries = EntriesOf(set);
        if (entries.empty()) {
            TOVREL_UNEXPECTED(errors, kMethod);
            return false;
        }
        for (const CheckSetEntry& e : entries) {
            std::unique_ptr<CheckItem> item =
                CheckItem::Create(e.column, e.keyword, e.value, e.min, e.max, e.messageNo, errors);
            if (!item)
                return false;
            if (e.secondKeyword[0] != u'\0') {
                std::unique_ptr<CheckItem> second =
                    CheckItem::Create(e.secondColumn, e.secondKeyword, e.secondValue, e.secondMin,
                                      e.secondMax, kNoError, errors);
                if (!second)
                    return false;
                item->AddOuter(std::move(second));
            }
            items_.push_back(std::move(item));
        }
        return true;
    } catch (...) {
        return CaughtUnexpected(errors, kMethod, false);
    }
}

bool CheckList::Initialize(int32_t column, DomCursor& cursor, const CsvRecordSet* records,
                           ErrorCollector& errors) {
    constexpr const char* kMethod = "CheckList::Initialize";
    try {
        Clear();
        // An element without children is a valid definition: the list stays empty and later checks
        // answer kNoError. The cursor has not moved down, so there is no way back to make.
        if (!cursor.MoveToFirstChild())
            return true;
        bool result = true;
        do {
            // In a do-while loop, continue goes on to the loop condition, so a skipped node still
            // advances the cursor to the next sibling.
            if (cursor.GetNodeName() != u"valid")
                continue;
            const ItemAttributes attributes = ItemAttributes::Read(cursor);
            const int32_t number = ReadColumnNumber(cursor.GetAttribute(u"column"));
            // Columns are written from 1 and kept from 0, so column 5 becomes 4. A missing, zero
            // or negative number falls back to the caller's column, which is passed on unchanged.
            std::unique_ptr<CheckItem> item =
                attributes.Create(number < 1 ? column : number - 1, errors);
            if (!item) {
                // Leaves the loop instead of returning, so that MoveToParent below still takes the
                // cursor from the valid element back up.
                result = false;
                break;
            }
            attributes.SetUp(*item, records);
            if (!SetUpOuter(cursor, *item, records, errors)) {
                result = false;
                break;
            }
            items_.push_back(std::move(item));
        } while (cursor.MoveToNextSibling());
        if (!cursor.MoveToParent()) {
            TOVREL_UNEXPECTED(errors, kMethod);
            return false;
        }
        return result;
    } catch (...) {
        return CaughtUnexpected(errors, kMethod, false);
    }
}

bool CheckList::SetUpOuter(DomCursor& cursor, CheckItem& item, const CsvRecordSet* records,
                           ErrorCollector& errors) {
    constexpr const char* kMethod = "CheckList::SetUpOuter";
    try {
        if (!cursor.MoveToFirstChild())
            return true;
        do {
            if (cursor.GetNodeName() != u"outer")
                continue;
            const int32_t number = ReadColumnNumber(cursor.GetAttribute(u"column"));
            // An outer element that names no column either way is skipped without an error. One
            // with only checkColumns goes on, and a column of 3 is passed on as 2.
            if (number < 1 && cursor.GetAttribute(u"checkColumns").empty())
                continue;
            const ItemAttributes attributes = ItemAttributes::Read(cursor);
            // Column -1 when only checkColumns is given.
            std::unique_ptr<CheckItem> outer = attributes.Create(number - 1, errors);
            if (!outer)
                return false;
            attributes.SetUp(*outer, records);
            item.AddOuter(std::move(outer));
        } while (cursor.MoveToNextSibling());
        // The caller's loop steps to the next sibling of the valid element, so the cursor must
        // stand on that element again once the outer ones are done.
        if (!cursor.MoveToParent()) {
            TOVREL_UNEXPECTED(errors, kMethod);
            return false;
        }
        return true;
    } catch (...) {
        return CaughtUnexpected(errors, kMethod, false);
    }
}

MessageNo CheckList::CheckArgument(const std::u16string& value, int32_t argumentNumber,
                                   ErrorCollector& errors) {
    try {
        for (const std::unique_ptr<CheckItem>& item : items_) {
            // The order of the items decides which message is returned: in the CSV path set, an
            // HCD6010E from the exist item means that the extension and existPath items do not
            // run.
            const MessageNo r = item->CheckArgument(value, kArgumentRow, argumentNumber, errors);
            if (r != kNoError)
                return r;
        }
        return kNoError;
    } catch (...) {
        return CaughtUnexpected(errors, "CheckList::CheckArgument", HCD6000E);
    }
}

// Only the first failing item of a column is reported for a record.
MessageNo CheckList::CheckRecord(const CsvSource* records, int32_t row, ErrorCollector& errors) {
    try {
        for (const std::unique_ptr<CheckItem>& item : items_) {
            // An item can ask the collector about errors recorded earlier, as DuplicateCheck does,
            // so the order in which items run can change the result.
            const MessageNo r = item->CheckRecord(records, row, errors);
            if (r != kNoError)
                return r;
        }
        return kNoError;
    } catch (...) {
        return CaughtUnexpected(errors, "CheckList::CheckRecord", HCD6000E);
    }
}

}  // namespace tovrel
