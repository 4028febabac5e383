/*
 * Turns records, one call of WriteNode at a time, into XML documents held in a DocumentStore. Each
 * record gets a key and a result line; the child nodes build its text in UTF-16, which is
 * converted to UTF-8 and either starts a document or joins the stored one with its key.
 * SetReportInfo and SetRunInfo must come first, since the id, kind and repeat tag decide how
 * records join. Grouped documents stay open while records arrive; after the last one
 * AddDeferredRoots supplies the held-back root tags and CloseDocuments the missing closing tags.
 */
#include "output/ReportNode.h"

#include <cstdio>
#include <stdexcept>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "common/Stamps.h"
#include "common/Text.h"
#include "common/Unexpected.h"
#include "csv/RecordView.h"
#include "output/KalvoAddress.h"
#include "output/RepeatTagTable.h"
#include "output/ResultLine.h"
#include "output/ResultLineTable.h"
#include "output/StylesheetTable.h"

namespace tovrel {

namespace {

// Thrown once the unexpected error has been recorded and logged where the
// failure was found; the callers up to WriteNode only log it again.
struct ReportedFailure {};

// TEG830 markers: the two pages, the page 1 list and the page 2 blocks.
// Documents are UTF-8, in which the bytes of ASCII text never stand inside
// another character: a search for these finds what a search of the text's
// characters finds.
constexpr std::string_view kPage1Start = "<TEG830-1 page=\"1\">";
constexpr std::string_view kPage2Start = "<TEG830-2 page=\"2\">";
constexpr std::string_view kPage1ListEnd = "</WML00000>";
constexpr std::string_view kPage1Entry = "<WML00010>";
constexpr std::string_view kPage2BlockStart = "<WMN00000>";
constexpr std::string_view kPage2BlockEnd = "</WMN00000>";
constexpr std::string_view kPage2Entry = "<WMN00010>";
constexpr std::string_view kPage2End = "</TEG830-2>";

constexpr int32_t kPage1Records = 10;
constexpr int32_t kPage2BlockRecords = 20;
// Ten records on page 1 and 50 blocks of 20 on page 2: 10 + 50 * 20 = 1010.
constexpr int32_t kMaxMergedRecords = 1010;

constexpr std::u16string_view kKindDeferredRoot = u"003";
constexpr std::u16string_view kProducersDiffer = u"等";

bool Contains(std::string_view text, std::string_view marker) {
    return text.find(marker) != std::string_view::npos;
}

// Begins with the quote that closes the softNM value and ends the root tag, so it must stay the
// last piece AppendRootTag adds. Built once, on first use.
const std::u16string& NamespaceAttributes() {
    static const std::u16string text = [] {
        const std::u16string base = kNamespaceBase;
        return u"\" xmlns=\"" + base + u"/XSD/kyotsu\" xmlns:gen=\"" + base +
               u"/XSD/general\" xmlns:kyo=\"" + base + u"/XSD/kyotsu\">";
    }();
    return text;
}

std::u16string RecordNumberKey(int32_t recordNumber) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%05d", recordNumber);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

const std::string& CellOf(const RecordView& records, int32_t row, int column) {
    const std::string* cell = records.GetColumnValue(row, column);
    if (cell == nullptr)
        throw ReportedFailure{};  // recorded by KeyAndResultLine
    return *cell;
}

}  // namespace

void ReportNode::SetReportInfo(const std::u16string& reportId, const std::u16string& reportVR) {
    id_ = reportId;
    reportVersion_ = reportVR;
    teg830_ = reportId == u"TEG830";
    // Counts left from an earlier report would send the first records of a key to the wrong branch
    // of JoinRecord.
    mergedCounts_.clear();
    closingTag_ = Utf8::FromUtf16(u"</" + id_ + u">");
}

void ReportNode::SetRunInfo(int groupingFlag, const std::u16string& kind,
                            const std::u16string& version) {
    groupingFlag_ = groupingFlag;
    kind_ = TrimText(std::u16string_view(kind));
    version_ = TrimText(std::u16string_view(version));
    stylesheet_ = StylesheetTable::InstructionOf(kind_);
    const std::u16string_view* tag = RepeatTagTable::Find(kind_, version_);
    repeatTag_.reset();
    if (tag != nullptr)
        repeatTag_ = Utf8::FromUtf16(*tag);
}

// Adds the values as they stand, so names must arrive already escaped, as WriteNode passes them; a
// bare quote would end the attribute early.
void ReportNode::AppendRootTag(std::u16string& target, std::u16string_view rootName,
                               std::u16string_view vr, std::u16string_view id,
                               std::u16string_view sakuseiDay, std::u16string_view sakuseiNM,
                               std::u16string_view softNM) {
    target += u'<';
    target += rootName;
    target += u" VR=\"";
    target += vr;
    target += u"\" id=\"";
    target += id;
    target += u"\" page=\"1\" sakuseiDay=\"";
    target += sakuseiDay;
    target += u"\" sakuseiNM=\"";
    target += sakuseiNM;
    target += u"\" softNM=\"";
    target += softNM;
    target += NamespaceAttributes();
}

bool ReportNode::WriteNode(DocumentStore& store, const RecordView* records, int32_t row,
                           const std::u16string& softwareName, const std::u16string& producerName) {
    try {
        if (records == nullptr) {
            TOVREL_UNEXPECTED(errors_, "ReportNode::WriteNode");
            return false;
        }
        DocumentKey key;
        std::u16string resultLine;
        std::u16string producer = producerName;
        const bool single = KeyAndResultLine(records, row, key, resultLine, producer);

        std::u16string soft;
        std::u16string prod;
        // Escaped once here for all uses: the root tag, the deferred attributes and the comparison
        // in NoteGroupProducer.
        AppendXmlEscaped(softwareName, soft);
        AppendXmlEscaped(producer, prod);

        // A joining record works on the stored document itself: copying a
        // grouped document per record would make large groups quadratic.
        StoredDocument* joined = nullptr;
        if (!single) {
            auto it = store.documents.find(key);
            if (it != store.documents.end())
                joined = &it->second;
        }
        if (children_.empty()) {
            TOVREL_UNEXPECTED(errors_, "ReportNode::WriteNode");
            return false;
        }
        if (joined != nullptr) {
            if (!AppendRecord(store, records, row, key, joined->xml, false))
                return false;
            // For the other kinds the first record's producer is already part of the stored text
            // and stays as it is.
            if (kind_ == kKindDeferredRoot)
                NoteGroupProducer(store, key, prod);
            return true;
        }
        StoredDocument fresh;
        // The first record's result line stands for the whole group; those of joining records are
        // dropped.
        fresh.resultLine = std::move(resultLine);
        // A new document of the plain forms takes every element whole.
        if (!AppendRecord(store, records, row, key, fresh.xml, !teg830_))
            return false;
        StartDocument(store, std::move(key), single, prod, soft, std::move(fresh));
        return true;
    } catch (...) {
        // A grouped document may have been changed in place; none of it is used.
        store.ClearDocuments();
        return CaughtUnexpected(errors_, "ReportNode::WriteNode", false);
    }
}

bool ReportNode::AppendRecord(DocumentStore& store, const RecordView* records, int32_t row,
                              const DocumentKey& key, std::string& xml, bool direct) {
    bool merged = false;
    for (const auto& node : children_) {
        recordText_.clear();
        if (!node->AppendElement(records, row, recordText_)) {
            // The node has recorded why; what was converted so far is void.
            store.ClearDocuments();
            return false;
        }
        // Each element is whole, so no character is split between two
        // conversions.
        const std::string text = Utf8::FromUtf16(recordText_);
        if (direct) {
            xml += text;
            continue;
        }
        if (teg830_) {
            // False means the element belongs to the other page, so the next child is tried. After
            // a merge the remaining children are skipped, since a record goes to one page only.
            merged = JoinRecord(xml, text, key);
            if (merged)
                break;
        } else {
            AppendRepeatedBlock(xml, text);
        }
    }
    // A donor record that no page node took would be missing from its
    // document while the run reports success.
    if (teg830_ && !merged)
        throw std::logic_error("no page node took the record");
    return true;
}

// Used for joining records only. An element that holds the tag is appended whole; its siblings add
// nothing, so what the first record wrote is not repeated. With no tag set, the throw makes
// WriteNode empty the store and fail.
void ReportNode::AppendRepeatedBlock(std::string& xml, std::string_view text) const {
    // Only the forms of the table repeat a block per record.
    if (!repeatTag_)
        throw std::out_of_range("no repeated block");
    if (Contains(text, *repeatTag_))
        xml += text;
}

void ReportNode::NoteGroupProducer(DocumentStore& store, const DocumentKey& key,
                                   const std::u16string& producer) {
    // StartDocument made this entry with the first record's producer, so later names are compared
    // with the first one. The mark is not taken back here: producers A, B, A still count as
    // differing.
    auto root = store.grouping.find(key);
    if (root == store.grouping.end())
        return;
    auto name = root->second.attributes.find(u"sakuseiNM");
    if (name == root->second.attributes.end() || name->second != producer)
        root->second.producerNamesDiffer = true;
}

void ReportNode::StartDocument(DocumentStore& store, DocumentKey key, bool single,
                               const std::u16string& producer, const std::u16string& software,
                               StoredDocument fresh) {
    // One stamp serves both the creation day and the document id, so the two cannot disagree when
    // midnight passes between the calls.
    const std::u16string stamp = CodePage932::ToWide(LocalTimeText("yyyyMMdd", "HHmmss", true));
    std::u16string sakuseiDay = CreationDay(stamp);
    std::u16string documentId = NewDocumentId(id_, stamp);
    if (!single && kind_ == kKindDeferredRoot) {
        // The root element waits until the group is complete (AddDeferredRoots).
        DeferredRoot root;
        root.stylesheet = stylesheet_;
        root.rootName = id_;
        root.attributes = {{u"VR", reportVersion_},
                           {u"id", std::move(documentId)},
                           {u"sakuseiDay", std::move(sakuseiDay)},
                           {u"sakuseiNM", producer},
                           {u"softNM", software}};
        store.grouping[key] = std::move(root);
    } else {
        std::u16string head = stylesheet_;
        AppendRootTag(head, id_, reportVersion_, documentId, sakuseiDay, producer, software);
        std::string document = Utf8::FromUtf16(head);
        document.reserve(document.size() + fresh.xml.size() + closingTag_.size());
        document += fresh.xml;
        // A grouped document stays open here, because later records still add to its end;
        // CloseDocuments finishes it.
        if (single)
            document += closingTag_;
        fresh.xml = std::move(document);
    }
    store.keys.push_back(key);
    const auto stored = store.documents.insert_or_assign(std::move(key), std::move(fresh)).first;
    // Only a single document is complete at this point; a grouped one may still grow.
    if (single && store.sink != nullptr)
        store.sink->Finished(stored->first, stored->second);
}

// Places the record by n, the number of records already merged under this key: the first 10 go to
// page 1, the rest to page 2 in blocks of 20. AppendRecord offers each child's element in turn
// until one fits the page that is due.
bool ReportNode::JoinRecord(std::string& documentText, std::string_view recordText,
                            const DocumentKey& key) {
    try {
        auto fail = [this] {
            TOVREL_UNEXPECTED(errors_, "ReportNode::JoinRecord");
            throw ReportedFailure{};
        };
        auto counted = mergedCounts_.find(key);
        const int32_t n = counted == mergedCounts_.end() ? 0 : counted->second;
        const bool page1 = Contains(recordText, kPage1Start);
        const bool page2 = Contains(recordText, kPage2Start);

        if (n >= kMaxMergedRecords)
            fail();
        const bool onPage1 = n < kPage1Records;
        // With n = 10, page 2 is due: an element with only the page 1 marker returns false, and
        // one with neither marker fails.
        if (onPage1 ? !page1 : !page2) {
            if (onPage1 ? page2 : page1)
                return false;  // the other page's node
            fail();
        }

        // The first record of each page brings the whole page element, so n = 0 and n = 10 append
        // it unchanged.
        if (n == 0 || n == kPage1Records) {
            documentText += recordText;
        } else if (onPage1) {
            InsertRepeatedBlock(documentText, recordText, documentText.rfind(kPage1ListEnd),
                                recordText.rfind(kPage1Entry));
        } else if ((n - kPage1Records) % kPage2BlockRecords != 0) {
            // For n = 11 to 29 the first block of page 2 has room, as (11 - 10) % 20 = 1.
            // Searching from the end finds the block filled last.
            InsertRepeatedBlock(documentText, recordText, documentText.rfind(kPage2BlockEnd),
                                recordText.rfind(kPage2Entry));
        } else {
            // At n = 30 the last block is full, (30 - 10) % 20 = 0, so a whole new block goes in
            // before the page's end tag.
            InsertRepeatedBlock(documentText, recordText, documentText.rfind(kPage2End),
                                recordText.rfind(kPage2BlockStart));
        }
        // Raised only after the text has been changed, so a failed merge is not counted.
        mergedCounts_[key] = n + 1;
        return true;
    } catch (const ReportedFailure&) {
        throw;
    } catch (...) {
        // Not the shared catch-all: the failure is recorded where it was
        // found and carried on up to WriteNode as a ReportedFailure.
        TOVREL_UNEXPECTED(errors_, "ReportNode::JoinRecord");
        throw ReportedFailure{};
    }
}

// The document loses everything from cutAt on, and the record's tail supplies the new entry
// together with the closing tags again. A document ending in entry A, list end, page end is cut
// before the list end; the record then adds entry B, list end, page end.
void ReportNode::InsertRepeatedBlock(std::string& documentText, std::string_view recordText,
                                     size_t cutAt, size_t takeFrom) {
    if (cutAt == std::string::npos || takeFrom == std::string_view::npos ||
        cutAt > documentText.size() || takeFrom > recordText.size()) {
        TOVREL_UNEXPECTED(errors_, "ReportNode::InsertRepeatedBlock");
        throw ReportedFailure{};
    }
    documentText.resize(cutAt);
    documentText.append(recordText.substr(takeFrom));
}

// Call once per run, after the last record: the entries stay in grouping, and a second call would
// put a second root tag in front of the text.
bool ReportNode::AddDeferredRoots(DocumentStore& store) {
    try {
        for (const auto& [key, root] : store.grouping) {
            auto document = store.documents.find(key);
            if (document == store.documents.end())
                continue;
            std::u16string producer = root.attributes.at(u"sakuseiNM");
            // A first producer X becomes "X等" when a later record of the group named another.
            if (root.producerNamesDiffer)
                producer += kProducersDiffer;
            std::u16string text = root.stylesheet;
            AppendRootTag(text, root.rootName, root.attributes.at(u"VR"), root.attributes.at(u"id"),
                          root.attributes.at(u"sakuseiDay"), producer,
                          root.attributes.at(u"softNM"));
            document->second.xml.insert(0, Utf8::FromUtf16(text));
        }
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "ReportNode::AddDeferredRoots", false);
    }
}

bool ReportNode::CloseDocuments(DocumentStore& store) {
    try {
        if (store.documents.empty()) {
            TOVREL_UNEXPECTED(errors_, "ReportNode::CloseDocuments");
            return false;
        }
        const std::string closing = Utf8::FromUtf16(u"</" + id_ + u">");
        // Single documents were closed by StartDocument and pass the first test; grouped ones get
        // their tag here. Because of the two tests, a second call changes nothing.
        for (auto& [key, document] : store.documents) {
            // A complete document ends with the tag; only the others need
            // the search through the whole text.
            if (document.xml.ends_with(closing))
                continue;
            if (!Contains(document.xml, closing))
                document.xml += closing;
        }
        return true;
    } catch (...) {
        return CaughtUnexpected(errors_, "ReportNode::CloseDocuments", false);
    }
}

// Only a grouped form whose column 1 is not empty gives a group, with that cell as the key.
// Otherwise the key is the record number, so row 0 gives "00001".
bool ReportNode::KeyAndResultLine(const RecordView* records, int32_t row, DocumentKey& key,
                                  std::u16string& resultLine, std::u16string& producerName) {
    try {
        if (records == nullptr)
            throw ReportedFailure{};
        bool single = true;
        if (IsGrouped())
            single = CellOf(*records, row, 1).empty();
        key.single = single;
        key.text =
            single ? RecordNumberKey(row + 1) : CodePage932::ToWide(CellOf(*records, row, 1));

        std::u16string_view certificateName;
        std::u16string field2;
        std::u16string field3;
        // A kind outside the table is no failure here: name and fields stay empty, and a single
        // record in row 0 gets the file name "_00001_.xml".
        if (const ResultLineRow* r = ResultLineTable::Find(CellOf(*records, row, 0))) {
            certificateName = r->certificateName;
            field2 = CodePage932::ToWide(CellOf(*records, row, r->field2Column));
            if (r->field2SecondColumn >= 0) {
                field2 += u'-';
                field2 += CodePage932::ToWide(CellOf(*records, row, r->field2SecondColumn));
            }
            field3 = CodePage932::ToWide(CellOf(*records, row, r->field3Column));
            if (producerName.empty()) {
                producerName = CodePage932::ToWide(CellOf(*records, row, r->producerColumn));
            }
        }

        std::u16string fileName(certificateName);
        fileName += u'_';
        fileName += ToFileNamePart(key.text);
        fileName += u'_';
        // A group takes field3, as its result line shows only "-" for field2. A single record in
        // row 0 with field2 "A1" gets a name ending in "_00001_A1.xml".
        fileName += ToFileNamePart(single ? field2 : field3);
        fileName += u".xml";
        resultLine = ResultLine::Build(key.text, single ? std::u16string_view(field2) : u"-",
                                       field3, fileName);
        return single;
    } catch (...) {
        // Recorded here and carried on up to WriteNode, as in JoinRecord.
        TOVREL_UNEXPECTED(errors_, "ReportNode::KeyAndResultLine");
        throw ReportedFailure{};
    }
}

// Replaces characters one for one, so "A/1" becomes "A_1" and the length stays. Only the file name
// is changed; the key and fields in the result line keep their characters.
std::u16string ReportNode::ToFileNamePart(const std::u16string& text) {
    std::u16string part = text;
    for (char16_t& c : part) {
        switch (c) {
            case u'\\':
            case u'/':
            case u':':
            case u'*':
            case u'?':
            case u'"':
            case u'<':
            case u'>':
            case u'|':
                c = u'_';
                break;
            default:
                if (c >= 0x0007 && c <= 0x000D)
                    c = u'_';
                break;
        }
    }
    return part;
}

}  // namespace tovrel
