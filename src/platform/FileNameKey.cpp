/*
 * Returns the name unchanged as its key, so case counts.
 */
#include "platform/FileNameKey.h"

namespace tovrel {

std::u16string FileNameKey::Of(std::u16string_view name) {
    return std::u16string(name);
}

}  // namespace tovrel
