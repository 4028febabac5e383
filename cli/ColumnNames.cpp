/*
 * Turns a form's validation XML into a map from column number to item id. Read finds the form by
 * kind, builds the file name, loads and parses the file, then hands each report element it meets
 * to ReadItems. Both loops move the one cursor inside the same QoCXDom, so ReadItems has to leave
 * it where it found it.
 */
#include "ColumnNames.h"

#include <cstdlib>

#include "common/QoCDatCommon.h"
#include "common/QoCDedCommon.h"
#include "common/QoCValidResult.h"
#include "definition/FormTable.h"
#include "definition/QoCXDom.h"
#include "platform/FileSystem.h"
#include "platform/Utf8.h"

namespace tovrel::cli {

namespace {

constexpr char16_t kSystemId[] = u"Tovrel";
constexpr char16_t kEncoding[] = u"UTF-8";

std::u16string Trimmed(const std::string& utf8) {
    return QoCDedCommon::TrimText(std::u16string_view(Utf8::ToUtf16(utf8)));
}

// Reads the items under the report element at the cursor.
void ReadItems(QoCXDom& dom, std::map<long, std::string>& names) {
    if (dom.MoveToFirstChild() != 0)
        return;
    do {
        if (dom.GetNodeName() != u"item")
            continue;
        const std::string column = Utf8::FromUtf16(dom.GetAttribute(u"column"));
        // strtol gives 0 for a missing or non-numeric column, which the test for 1 or more then
        // drops.
        const long number = std::strtol(column.c_str(), nullptr, 10);
        const std::u16string id = dom.GetAttribute(u"id");
        if (number >= 1 && !id.empty())
            names.emplace(number, Utf8::FromUtf16(id));
    } while (dom.MoveToNextSibling() == 0);
    // Back up to the report element: otherwise the caller's MoveToNextSibling would go on from the
    // last item and miss later reports.
    dom.MoveToParent();
}

}  // namespace

std::map<long, std::string> ColumnNames::Read(const std::string& definitions,
                                              const std::string& kind, const std::string& version) {
    std::map<long, std::string> names;
    const FormTableRow* row = FormTable::FindByKind(Trimmed(kind));
    if (row == nullptr)
        return names;
    // A form F with version 2 gives F_2_vld.xml.
    const std::u16string path = FileSystem::Join(
        Trimmed(definitions), std::u16string(row->form) + u"_" + Trimmed(version) + u"_vld.xml");
    QoCXDom dom;
    try {
        const std::string bytes = QoCDatCommon::LoadResourceString(path);
        if (!bytes.empty() && dom.Initialize()) {
            if (dom.Parse(bytes.c_str(), kSystemId, kEncoding) && dom.MoveToFirstChild() == 0) {
                do {
                    if (dom.GetNodeName() == u"report")
                        ReadItems(dom, names);
                } while (dom.MoveToNextSibling() == 0);
            }
            dom.Terminate();
        }
    } catch (...) {
        // Names gathered before the exception go too, so the caller never gets a partial map.
        names.clear();  // an unreadable file: the grid goes without names
    }
    // The run is over; what the reader recorded on a failure is nobody's.
    QoCValidResult::ReleaseInstance();
    return names;
}

}  // namespace tovrel::cli
