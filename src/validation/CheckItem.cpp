/*
 * Builds check items from keywords and runs them against arguments or CSV records. A run enters
 * through CheckArgument or CheckRecord, which store the caller's collector, ask the outer items in
 * turn whether the check applies, and then call the virtual test that the kind overrides. An item
 * with check columns is tested over several columns of the current row, one without them on its
 * own cell. Columns and rows are held 0-based and shifted to 1-based only when errors are recorded
 * or looked up. Exceptions raised during a check end as the unexpected error and do not reach the
 * caller.
 */
#include "validation/CheckItem.h"

#include <limits>
#include <new>
#include <stdexcept>

#include <tovrel/platform/CodePage932.h>
#include "common/DebugLog.h"
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "csv/CsvRecordSet.h"
#include "csv/CsvSource.h"
#include "validation/CharSetCheck.h"
#include "validation/ContainCheck.h"
#include "validation/DateRangeCheck.h"
#include "validation/DuplicateCheck.h"
#include "validation/ExistCheck.h"
#include "validation/ExistDate2Check.h"
#include "validation/ExistDateCheck.h"
#include "validation/ExistPathCheck.h"
#include "validation/ExtensionCheck.h"
#include "validation/FormatCheck.h"
#include "validation/KlvStringCheck.h"
#include "validation/LengthCheck.h"
#include "validation/RangeCheck.h"

namespace tovrel {

namespace {

// Lives as long as the program, so CellText can return a reference to it.
const std::string kEmptyCell;

bool IsStolSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// One piece of a column list, converted as std::stol does in base 10 with
// a 32-bit long.
int32_t StolPiece(std::u16string_view piece) {
    size_t i = 0;
    while (i < piece.size() && IsStolSpace(piece[i]))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) {
        negative = piece[i] == u'-';
        ++i;
    }
    const size_t firstDigit = i;
    // One above the int32 maximum, because -2147483648 is valid and its digits are read before the
    // sign is applied.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t n = 0;
    bool overflow = false;
    for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
        n = n * 10 + (piece[i] - u'0');
        // Clamping keeps n small enough for the next multiplication however long the piece is; the
        // flag remembers that the real number was larger, which n alone would no longer show for a
        // negative one.
        if (n > kLimit) {
            overflow = true;
            n = kLimit;
        }
    }
    if (i == firstDigit)
        throw std::invalid_argument("invalid stol argument");
    if (negative)
        n = -n;
    // "2147483648" gets past the loop without the flag and is caught here by the maximum test,
    // while "-2147483648" passes.
    if (overflow || n > std::numeric_limits<int32_t>::max() ||
        n < std::numeric_limits<int32_t>::min()) {
        throw std::out_of_range("stol argument out of range");
    }
    return static_cast<int32_t>(n);
}

// 1-based column numbers separated by single spaces, as 0-based indexes.
// An empty piece (two spaces, a leading or trailing space) throws.
std::vector<int32_t> SplitColumns(const std::u16string& text) {
    // "3 5" gives {2, 4}. Empty text gives an empty list, which callers read as "not configured",
    // not as an error.
    std::vector<int32_t> columns;
    if (text.empty())
        return columns;
    size_t start = 0;
    for (;;) {
        const size_t space = text.find(u' ', start);
        const size_t end = space == std::u16string::npos ? text.size() : space;
        const std::u16string_view piece(text.data() + start, end - start);
        // Wraps like the 32-bit arithmetic it stands for; never undefined.
        columns.push_back(static_cast<int32_t>(static_cast<uint32_t>(StolPiece(piece)) - 1u));
        if (space == std::u16string::npos)
            break;
        start = space + 1;
    }
    return columns;
}

// 1-based position of a 0-based index; -1 (no column) gives 0.
int32_t OneBased(int32_t index) {
    // Unsigned arithmetic makes the largest index wrap instead of overflowing a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(index) + 1u);
}

template <typename Item, typename... Args>
std::unique_ptr<CheckItem> Make(Args&&... args) {
    return std::make_unique<Item>(std::forward<Args>(args)...);
}

std::unique_ptr<CheckItem> MakeKind(int32_t column, const std::u16string& keyword,
                                    const char16_t* value, const char16_t* min, const char16_t* max,
                                    MessageNo messageNo) {
    // Needs a non-null pointer, as do the min and max conversions below; Create has checked all of
    // them before calling.
    const std::u16string v(value);
    if (keyword == u"exist")
        return Make<ExistCheck>(column, messageNo);
    if (keyword == u"extension")
        return Make<ExtensionCheck>(column, messageNo, v);
    if (keyword == u"existPath")
        return Make<ExistPathCheck>(column, messageNo, v);
    if (keyword == u"length") {
        // Passes value and max; min is not used for this kind.
        return Make<LengthCheck>(column, messageNo, v, std::u16string(max));
    }
    if (keyword == u"contain")
        return Make<ContainCheck>(column, messageNo, v);
    if (keyword == u"charSet")
        return Make<CharSetCheck>(column, messageNo, v);
    if (keyword == u"format")
        return Make<FormatCheck>(column, messageNo, v);
    if (keyword == u"dateRange")
        return Make<DateRangeCheck>(column, messageNo, v);
    if (keyword == u"range") {
        // Passes the two bounds; value is not used for this kind.
        return Make<RangeCheck>(column, messageNo, std::u16string(min), std::u16string(max));
    }
    if (keyword == u"klvString")
        return Make<KlvStringCheck>(column, messageNo);
    if (keyword == u"existDate")
        return Make<ExistDateCheck>(column, messageNo, v);
    if (keyword == u"existDate2")
        return Make<ExistDate2Check>(column, messageNo, v);
    if (keyword == u"duplicate")
        return Make<DuplicateCheck>(column, messageNo, v);
    // An unknown keyword is no exception here: Create turns the null into the unexpected error.
    return nullptr;
}

// The codes each kind's own tests report when no message is configured.
std::vector<MessageNo> KindCodes(std::u16string_view keyword) {
    struct KindCodesRow {
        std::u16string_view keyword;
        std::vector<MessageNo> codes;
    };
    static const KindCodesRow kRows[] = {
        {u"exist", {HCD6034E}},
        {u"extension", {HCD6012E}},
        {u"existPath", {HCD6013E, HCD6016E, HCD6018E}},
        {u"charSet", {HCD6014E, HCD6037E, HCD6065E}},
        {u"format", {HCD6041E}},
        {u"dateRange", {HCD6052E, HCD6053E, HCD6164E, HCD6171E}},
        {u"existDate", {HCD6051E}},
        {u"existDate2", {HCD6051E, HCD6163E}},
        {u"duplicate", {HCD6169E, HCD6174E}},
    };
    for (const KindCodesRow& row : kRows)
        if (row.keyword == keyword)
            return row.codes;
    // The kinds "length", "contain", "range" and "klvString" have no row, so without a configured
    // message they yield an empty list.
    return {};
}

}  // namespace

std::vector<MessageNo> CheckItem::ReportedCodes() const {
    if (messageNo_ != kNoError)
        return {messageNo_};
    // Depends on keyword_, which Create sets after construction; an item constructed directly has
    // an empty keyword and gets no codes.
    return KindCodes(keyword_);
}

CheckItem::CheckItem(int32_t column, MessageNo messageNo)
    : column_(column), messageNo_(messageNo) {}

std::unique_ptr<CheckItem> CheckItem::Create(int32_t column, const char16_t* keyword,
                                             const char16_t* value, const char16_t* min,
                                             const char16_t* max, MessageNo messageNo,
                                             ErrorCollector& errors) {
    constexpr const char* kMethod = "CheckItem::Create";
    try {
        if (keyword == nullptr || value == nullptr || min == nullptr || max == nullptr) {
            TOVREL_UNEXPECTED(errors, kMethod);
            return nullptr;
        }
        // A kind's constructor may throw on a bad definition; the catch below then records the
        // error and the caller gets null.
        std::unique_ptr<CheckItem> item =
            MakeKind(column, std::u16string(keyword), value, min, max, messageNo);
        if (!item)
            TOVREL_UNEXPECTED(errors, kMethod);
        else
            item->keyword_ = keyword;
        return item;
    } catch (...) {
        return CaughtUnexpected(errors, kMethod, nullptr);
    }
}

// TestColumns receives no record argument, so kinds that read through CellText depend on this
// having been called; without it they see empty cells.
void CheckItem::SetRecordSet(const CsvRecordSet* records) {
    records_ = records;
}

void CheckItem::SetCheckColumns(const std::u16string& text) {
    // The list is replaced only after the whole text has been split, so a piece that throws leaves
    // the earlier list in place.
    checkColumns_ = SplitColumns(text);
}

void CheckItem::SetCheckColumns2(const std::u16string& text) {
    checkColumns2_ = SplitColumns(text);
}

void CheckItem::SetErrPos(const std::u16string& text) {
    errpos_ = SplitColumns(text);
}

void CheckItem::SetConditions(const std::u16string& text) {
    // The word is not checked here; an unknown one shows up only when CompareStr is called.
    conditions_ = text;
}

// A flag: any text switches it on.
void CheckItem::SetErrSet(const std::u16string& text) {
    errset_ = !text.empty();
}

// Takes ownership and ignores null. Outer items are asked in the order they were added.
void CheckItem::AddOuter(std::unique_ptr<CheckItem> item) {
    if (item)
        outers_.push_back(std::move(item));
}

MessageNo CheckItem::CheckArgument(const std::u16string& value, int32_t row, int32_t column,
                                   ErrorCollector& errors) {
    // Must come before anything that calls Errors(), which dereferences this pointer without a
    // check.
    errors_ = &errors;
    try {
        for (const std::unique_ptr<CheckItem>& outer : outers_) {
            // Only the outer item's own test runs; PreconditionHolds does not look at outer items
            // that the outer item may have itself.
            const MessageNo r = outer->PreconditionHolds(value, errors);
            if (r == kNoError)
                continue;
            if (r == HCD6000E) {
                Errors().SetUnexpectedError();
                return HCD6000E;
            }
            return kNoError;  // precondition not met: this item does not apply
        }
        const MessageNo r = TestValue(&value);
        if (r == kNoError)
            return kNoError;
        if (r == HCD6000E) {
            Errors().SetUnexpectedError();
            return HCD6000E;
        }
        // Row and column are recorded as the caller gave them, without the shift to 1-based that
        // record checks apply.
        Errors().AddError(r, row, column);
        return r;
    } catch (...) {
        return CaughtUnexpected(*errors_, "CheckItem::CheckArgument", HCD6000E);
    }
}

MessageNo CheckItem::CheckRecord(const CsvSource* records, int32_t row, ErrorCollector& errors) {
    errors_ = &errors;
    try {
        if (records == nullptr) {
            TOVREL_UNEXPECTED(*errors_, "CheckItem::CheckRecord");
            return HCD6000E;
        }
        for (const std::unique_ptr<CheckItem>& outer : outers_) {
            const MessageNo r = outer->PreconditionHolds(records, row, errors);
            if (r == kNoError)
                continue;
            if (r == HCD6000E) {
                Errors().SetUnexpectedError();
                return HCD6000E;
            }
            return kNoError;
        }
        // Set before any test, since CellText, HasPriorError and ReportError all work on the row
        // held here.
        row_ = row;
        if (checkColumns_.empty()) {
            const std::string* cell = records->GetCell(row, column_);
            // A missing cell passes when the item itself is checked, whereas the same situation in
            // a precondition is the unexpected error.
            if (cell == nullptr)
                return kNoError;
            const MessageNo r = TestCell(cell);
            if (r == kNoError)
                return kNoError;
            if (r == HCD6000E) {
                Errors().SetUnexpectedError();
                return HCD6000E;
            }
            // Row 0, column 2 is recorded as (1, 3). The test's code goes in unchanged on this
            // path; the configured message and the error positions are applied only by
            // ReportError.
            Errors().AddError(r, OneBased(row), OneBased(column_));
            return r;
        }
        const MessageNo r = TestColumns();
        if (r == HCD6000E) {
            // The unexpected error is recorded even when errset leaves the
            // recording of failures to the kind.
            Errors().SetUnexpectedError();
        } else if (r != kNoError && !errset_) {
            // ReportError may record the configured message instead, but the code returned below
            // stays the one the test gave.
            ReportError(column_, r);
        }
        return r;
    } catch (...) {
        return CaughtUnexpected(*errors_, "CheckItem::CheckRecord", HCD6000E);
    }
}

MessageNo CheckItem::PreconditionHolds(const std::u16string& value, ErrorCollector& errors) {
    errors_ = &errors;
    try {
        return TestValue(&value);
    } catch (...) {
        return CaughtUnexpected(*errors_, "CheckItem::PreconditionHolds", HCD6000E);
    }
}

// An outer item records nothing of its own: its result only decides
// whether the item it belongs to runs.
MessageNo CheckItem::PreconditionHolds(const CsvSource* records, int32_t row,
                                       ErrorCollector& errors) {
    constexpr const char* kMethod = "CheckItem::PreconditionHolds";
    errors_ = &errors;
    try {
        if (records == nullptr) {
            TOVREL_UNEXPECTED(*errors_, kMethod);
            return HCD6000E;
        }
        row_ = row;
        if (!checkColumns_.empty()) {
            // A column that already has an error cannot support a precondition. The code only has
            // to differ from kNoError and HCD6000E: CheckRecord then skips the dependent item and
            // drops the code.
            if (HasPriorError())
                return HCD6034E;
            return TestColumns();
        }
        const std::string* cell = records->GetCell(row, column_);
        if (cell == nullptr) {
            TOVREL_UNEXPECTED(*errors_, kMethod);
            return HCD6000E;
        }
        return TestCell(cell);
    } catch (...) {
        return CaughtUnexpected(*errors_, kMethod, HCD6000E);
    }
}

// A kind that has no test of a shape fails it as unexpected.
MessageNo CheckItem::TestCell(const std::string* /*cell*/) {
    return HCD6000E;
}

MessageNo CheckItem::TestValue(const std::u16string* /*value*/) {
    return HCD6000E;
}

MessageNo CheckItem::TestColumns() {
    return HCD6000E;
}

// Kinds can call this from their own tests, so it also accepts a pass, which records nothing, and
// the unexpected error, which sets the collector's flag without a position.
void CheckItem::ReportError(int32_t column, MessageNo result) {
    if (result == kNoError)
        return;
    ErrorCollector& errors = Errors();
    if (result == HCD6000E) {
        errors.SetUnexpectedError();
        return;
    }
    const MessageNo message = messageNo_ != kNoError ? messageNo_ : result;
    if (errpos_.empty()) {
        errors.AddError(message, OneBased(row_), OneBased(column));
        return;
    }
    // One failure gives one entry per configured position, in place of the failing column:
    // positions "2 4" on row 0 are recorded at (1, 2) and (1, 4).
    for (const int32_t p : errpos_)
        errors.AddError(message, OneBased(row_), OneBased(p));
}

// Sees only what this run's collector holds so far, so the result depends on which checks ran
// earlier. Both column lists count, and one hit is enough.
bool CheckItem::HasPriorError() const {
    const ErrorCollector& errors = Errors();
    const int32_t row = OneBased(row_);
    for (const int32_t c : checkColumns_) {
        if (errors.HasErrorAt(row, OneBased(c)))
            return true;
    }
    for (const int32_t c : checkColumns2_) {
        if (errors.HasErrorAt(row, OneBased(c)))
            return true;
    }
    return false;
}

bool CheckItem::CompareStr(const std::string& left, const std::string& right) const {
    // std::string compares as unsigned bytes; a common prefix makes the
    // shorter text the smaller.
    const int c = left.compare(right);
    if (conditions_ == u"LT")
        return c < 0;
    if (conditions_ == u"LE")
        return c <= 0;
    if (conditions_ == u"GT")
        return c > 0;
    if (conditions_ == u"GE")
        return c >= 0;
    if (conditions_ == u"EQ")
        return c == 0;
    if (conditions_ == u"NE")
        return c != 0;
    TOVREL_LOG("CheckItem::CompareStr", logmsg::kBadConditions);
    // Empty conditions end here too. Thrown inside a record check, this is caught there and
    // becomes the unexpected error.
    throw std::runtime_error("unknown conditions word");
}

// Read through the bounds-checked access, so that a column list of a
// definition that points outside the record reads empty cells instead of
// leaving the record.
const std::string& CheckItem::CellText(int32_t column) const {
    if (records_ == nullptr)
        return kEmptyCell;
    const std::string* text = records_->GetCell(row_, column);
    return text != nullptr ? *text : kEmptyCell;
}

const std::u16string& CheckItem::Wide(std::string_view cell) {
    // The flag is needed besides the byte comparison: after a failed conversion wideSource_ still
    // holds the earlier cell while wide_ may have been changed, and a repeat of that earlier cell
    // would otherwise return the wrong text.
    if (!wideValid_ || wideSource_ != cell) {
        wideValid_ = false;  // stays so if the conversion throws
        CodePage932::ToWide(cell, wide_);
        wideSource_.assign(cell);
        wideValid_ = true;
    }
    return wide_;
}

}  // namespace tovrel
