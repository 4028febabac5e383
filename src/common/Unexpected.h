// Records the unexpected error (HCD6000E replaces every recorded error) and
// writes the debug-log line that goes with it.
#pragma once

#include "common/LogMessages.h"
#include "common/QoCDebugDump.h"
#include "common/QoCValidResult.h"

#define TOVREL_UNEXPECTED(method)                                     \
    do {                                                              \
        ::tovrel::QoCValidResult::GetInstance().SetUnexpectedError(); \
        TOVREL_LOG(method, ::tovrel::logmsg::kUnexpected);            \
    } while (0)

#define TOVREL_UNEXPECTED_MSG(method, message)                        \
    do {                                                              \
        ::tovrel::QoCValidResult::GetInstance().SetUnexpectedError(); \
        TOVREL_LOG(method, message);                                  \
    } while (0)
