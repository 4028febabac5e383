#include "pipeline/OutputStaging.h"

#include <tovrel/platform/Utf8.h>
#include "platform/FileSystem.h"

namespace tovrel {

namespace {

// Removes a temporary file; a removal that failed (for lack of memory, say)
// is tried once more.
void RemoveTemporary(const std::u16string& path) noexcept {
    if (!FileSystem::DeleteFile(path))
        FileSystem::DeleteFile(path);
}

}  // namespace

OutputStaging::OutputStaging(std::u16string folder) : folder_(std::move(folder)) {}

OutputStaging::~OutputStaging() {
    Discard();
}

std::optional<std::u16string> OutputStaging::WriteTemporary(const std::string& bytes) {
    std::optional<NamedFile> created = FileSystem::CreateTemporaryFile(folder_);
    if (!created)
        return std::nullopt;
    bool complete = false;
    try {
        // Not flushed to the device one by one: a run of 10000 documents
        // would wait for 10000 device flushes (about 5 ms each on a virtual
        // disk). Every byte is with the system when Write returns, and a
        // failed write or close is noticed; the move makes it visible.
        complete = created->file->Write(bytes.data(), bytes.size());
    } catch (...) {
        created->file->Close();
        RemoveTemporary(created->path);
        throw;
    }
    // A close that fails may have lost bytes: the file is not complete.
    const bool closed = created->file->Close();
    if (complete && closed)
        return std::move(created->path);
    RemoveTemporary(created->path);
    return std::nullopt;
}

bool OutputStaging::StageDocument(const std::u16string& name, const std::string& bytes) {
    Staged staged;
    staged.target = FileSystem::Join(folder_, name);
    // Room first, so that a temporary file once made is always recorded.
    documents_.reserve(documents_.size() + 1);
    std::optional<std::u16string> temporary = WriteTemporary(bytes);
    if (!temporary)
        return false;
    staged.temporary = std::move(*temporary);
    documents_.push_back(std::move(staged));
    return true;
}

bool OutputStaging::StageResultList(const std::string& bytes) {
    if (resultList_) {
        RemoveTemporary(*resultList_);
        resultList_.reset();
    }
    resultList_ = WriteTemporary(bytes);
    return resultList_.has_value();
}

bool OutputStaging::KeepDocuments(std::vector<std::u16string>& written) {
    written.reserve(written.size() + documents_.size() + 1);
    size_t kept = 0;
    bool allKept = true;
    for (; kept < documents_.size(); ++kept) {
        Staged& staged = documents_[kept];
        if (!FileSystem::MoveReplacing(staged.temporary, staged.target)) {
            allKept = false;
            break;
        }
        written.push_back(std::move(staged.target));  // room reserved: cannot throw
        staged.temporary.clear();
    }
    documents_.erase(documents_.begin(), documents_.begin() + static_cast<ptrdiff_t>(kept));
    if (!allKept)
        Discard();
    return allKept;
}

std::optional<std::u16string> OutputStaging::KeepResultList(const std::u16string& name) {
    if (!resultList_)
        return std::nullopt;
    for (unsigned n = 1; n <= kMaxNameNumber; ++n) {
        std::u16string path = FileSystem::Join(folder_, n == 1 ? name : NumberedName(name, n));
        switch (FileSystem::MoveNoReplace(*resultList_, path)) {
            case CreateOutcome::kDone:
                resultList_.reset();
                return path;
            case CreateOutcome::kExists:
                continue;
            case CreateOutcome::kFailed:
                break;
        }
        break;
    }
    RemoveTemporary(*resultList_);
    resultList_.reset();
    return std::nullopt;
}

void OutputStaging::Discard() noexcept {
    for (const Staged& staged : documents_)
        if (!staged.temporary.empty())
            RemoveTemporary(staged.temporary);
    documents_.clear();
    if (resultList_) {
        RemoveTemporary(*resultList_);
        resultList_.reset();
    }
}

std::u16string OutputStaging::NumberedName(const std::u16string& name, unsigned n) {
    const size_t dot = name.rfind(u'.');
    const size_t cut = dot == std::u16string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, cut) + u"(" + Utf8::ToUtf16(std::to_string(n)) + u")" + name.substr(cut);
}

}  // namespace tovrel
