// The documents' text in the tool's --json output: the tool's own escaping
// against the JSON library's dump of the same object, over a document of
// the shape a kind 005 record gives (7.5 KB: Japanese text, attributes).
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ToolReport.h"

namespace {

std::string SampleDocument() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet type=\"text/xsl\" "
        "href=\"https://kalvo.example/xsl/1.0/CMTEG840-001.xsl\" ?><TEG840 VR=\"1.0\" "
        "id=\"TEG84026121823011584001\" page=\"1\" sakuseiDay=\"2026-12-18\">";
    // The size is tested before an element is added, so the text ends less than one element past
    // 7400 bytes, plus the closing tag. The remainder keeps the element number to two digits, and
    // names repeat after 100 elements.
    for (int i = 0; xml.size() < 7400; ++i)
        xml += "<KNB000" + std::to_string(i % 100) + ">山田　太郎 東京都千代田区1－1</KNB000" +
               std::to_string(i % 100) + ">";
    return xml + "</TEG840>";
}

// The quotes are part of the value, so both ways have to escape them.
const std::string kCsv = "\"国民年金保険料等控除証明書_00001_山田　太郎.xml\",\"TEG840\"";

void BM_JsonDocumentLibraryDump(benchmark::State& state) {
    const std::string xml = SampleDocument();
    for (auto _ : state) {
        const std::string text =
            nlohmann::ordered_json({{"csv", kCsv}, {"xml", xml}})
                .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_JsonDocumentLibraryDump);

void BM_JsonDocumentOwnEscaping(benchmark::State& state) {
    const std::string xml = SampleDocument();
    // Lives outside the loop, so later iterations reuse its buffer.
    std::string text;
    for (auto _ : state) {
        text.assign("{\"csv\":");
        // The literals around the calls hold no quotes for the values, so the function has to
        // write them itself.
        tovrel::cli::ToolReport::AppendJsonString(text, kCsv);
        text += ",\"xml\":";
        tovrel::cli::ToolReport::AppendJsonString(text, xml);
        text += '}';
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_JsonDocumentOwnEscaping);

}  // namespace
