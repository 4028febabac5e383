/*
 * Stores edits as lines of JSON under a header line that identifies the file and its bytes. The
 * constructor reads back what an earlier launch left if the header matches. The file is opened
 * only at the first Append, and append_ decides whether that continues the old file or starts it
 * afresh.
 */
#include "EditJournal.h"

#include <cinttypes>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovrel::cli {

namespace {

// FNV-1a: names a journal by its file and tells whether the bytes are the
// same; not a defence against anyone (the folder is the owner's alone).
uint64_t Fnv(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        // Without the cast, a byte above 0x7F could be sign-extended and flip the high bits of the
        // hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string Hex(uint64_t value) {
    // Sixteen digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

}  // namespace

EditJournal::EditJournal(const std::filesystem::path& folder, const std::string& key,
                         const std::string& original)
    : file_(folder / (Hex(Fnv(key)) + ".journal")),
      header_(nlohmann::json{{"file", key}, {"size", original.size()}, {"hash", Hex(Fnv(original))}}
                  .dump()) {
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != header_)
        return;  // none, or of other bytes: a new journal replaces it
    append_ = true;
    while (std::getline(in, line)) {
        nlohmann::json edit = nlohmann::json::parse(line, nullptr, false);
        if (edit.is_discarded())
            break;  // a line cut by a crash ends the journal
        pending_.push_back(std::move(edit));
    }
}

EditJournal::~EditJournal() = default;

void EditJournal::Discard() {
    pending_.clear();
    Clear();
}

void EditJournal::Clear() {
    // Closed before removal, since Windows does not normally remove an open file. With append_
    // false, a later Append starts a new file with its header.
    out_.reset();
    append_ = false;
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

bool EditJournal::OpenForAppend() {
    const bool fresh = !append_;
#ifdef _WIN32
    out_.reset(std::fopen(file_.string().c_str(), fresh ? "wb" : "ab"));
#else
    const int fd = ::open(file_.c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (fresh ? O_TRUNC : 0), 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    // On success the stream owns the descriptor; on failure it must be closed by hand.
    out_.reset(::fdopen(fd, "ab"));
    if (!out_)
        ::close(fd);
#endif
    if (!out_)
        return false;
    if (fresh)
        std::fprintf(out_.get(), "%s\n", header_.c_str());
    append_ = true;
    return true;
}

bool EditJournal::Append(const nlohmann::json& edit) {
    if (!out_ && !OpenForAppend())
        return false;
    // dump() escapes line feeds inside strings, so an edit stays on one line.
    const std::string line = edit.dump() + "\n";
    if (std::fwrite(line.data(), 1, line.size(), out_.get()) != line.size() ||
        std::fflush(out_.get()) != 0)
        return false;
#ifndef _WIN32
    ::fdatasync(::fileno(out_.get()));
#endif
    return true;
}

}  // namespace tovrel::cli
