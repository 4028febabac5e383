// "contain": a value must be one entry of a space-separated list; compared
// byte for byte on the code page 932 texts.
#pragma once

#include <string>
#include <unordered_set>

#include "validation/CheckItem.h"

namespace tovrel {

// Used as every check item is: by one run at a time.
class ContainCheck : public CheckItem {
public:
    ContainCheck(int32_t column, MessageNo messageNo, const std::u16string& value);

    [[nodiscard]] MessageNo TestCell(const std::string* cell) override;
    [[nodiscard]] MessageNo TestValue(const std::u16string* value) override;
    // The space-separated list as the definition gives it (code page 932).
    const std::string& List() const { return list_; }

private:
    std::string list_;
    // The entries of list_, cut once (the list never changes) and hashed:
    // a list of many thousand entries is looked up for every cell.
    std::unordered_set<std::string> tokens_;
};

}  // namespace tovrel
