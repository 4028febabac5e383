#include "ErrorHints.h"

namespace tovrel::cli {

void ErrorHints::Add(const ToolOptions& /*options*/, RunReport& /*report*/) {}

}  // namespace tovrel::cli
