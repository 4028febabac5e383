// Builds definition trees from small template snippets and CSV records from
// small texts, as the definition reader and the record parser do in a run.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "csv/CsvRecordSet.h"
#include "output/DocumentStore.h"
#include "output/ReportNode.h"

namespace tovrel {
void PrintTo(const DocumentKey& key, std::ostream* os);
}  // namespace tovrel

namespace tovrel::test {

// From the shared test support (TestSupport.cpp). Its header is not
// included: its u16string printer clashes with the one gtest brings.
std::string Narrow(const std::u16string& text);
std::u16string Widen(const std::string& utf8);
void ResetCollector();
std::string TakeDetail();

struct Tree {
    std::unique_ptr<ReportNode> report;
    int unplaced = 0;  // items whose parent named no node placed before
    int failed = 0;    // items CreateNode refused
};

// items: the item elements (UTF-8) below <report reportId=.. reportVR=..>.
Tree BuildTree(const std::string& reportId, const std::string& reportVR, const std::string& items,
               NodeChecks checks = NodeChecks::kLeftOut, const CsvRecordSet* csv = nullptr);

// Parsed records of the CSV text (UTF-8, converted to code page 932 on the
// way in); CopyRecords has been called and the collector emptied.
std::unique_ptr<CsvRecordSet> ParseRecords(const std::string& kind, const std::string& csv,
                                           int columnCount);

// One CSV line of `columns` columns; cells maps 1-based columns to UTF-8
// values written unquoted.
std::string Line(int columns, const std::map<int, std::string>& cells);

// The document text with the time-dependent id and sakuseiDay values
// replaced by ID and DAY.
std::string Stable(const std::string& xml);

// The stylesheet instruction and root start tag as a document of this run
// starts (with ID and DAY as in Stable).
std::string Head(const std::string& kind, const std::string& root, const std::string& vr,
                 const std::string& sakuseiNM, const std::string& softNM);

std::vector<std::string> KeyTexts(const DocumentStore& store);
std::string Xml(const DocumentStore& store, const std::string& key, bool single);
std::string ResultLine(const DocumentStore& store, const std::string& key, bool single);

}  // namespace tovrel::test
