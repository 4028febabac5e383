// The process environment.
#pragma once

#include <optional>
#include <string>

namespace tovrel {

class Environment {
public:
    static std::optional<std::string> Get(const std::string& name);
};

}  // namespace tovrel
