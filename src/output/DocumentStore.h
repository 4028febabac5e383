// The documents a conversion run produces: keys in production order, the
// documents by key, the working state of grouped documents, the files the
// run wrote, and the read position of GetFirst/GetNext.
// Plain data: whoever holds a store serialises its use (a run builds into
// its own; the facade guards the published one).
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tovrel {

// A grouping code and a record number ("%05d") can be the same text; the
// flag keeps a single-record document apart from a grouped one.
struct DocumentKey {
    std::u16string text;
    bool single = false;

    friend auto operator<=>(const DocumentKey&, const DocumentKey&) = default;
    friend bool operator==(const DocumentKey&, const DocumentKey&) = default;
};

struct StoredDocument {
    std::u16string resultLine;  // four quoted fields; the last is the file name
    // UTF-8, as the file is written, without XML declaration: half the
    // memory of UTF-16 for the mostly ASCII markup.
    std::string xml;

    // The document as UTF-16, for callers that take text. Throws
    // std::bad_alloc.
    std::u16string Utf16Xml() const;
};

// Root start tag of a grouped kind "003" document, put in front at the end
// of the run.
struct DeferredRoot {
    std::u16string stylesheet;
    std::u16string rootName;
    std::map<std::u16string, std::u16string> attributes;  // VR, id, sakuseiDay, sakuseiNM, softNM
    bool producerNamesDiffer = false;
};

// Told of each single-record document as soon as it is complete: such a
// document does not change afterwards (until the store's documents are
// cleared). Must not throw.
class DocumentSink {
public:
    virtual ~DocumentSink() = default;
    virtual void Finished(const DocumentKey& key, const StoredDocument& document) noexcept = 0;
    // The store's documents are about to be cleared: once this returns,
    // nothing the sink was told of may be used any more.
    virtual void Dropping() noexcept {}
};

class DocumentStore {
public:
    std::vector<DocumentKey> keys;
    std::map<DocumentKey, StoredDocument> documents;
    std::map<DocumentKey, DeferredRoot> grouping;
    std::vector<std::u16string> writtenFiles;
    size_t readPosition = 0;
    // Not owned; set by whoever builds into the store, for the build only.
    DocumentSink* sink = nullptr;

    // Keys, documents and grouping state; the sink is told first.
    void ClearDocuments() {
        if (sink != nullptr)
            sink->Dropping();
        keys.clear();
        documents.clear();
        grouping.clear();
    }
    bool Empty() const { return keys.empty() || documents.empty(); }
};

}  // namespace tovrel
