// Runs the component's three long operations on the bundled definitions the
// way a host does: a fresh component object per run, a progress sink that is
// waited on until OnStopBinding, and the outcome fetched afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <tovrel/platform/ComTypes.h>

namespace tovrel::test {

struct ProducedDocument {
    std::string resultLine;  // UTF-8
    std::string xml;         // UTF-8, without XML declaration
};

struct RunOutcome {
    HRESULT started = E_POINTER;  // the operation's immediate result (E_POINTER until set)
    HRESULT stopped = E_POINTER;  // OnStopBinding's (E_POINTER until set)
    unsigned progress = 0;        // OnProgress calls
    std::string error;            // GetError afterwards, UTF-8
    std::vector<ProducedDocument> documents;  // GetFirst / GetNext afterwards
};

class ExampleRunner {
public:
    // The folder of the bundled definitions (examples/definitions).
    static std::filesystem::path Definitions();
    // examples/csv/name.
    static std::filesystem::path Sample(const std::string& name);

    // Checks with the definitions of the folder given (the bundled ones by
    // default).
    static RunOutcome Check(const std::filesystem::path& csv, const std::string& kind,
                            const std::string& version,
                            const std::filesystem::path& definitions = Definitions());
    // Converts into output; the software name is kSoftware, the producer
    // name empty (so that the documents take it from the CSV).
    static RunOutcome Convert(const std::filesystem::path& csv, const std::string& kind,
                              const std::string& version, const std::filesystem::path& output);
    // Hands the file's text over in memory, as one string.
    static RunOutcome ConvertData(const std::filesystem::path& csv, const std::string& kind,
                                  const std::string& version);

    static constexpr char kSoftware[] = "Tovrel example";
};

}  // namespace tovrel::test
