// What this machine needs at least for the work of the largest conversion,
// with none of the tool's own logic, each step in its cheapest form: read
// the CSV file with one read(); write every document and the result list
// to a temporary file each, then move all of them into place; prove the
// UTF-8 documents well formed once with the XML library's
// well-formedness-only scanner, on as many threads as the tool's own check
// takes (the processors this process may use, at most eight).
// bench/run-scenarios divides each scenario's time by the sum, so that
// figures from a 2-core and a 15-core machine compare.
//
//   tovrel_floor CSV_FILE DOCUMENT_FOLDER SCRATCH_FOLDER
//
// DOCUMENT_FOLDER holds the documents of one conversion of CSV_FILE (their
// bytes are written again and parsed); SCRATCH_FOLDER must be empty or
// missing. Prints one line per step and the total, in seconds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "platform/Processors.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
XERCES_CPP_NAMESPACE_USE

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Threads of the well-formedness pass at most, as in the tool's own check.
constexpr size_t kMaxWellFormedThreads = 8;

// The whole file with one read() into a buffer of its size (a short read,
// on a file that grows meanwhile, is read on).
std::string ReadAll(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat status {};
    std::string bytes;
    if (fstat(fd, &status) == 0)
        bytes.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    bytes.resize(done);
    return bytes;
}

struct Output {
    std::vector<std::string> files;       // every file, in name order
    std::vector<const std::string*> xml;  // the documents among them
};

// Every file in name order, so that every run writes the same sequence.
Output ReadOutput(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    Output output;
    output.files.reserve(names.size());
    for (const fs::path& name : names)
        output.files.push_back(ReadAll(name));
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].extension() == ".xml")
            output.xml.push_back(&output.files[i]);
    return output;
}

bool WriteTemporary(int folder, const std::string& temporary, const std::string& bytes) {
    const int fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const bool closed = close(fd) == 0;
    return written && closed;
}

// Every file to its temporary name, then every one moved into place, as
// a run that keeps its files only when all are complete must do.
bool StagedWrites(const fs::path& scratch, const std::vector<std::string>& documents) {
    fs::create_directories(scratch);
    const int folder = open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    bool ok = true;
    for (size_t i = 0; ok && i < documents.size(); ++i)
        ok = WriteTemporary(folder, std::to_string(i) + ".tmp", documents[i]);
    for (size_t i = 0; ok && i < documents.size(); ++i) {
        const std::string name = std::to_string(i);
        ok = renameat(folder, (name + ".tmp").c_str(), folder, (name + ".xml").c_str()) == 0;
    }
    close(folder);
    return ok;
}

size_t WellFormedThreads() {
    return std::clamp<size_t>(tovrel::Processors::Available(), 1, kMaxWellFormedThreads);
}

// The cheapest well-formedness test the XML library offers: its scanner
// for well-formedness only, one reader per thread.
bool WellFormedPass(const std::vector<const std::string*>& documents) {
    const size_t threads = WellFormedThreads();
    std::atomic<size_t> next{0};
    std::atomic<bool> allGood{true};
    auto work = [&] {
        std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
        reader->setProperty(XMLUni::fgXercesScannerName,
                            const_cast<XMLCh*>(XMLUni::fgWFXMLScanner));
        DefaultHandler handler;
        reader->setErrorHandler(&handler);
        for (size_t i = next++; i < documents.size(); i = next++) {
            const std::string& text = *documents[i];
            MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                     "floor", false);
            try {
                reader->parse(source);
            } catch (...) {
                allGood = false;
            }
        }
    };
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    helpers.clear();
    return allGood;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tovrel_floor CSV_FILE DOCUMENT_FOLDER SCRATCH_FOLDER\n");
        return 2;
    }
    const Output output = ReadOutput(argv[2]);
    if (output.xml.empty()) {
        std::fprintf(stderr, "tovrel_floor: no documents in %s\n", argv[2]);
        return 2;
    }
    XMLPlatformUtils::Initialize();
    Clock::time_point start = Clock::now();
    const size_t inputBytes = ReadAll(argv[1]).size();
    const double read = Seconds(start);

    start = Clock::now();
    const bool written = StagedWrites(argv[3], output.files);
    const double writes = Seconds(start);

    start = Clock::now();
    const bool wellFormed = WellFormedPass(output.xml);
    const double pass = Seconds(start);
    XMLPlatformUtils::Terminate();
    if (!written || !wellFormed) {
        std::fprintf(stderr, "tovrel_floor: %s\n",
                     written ? "a document is not well formed" : "a staged write failed");
        return 1;
    }
    std::printf("read %zu bytes          %.3f s\n", inputBytes, read);
    std::printf("staged writes of %zu files %.3f s\n", output.files.size(), writes);
    std::printf("well-formedness pass of %zu documents, %zu threads %.3f s\n", output.xml.size(),
                WellFormedThreads(), pass);
    std::printf("floor %.3f\n", read + writes + pass);
    return 0;
}
