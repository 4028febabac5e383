#include "AppStart.h"

namespace tovrel::cli {

std::optional<int> AppStart::Open(const std::vector<std::string>& /*files*/) {
    return std::nullopt;  // no app in this build
}

}  // namespace tovrel::cli
