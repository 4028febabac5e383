#include "DefinitionColumns.h"

#include <cstdlib>

#include "common/ErrorCollector.h"
#include "common/Text.h"
#include "definition/FormTable.h"
#include "definition/ReadDefinitionBytes.h"
#include "platform/FileSystem.h"
#include "platform/Utf8.h"
#include "xml/DomCursor.h"

namespace tovrel::cli {

namespace {

constexpr char16_t kSystemId[] = u"Tovrel";
constexpr char16_t kEncoding[] = u"UTF-8";

std::u16string Trimmed(const std::string& utf8) {
    return TrimText(std::u16string_view(Utf8::ToUtf16(utf8)));
}

// The 1-based column numbers of an attribute: one number, or several
// separated by blanks; anything below 1 is left out.
void AddColumns(const std::u16string& attribute, std::set<long>& columns) {
    const std::string text = Utf8::FromUtf16(attribute);
    const char* p = text.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        const long number = std::strtol(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        if (number >= 1)
            columns.insert(number);
        p = end;
    }
}

// The columns a valid or outer element names.
void AddCheckColumns(const DomCursor& dom, std::set<long>& columns) {
    for (const char16_t* name : {u"column", u"checkColumns", u"checkColumns2", u"errpos"})
        AddColumns(dom.GetAttribute(name), columns);
}

}  // namespace

std::set<long> DefinitionColumns::Partners(long column) const {
    const auto found = partners_.find(column);
    if (found == partners_.end())
        return {column};
    return found->second;
}

void DefinitionColumns::AddCheck(const std::set<long>& columns) {
    for (const long column : columns) {
        std::set<long>& partners = partners_[column];
        partners.insert(column);
        partners.insert(columns.begin(), columns.end());
    }
}

DefinitionColumns DefinitionColumns::Read(const std::string& definitions, const std::string& kind,
                                          const std::string& version) {
    DefinitionColumns result;
    const FormTableRow* row = FormTable::FindByKind(Trimmed(kind));
    if (row == nullptr)
        return result;
    const std::u16string path = FileSystem::Join(
        Trimmed(definitions), std::u16string(row->form) + u"_" + Trimmed(version) + u"_vld.xml");
    DomCursor dom;
    try {
        const std::string bytes = ReadDefinitionBytes(path);
        if (!bytes.empty() && dom.Initialize()) {
            if (dom.Parse(bytes.c_str(), kSystemId, kEncoding) && dom.MoveToFirstChild()) {
                do {
                    if (dom.GetNodeName() == u"report")
                        result.ReadItems(dom);
                } while (dom.MoveToNextSibling());
            }
            dom.Terminate();
        }
    } catch (...) {
        result = DefinitionColumns();  // an unreadable file: the grid goes without
    }
    // The run is over; what the reader recorded on a failure is nobody's.
    ErrorCollector::ReleaseInstance();
    return result;
}

// The items under the report element at the cursor, and their checks.
void DefinitionColumns::ReadItems(DomCursor& dom) {
    if (!dom.MoveToFirstChild())
        return;
    do {
        if (dom.GetNodeName() != u"item")
            continue;
        std::set<long> own;
        AddColumns(dom.GetAttribute(u"column"), own);
        const long column = own.size() == 1 ? *own.begin() : 0;
        const std::u16string id = dom.GetAttribute(u"id");
        if (column >= 1 && !id.empty())
            names_.emplace(column, Utf8::FromUtf16(id));
        if (!dom.HasChildNodes() || !dom.MoveToFirstChild())
            continue;
        do {
            if (dom.GetNodeName() != u"valid")
                continue;
            std::set<long> together = own;
            AddCheckColumns(dom, together);
            // A precondition's columns decide whether the check applies.
            if (dom.HasChildNodes() && dom.MoveToFirstChild()) {
                do {
                    if (dom.GetNodeName() == u"outer")
                        AddCheckColumns(dom, together);
                } while (dom.MoveToNextSibling());
                dom.MoveToParent();
            }
            if (together.size() > 1)
                AddCheck(together);
        } while (dom.MoveToNextSibling());
        dom.MoveToParent();
    } while (dom.MoveToNextSibling());
    dom.MoveToParent();
}

}  // namespace tovrel::cli
