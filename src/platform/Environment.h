// The process environment.
#pragma once

#include <optional>
#include <string>

namespace tovrel {

namespace Environment {

std::optional<std::string> Get(const std::string& name);

}  // namespace Environment

}  // namespace tovrel
