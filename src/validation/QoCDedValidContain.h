// "contain": a value must be one entry of a space-separated list; compared
// byte for byte on the code page 932 texts.
#pragma once

#include <string>
#include <vector>

#include "validation/QoCDedValidItem.h"

namespace tovrel {

class QoCDedValidContain : public QoCDedValidItem {
public:
    QoCDedValidContain(int32_t column, int32_t messageNo, const std::u16string& value);
    ~QoCDedValidContain() override;

    int32_t _validate(const std::string* cell) override;
    int32_t _validate(const std::u16string* value) override;

private:
    std::string list_;
    // The entries of list_, cut once: the list never changes.
    std::vector<std::string> tokens_;
};

}  // namespace tovrel
