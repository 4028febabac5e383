/*
 * Accepts a path when its extension equals one of the tokens that the constructor cuts from the
 * definition's list. The comparison is exact, so case matters and the dot is part of the
 * extension.
 */
#include "validation/ExtensionCheck.h"

#include <algorithm>
#include <new>

#include "common/DebugLog.h"
#include "common/ErrorTable.h"
#include "common/LogMessages.h"
#include "common/Unexpected.h"
#include "validation/ListTokens.h"

namespace tovrel {

namespace {
constexpr const char* kMethod = "ExtensionCheck::TestValue";
}

// tokens_ is built from list_, so list_ must stay declared first in the class.
ExtensionCheck::ExtensionCheck(int32_t column, MessageNo messageNo, const std::u16string& value)
    : CheckItem(column, messageNo), list_(value), tokens_(ListTokens(list_)) {}

std::u16string ExtensionCheck::ExtensionOf(const std::u16string& path) {
    // Both separators count, whatever the platform, as in the C runtime's
    // path splitting.
    const size_t slash = path.find_last_of(u"\\/");
    const size_t componentStart = slash == std::u16string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of(u'.');
    // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the
    // component starts at 4, so there is no extension.
    if (dot == std::u16string::npos || dot < componentStart)
        return {};
    if (path.size() - dot > kMaxExtensionUnits)
        return {};
    return path.substr(dot);
}

MessageNo ExtensionCheck::TestValue(const std::u16string* value) {
    try {
        if (list_.empty()) {
            TOVREL_LOG(kMethod, logmsg::kUnexpected);
            return HCD6000E;
        }
        if (value == nullptr)
            return HCD6012E;
        // A path without an extension gives an empty text, which passes only if tokens_ holds an
        // empty entry.
        const std::u16string extension = ExtensionOf(*value);
        if (std::find(tokens_.begin(), tokens_.end(), extension) != tokens_.end())
            return kNoError;
        return HCD6012E;
    } catch (const std::bad_alloc&) {
        // The copy of the path is a buffer: logged as a failed allocation.
        TOVREL_LOG(kMethod, logmsg::kAllocFailed);
        return HCD6000E;
    } catch (...) {
        return LoggedUnexpected(kMethod, HCD6000E);
    }
}

}  // namespace tovrel
