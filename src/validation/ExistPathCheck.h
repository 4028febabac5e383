// "existPath": a readable, non-empty file ("file"), an existing path
// ("dir") or a folder in which a file can be created ("dir2").
#pragma once

#include <string>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class ExistPathCheck : public CheckItem {
public:
    static constexpr int kFallbackNames = 1000;

    ExistPathCheck(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestValue(const std::u16string* value) override;

    // The fallback when the platform cannot name a unique file: tries the
    // three-character names __0 .. __f, _10 .. _ff, 100 .. 3e7 in the
    // folder and creates the first one that is free. On success the full
    // name is in buffer.
    static bool CreateProbeFile(const std::u16string& folder, std::u16string& buffer);

private:
    [[nodiscard]] MessageNo ValidateFile(const std::u16string& path) const;
    [[nodiscard]] MessageNo ValidateDir(const std::u16string& path) const;
    [[nodiscard]] MessageNo ValidateWritable(const std::u16string& folder) const;

    std::u16string mode_;
};

}  // namespace tovrel
