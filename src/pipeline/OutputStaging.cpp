#include "pipeline/OutputStaging.h"

#include <algorithm>

#include <tovrel/platform/Utf8.h>
#include "platform/FileSystem.h"

namespace tovrel {

namespace {

constexpr size_t kFirstCapacity = 16;

}  // namespace

OutputStaging::OutputStaging(std::u16string folder) : folder_(std::move(folder)) {}

OutputStaging::~OutputStaging() {
    Discard();
}

FolderHandle* OutputStaging::Folder() {
    if (!handle_)
        handle_ = FileSystem::OpenFolder(folder_);
    return handle_.get();
}

bool OutputStaging::StillNamed() {
    return handle_ && FileSystem::NamesFolder(*handle_, folder_);
}

void OutputStaging::RemoveTemporary(const std::u16string& name) noexcept {
    // Whatever was staged was staged through the handle.
    if (handle_ && !FileSystem::DeleteFileIn(*handle_, name))
        FileSystem::DeleteFileIn(*handle_, name);
}

std::optional<std::u16string> OutputStaging::WriteTemporary(const std::string& bytes,
                                                            NewFileAccess access) {
    FolderHandle* const folder = Folder();
    if (folder == nullptr)
        return std::nullopt;
    std::optional<NamedFile> created = FileSystem::CreateTemporaryFileIn(*folder, access);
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
    staged.target = name;
    // Room first, so that a temporary file once made is always recorded.
    // Doubled when full: growing by one would move every staged name on
    // every document.
    if (documents_.size() == documents_.capacity())
        documents_.reserve(std::max<size_t>(kFirstCapacity, 2 * documents_.capacity()));
    // A file it replaces may be private: until the move hands on that
    // file's permissions, nobody else may open the new one.
    FolderHandle* const folder = Folder();
    const NewFileAccess access = folder != nullptr && FileSystem::IsRegularFileIn(*folder, name)
                                     ? NewFileAccess::kOwnerOnly
                                     : NewFileAccess::kPlain;
    std::optional<std::u16string> temporary = WriteTemporary(bytes, access);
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
    resultList_ = WriteTemporary(bytes, NewFileAccess::kPlain);
    return resultList_.has_value();
}

bool OutputStaging::KeepDocuments(std::vector<std::u16string>& written) {
    if (documents_.empty())
        return true;
    if (!StillNamed()) {
        Discard();
        return false;
    }
    written.reserve(written.size() + documents_.size() + 1);
    size_t kept = 0;
    bool allKept = true;
    for (; kept < documents_.size(); ++kept) {
        Staged& staged = documents_[kept];
        std::u16string path = FileSystem::Join(folder_, staged.target);
        if (!FileSystem::MoveReplacingIn(*handle_, staged.temporary, staged.target)) {
            allKept = false;
            break;
        }
        written.push_back(std::move(path));  // room reserved: cannot throw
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
    const bool named = StillNamed();
    for (unsigned n = 1; named && n <= kMaxNameNumber; ++n) {
        const std::u16string numbered = n == 1 ? name : NumberedName(name, n);
        std::u16string path = FileSystem::Join(folder_, numbered);
        switch (FileSystem::MoveNoReplaceIn(*handle_, *resultList_, numbered)) {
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
