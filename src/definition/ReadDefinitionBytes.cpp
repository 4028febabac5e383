#include "definition/ReadDefinitionBytes.h"

#include <cstring>
#include <new>

#include "common/DebugLog.h"
#include "common/LogMessages.h"
#include "platform/ReadableFile.h"

namespace tovrel {

std::string ReadDefinitionBytes(const std::u16string& path) {
    std::optional<ReadableFile> file = ReadableFile::Open(path);
    if (!file) {
        TOVREL_LOG("ReadDefinitionBytes", logmsg::kPropertyOpen);
        throw RunFailure();
    }
    const std::optional<uint64_t> size = file->Size();
    if (!size) {
        TOVREL_LOG("ReadDefinitionBytes", logmsg::kPropertySize);
        throw RunFailure();
    }
    if (*size > kMaxDefinitionBytes) {
        const std::string bound = std::to_string(kMaxDefinitionBytes);
        DebugLog::Write(__FILE__, __LINE__, "ReadDefinitionBytes",
                        u"定義体のファイルサイズが上限(" +
                            std::u16string(bound.begin(), bound.end()) +
                            u"バイト)を超えています。");
        throw RunFailure();
    }
    std::string bytes;
    try {
        if (*size >= bytes.max_size())
            throw std::bad_alloc();
        bytes.resize(static_cast<size_t>(*size));
    } catch (const std::bad_alloc&) {
        // A buffer, not an object: logged as a failed allocation, and the
        // caller decides what the empty text means.
        TOVREL_LOG("ReadDefinitionBytes", logmsg::kAllocFailed);
        return std::string();
    }
    // A file that changes size while it is read counts as unreadable.
    if (!file->ReadExactly(bytes.data(), bytes.size())) {
        TOVREL_LOG("ReadDefinitionBytes", logmsg::kPropertyRead);
        throw RunFailure();
    }
    // The text ends at the first zero byte.
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

}  // namespace tovrel
