// The unexpected error: recording it (HCD6000E replaces every recorded error)
// with the debug-log line that goes with it, and the one catch-all that
// turns an exception into an operation's failure value.
#pragma once

#include <new>

#include "common/DebugLog.h"
#include "common/ErrorCollector.h"
#include "common/LogMessages.h"

#define TOVREL_UNEXPECTED(method)                                     \
    do {                                                              \
        ::tovrel::ErrorCollector::GetInstance().SetUnexpectedError(); \
        TOVREL_LOG(method, ::tovrel::logmsg::kUnexpected);            \
    } while (0)

#define TOVREL_UNEXPECTED_MSG(method, message)                        \
    do {                                                              \
        ::tovrel::ErrorCollector::GetInstance().SetUnexpectedError(); \
        TOVREL_LOG(method, message);                                  \
    } while (0)

namespace tovrel {

// The caller's file and line, as std::source_location gives them; built on
// the compilers' builtins because clang 14 (the fuzz build) has no
// std::source_location over libstdc++ 12.
// A value: any thread may copy it.
struct SourcePlace {
    static constexpr SourcePlace current(const char* file = __builtin_FILE(),
                                         int line = __builtin_LINE()) {
        return SourcePlace{file, line};
    }
    const char* file_name() const { return file; }
    int line() const { return lineNumber; }

    const char* file;
    int lineNumber;
};

// What a catch-all does besides writing its debug-log line.
enum class CatchAll {
    // The collector afterwards holds exactly HCD6000E (almost every operation).
    kRecord,
    // Nothing is recorded: a check's own test returns HCD6000E, which the
    // check that called it records at the cell it tests.
    kLogOnly,
};

// The body of `catch (...)` for an operation whose failure is `failure`:
//
//     } catch (...) {
//         return CaughtUnexpected(kMethod, false);
//     }
//
// Writes the debug-log line under `method` ("new failed" for std::bad_alloc,
// the unexpected-error text for anything else), records HCD6000E unless
// `mode` is kLogOnly, and returns `failure`. The log line names the caller's
// file and line. Call it only while an exception is being handled.
template <class Failure>
Failure CaughtUnexpected(const char* method, Failure failure, CatchAll mode = CatchAll::kRecord,
                         SourcePlace where = SourcePlace::current()) {
    const char* message = logmsg::kUnexpected;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        message = logmsg::kNewFailed;
    } catch (...) {
    }
    if (mode == CatchAll::kRecord)
        ErrorCollector::GetInstance().SetUnexpectedError();
    DebugLog::Write(where.file_name(), where.line(), method, message);
    return failure;
}

}  // namespace tovrel
