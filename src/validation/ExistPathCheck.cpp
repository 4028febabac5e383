#include "validation/ExistPathCheck.h"

#include <cstdio>
#include <optional>

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "platform/FileSystem.h"

namespace tovrel {

namespace {

constexpr const char* kMethod = "ExistPathCheck::TestValue";

std::u16string FallbackName(int i) {
    char text[8];
    const char* prefix = i < 16 ? "__" : (i < 256 ? "_" : "");
    std::snprintf(text, sizeof text, "%s%x", prefix, static_cast<unsigned>(i));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Deletes the named file when it goes out of scope; an empty name deletes
// nothing.
struct TemporaryFile {
    std::u16string name;
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // A removal that failed (for lack of memory, say) is tried once more:
    // the probe must not stay in the caller's folder.
    ~TemporaryFile() {
        if (!name.empty() && !FileSystem::DeleteFile(name))
            FileSystem::DeleteFile(name);
    }
};

}  // namespace

ExistPathCheck::ExistPathCheck(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), mode_(value) {}

MessageNo ExistPathCheck::TestValue(const std::u16string* value) {
    try {
        if (value == nullptr || value->empty())
            return kNoError;
        if (mode_ == u"file")
            return ValidateFile(*value);
        if (mode_ == u"dir")
            return ValidateDir(*value);
        if (mode_ == u"dir2")
            return ValidateWritable(*value);
        TOVREL_LOG(kMethod, logmsg::kUnexpected);
        return HCD6000E;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

// Folders, files nobody may read and empty files all fail.
MessageNo ExistPathCheck::ValidateFile(const std::u16string& path) const {
    const MessageNo failure = messageNo_ != kNoError ? messageNo_ : HCD6013E;
    if (!FileSystem::PathExists(path))
        return failure;
    const std::optional<uint64_t> size = FileSystem::ReadableFileSize(path);
    if (!size || *size == 0)
        return failure;
    return kNoError;
}

// Any existing path passes, a file of that name included.
MessageNo ExistPathCheck::ValidateDir(const std::u16string& path) const {
    if (FileSystem::PathExists(path))
        return kNoError;
    return messageNo_ != kNoError ? messageNo_ : HCD6016E;
}

// Proves write permission by creating a file, which is removed again on
// every path.
MessageNo ExistPathCheck::ValidateWritable(const std::u16string& folder) const {
    TemporaryFile probe;
    if (std::optional<std::u16string> name = FileSystem::CreateUniqueFile(folder, u"")) {
        probe.name = std::move(*name);
        return kNoError;
    }
    if (CreateProbeFile(folder, probe.name))
        return kNoError;
    return messageNo_ != kNoError ? messageNo_ : HCD6018E;
}

bool ExistPathCheck::CreateProbeFile(const std::u16string& folder, std::u16string& buffer) {
    try {
        for (int i = 0; i < kFallbackNames; ++i) {
            std::u16string name = folder;
            name.push_back(FileSystem::kSeparator);
            name += FallbackName(i);
            if (FileSystem::PathExists(name))
                continue;
            // Exclusive creation: a file that appeared since the existence
            // test is never overwritten.
            if (!FileSystem::CreateNewFile(name))
                continue;
            buffer = std::move(name);
            return true;
        }
        return false;
    } catch (...) {
        return LoggedUnexpected("ExistPathCheck::CreateProbeFile", false);
    }
}

}  // namespace tovrel
