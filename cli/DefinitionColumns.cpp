#include "DefinitionColumns.h"

#include <algorithm>

#include <tovrel/platform/Utf8.h>
#include "common/ErrorCollector.h"
#include "common/ErrorTable.h"
#include "common/Text.h"
#include "definition/FormDefinition.h"
#include "definition/FormTable.h"
#include "output/ReportNode.h"
#include "platform/FileSystem.h"
#include "validation/CheckItem.h"
#include "validation/CheckList.h"
#include "validation/ContainCheck.h"
#include "validation/ExistDate2Check.h"
#include "validation/LengthCheck.h"
#include "validation/RangeCheck.h"

namespace tovrel::cli {

namespace {

std::u16string Trimmed(const std::string& utf8) {
    return TrimText(std::u16string_view(Utf8::ToUtf16(utf8)));
}

}  // namespace

// 0-based column indexes of the loaded tree as 1-based column numbers; the
// tree keeps what a definition wrote below 1 as a negative index, and a
// column past the form's count is in no record.
void DefinitionColumns::AddColumn(int32_t index, std::set<long>& columns) const {
    if (index < 0 || (columnCount_ > 0 && index >= columnCount_))
        return;
    columns.insert(static_cast<long>(index) + 1);
}

// The columns one check reads or reports at.
void DefinitionColumns::AddCheckColumns(const CheckItem& check, std::set<long>& columns) const {
    AddColumn(check.Column(), columns);
    for (const auto* list : {&check.CheckColumns(), &check.CheckColumns2(), &check.ErrPos()})
        for (const int32_t index : *list)
            AddColumn(index, columns);
}

std::set<long> DefinitionColumns::Partners(long column) const {
    return WithPartners({column});
}

std::set<long> DefinitionColumns::WithPartners(const std::set<long>& columns) const {
    std::set<long> result = columns;
    std::vector<bool> expanded(checks_.size(), false);
    for (const long column : columns) {
        const auto found = checksOf_.find(column);
        if (found == checksOf_.end())
            continue;
        for (const size_t check : found->second) {
            if (expanded[check])
                continue;
            expanded[check] = true;
            result.insert(checks_[check].begin(), checks_[check].end());
        }
    }
    return result;
}

void DefinitionColumns::AddCheck(const std::set<long>& columns) {
    const size_t check = checks_.size();
    checks_.emplace_back(columns.begin(), columns.end());
    for (const long column : columns)
        checksOf_[column].push_back(check);
}

std::u16string DefinitionColumns::PathOf(const std::string& definitions, const std::string& kind,
                                         const std::string& version) {
    const FormTableRow* row = FormTable::FindByKind(Trimmed(kind));
    if (row == nullptr)
        return u"";
    return FileSystem::Join(Trimmed(definitions),
                            std::u16string(row->form) + u"_" + Trimmed(version) + u"_vld.xml");
}

DefinitionColumns DefinitionColumns::Read(const std::string& definitions, const std::string& kind,
                                          const std::string& version) {
    DefinitionColumns result;
    const std::u16string path = PathOf(definitions, kind, version);
    if (path.empty())
        return result;
    try {
        // The same loader a run uses, so the grid's names and partners are
        // those of the checks the run made.
        ErrorCollector ignored;  // a definition that does not load leaves the grid without names
        FormDefinition definition(ignored);
        if (definition.Parser().Initialize()) {
            int columnCount = 0;
            if (definition.Load(path, DefinitionKind::kValidation, nullptr, columnCount,
                                NodeChecks::kBuilt)) {
                result.columnCount_ = columnCount;
                for (const auto& report : definition.Reports())
                    result.ReadItems(*report);
                result.AddEraCodes();
            } else {
                result = DefinitionColumns();  // an unreadable file: the grid goes without
            }
            definition.Parser().Terminate();
        }
    } catch (...) {
        result = DefinitionColumns();
    }
    return result;
}

const CheckNumbers* DefinitionColumns::NumbersOf(long column, const std::string& code) const {
    const int32_t number = ErrorTable::MessageNoOf(Utf8::ToUtf16(code));
    const auto found = numbers_.find({column, number});
    return number == kNoError || found == numbers_.end() ? nullptr : &found->second;
}

void DefinitionColumns::AddNumbers(long column, const CheckItem& check) {
    const auto* length = dynamic_cast<const LengthCheck*>(&check);
    const auto* range = dynamic_cast<const RangeCheck*>(&check);
    if (length == nullptr && range == nullptr)
        return;
    CheckNumbers& numbers = numbers_[{column, check.ConfiguredMessage()}];
    if (length != nullptr) {
        numbers.exactLength = Utf8::FromUtf16(length->ExactText());
        numbers.maxLength = Utf8::FromUtf16(length->MaxText());
    } else {
        numbers.min = range->MinText();
        numbers.max = range->MaxText();
    }
}

// Each era check's codes: the list of its era column's "contain" check.
void DefinitionColumns::AddEraCodes() {
    for (EraColumns& era : eras_) {
        const auto list = lists_.find(era.era);
        if (list == lists_.end())
            continue;
        const std::string& text = list->second;
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find(' ', start), text.size());
            if (end > start)
                era.codes.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    lists_.clear();
}

const EraColumns* DefinitionColumns::EraOf(long column) const {
    const auto found = eraOf_.find(column);
    return found == eraOf_.end() ? nullptr : &eras_[found->second];
}

// An era check reads its listed columns (era, year; era, year, month, day)
// or, without a list, the four from its own column.
void DefinitionColumns::AddEra(const CheckItem& check) {
    if (dynamic_cast<const ExistDate2Check*>(&check) == nullptr)
        return;
    std::vector<int32_t> indexes = check.CheckColumns();
    if (indexes.empty())
        for (int32_t i = 0; i < 4; ++i)
            indexes.push_back(check.Column() + i);
    if (indexes.size() != 2 && indexes.size() != 4)
        return;  // the check itself fails as an unexpected error
    std::vector<long> columns;
    for (const int32_t index : indexes) {
        std::set<long> one;
        AddColumn(index, one);
        columns.push_back(one.empty() ? 0 : *one.begin());
    }
    EraColumns era;
    era.era = columns[0];
    era.year = columns[1];
    if (columns.size() == 4) {
        era.month = columns[2];
        era.day = columns[3];
    }
    const size_t index = eras_.size();
    eras_.push_back(std::move(era));
    for (const long column : columns)
        if (column != 0)
            eraOf_.emplace(column, index);
}

// The items of a loaded validation report, and their checks.
void DefinitionColumns::ReadItems(const ReportNode& report) {
    for (const auto& item : report.Children()) {
        std::set<long> own;
        AddColumn(item->Column(), own);
        if (!own.empty() && !item->Id().empty())
            names_.emplace(*own.begin(), Utf8::FromUtf16(item->Id()));
        const CheckList* checks = item->Validator();
        if (checks == nullptr)
            continue;
        for (size_t i = 0; i < checks->ItemCount(); ++i) {
            const CheckItem& check = checks->Item(i);
            if (!own.empty())
                AddNumbers(*own.begin(), check);
            AddEra(check);
            if (const auto* contain = dynamic_cast<const ContainCheck*>(&check);
                contain != nullptr && !own.empty())
                lists_.emplace(*own.begin(), contain->List());
            std::set<long> together = own;
            AddCheckColumns(check, together);
            // A precondition's columns decide whether the check applies.
            for (const auto& outer : check.Outers())
                AddCheckColumns(*outer, together);
            if (together.size() > 1)
                AddCheck(together);
        }
    }
}

}  // namespace tovrel::cli
