// The process environment.
#pragma once

#include <optional>
#include <string>

namespace tovrel {

// Any thread may read the environment; nothing here changes it.
namespace Environment {

std::optional<std::string> Get(const std::string& name);

}  // namespace Environment

}  // namespace tovrel
