// The documents of --json made on several threads are the bytes that one
// document after the other gives, in production order, however the count
// falls on the batches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CapturedStream.h"
#include "JsonDocumentList.h"
#include "ToolOptions.h"
#include "ToolReport.h"

namespace tovrel::test {
namespace {

using cli::JsonDocumentList;
using cli::ToolOptions;
using cli::ToolReport;

std::vector<Document> Documents(size_t count) {
    std::vector<Document> documents(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i + 1);
        documents[i].result_line = "\"" + n + "\",\"-\",\"名\",\"TEG840_" + n + ".xml\"";
        // Quotes, a control character and Japanese text: every path of the
        // escaping, and lengths that differ from document to document.
        documents[i].xml =
            "<TEG840 id=\"" + n + "\">\t" + std::string(i % 97, 'x') + "氏名</TEG840>";
        if (i % 3 != 0)
            documents[i].written_file = "/out/TEG840_" + n + ".xml";
    }
    return documents;
}

std::string OneAfterTheOther(const ToolOptions& options, const std::vector<Document>& documents) {
    Captured out;
    ToolReport printer(options, out.file(), nullptr);
    for (const Document& d : documents) {
        const std::u8string file = d.written_file.u8string();
        printer.Document(d.result_line, d.xml, std::string(file.begin(), file.end()));
    }
    return out.Text();
}

TEST(JsonDocumentListTest, TheSameBytesInTheSameOrderOnAnyNumberOfThreads) {
    ToolOptions options;
    options.json = true;
    const size_t counts[] = {0,
                             1,
                             JsonDocumentList::kMinParallelDocuments - 1,
                             JsonDocumentList::kMinParallelDocuments,
                             JsonDocumentList::kBatchDocuments,
                             2 * JsonDocumentList::kBatchDocuments + 1};
    for (const size_t count : counts) {
        const std::string expected = OneAfterTheOther(options, Documents(count));
        for (const size_t threads : {0U, 1U, 3U, 8U}) {
            SCOPED_TRACE(std::to_string(count) + " documents, " + std::to_string(threads) +
                         " threads");
            std::vector<Document> documents = Documents(count);
            Captured out;
            ToolReport printer(options, out.file(), nullptr);
            JsonDocumentList::Print(documents, printer, threads);
            EXPECT_EQ(out.Text(), expected);
            for (const Document& d : documents)
                ASSERT_TRUE(d.xml.empty());  // freed once written
        }
    }
}

}  // namespace
}  // namespace tovrel::test
