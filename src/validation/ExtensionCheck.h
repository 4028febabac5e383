// "extension": a file path must end with one of the listed extensions.
#pragma once

#include <string>
#include <vector>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class ExtensionCheck : public CheckItem {
public:
    // Longest extension, dot included, that the path splitting keeps; a
    // longer one reads as no extension.
    static constexpr size_t kMaxExtensionUnits = 255;

    ExtensionCheck(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestValue(const std::u16string* value) override;

    // The last path component's part from its last dot on; empty when it
    // has no dot or the part is too long.
    static std::u16string ExtensionOf(const std::u16string& path);

private:
    std::u16string list_;
    std::vector<std::u16string> tokens_;
};

}  // namespace tovrel
