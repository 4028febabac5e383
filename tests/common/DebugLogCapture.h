#pragma once

#include "TestSupport.h"

namespace tovrel::test {
using DebugLogCapture = LogCapture;
}  // namespace tovrel::test
