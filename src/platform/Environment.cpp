/*
 * Looks up a variable and copies its value; an empty name finds nothing.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace tovrel {

std::optional<std::string> Environment::Get(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    // A variable set to nothing gives "", not nullopt.
    return std::string(value);
}

}  // namespace tovrel
