// The documents of a run in the tool's JSON object: each document's JSON is
// made on several threads a batch at a time and written in production
// order, and each document's text is freed once its JSON is written, so
// that no more than one batch of JSON is held at a time.
//
// Used on the tool's main thread, once the run has ended.
#pragma once

#include <cstddef>
#include <vector>

#include <tovrel/tovrel.h>
#include "ToolReport.h"

namespace tovrel::cli {

class JsonDocumentList {
public:
    // Documents whose JSON is made before any of it is written: about 4 MB
    // of JSON for the largest single-record documents.
    static constexpr size_t kBatchDocuments = 512;
    // Fewer documents than this take less time than starting threads.
    static constexpr size_t kMinParallelDocuments = 64;

    // Writes the JSON of every document through printer (DocumentJson) and
    // empties each document's xml. threads: the most to use, the calling
    // thread included (0 counts as 1); a thread that cannot be started
    // leaves its share to the others. What making the JSON throws
    // (std::bad_alloc) is thrown here once the batch's threads have ended;
    // the documents before that batch have been written.
    static void Print(std::vector<Document>& documents, ToolReport& printer, size_t threads);
};

}  // namespace tovrel::cli
