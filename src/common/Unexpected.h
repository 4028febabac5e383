// The unexpected error: recording it (HCD6000E replaces every recorded error)
// with the debug-log line that goes with it, and the one catch-all that
// turns an exception into an operation's failure value.
#pragma once

#include <new>

#include "common/DebugLog.h"
#include "common/ErrorCollector.h"
#include "common/LogMessages.h"

// Records the unexpected error in the run's collector `errors` and writes
// the debug-log line of `method`.
#define TOVREL_UNEXPECTED(errors, method)                  \
    do {                                                   \
        (errors).SetUnexpectedError();                     \
        TOVREL_LOG(method, ::tovrel::logmsg::kUnexpected); \
    } while (0)

#define TOVREL_UNEXPECTED_MSG(errors, method, message) \
    do {                                               \
        (errors).SetUnexpectedError();                 \
        TOVREL_LOG(method, message);                   \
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

// The debug-log text of the exception being handled: "new failed" for
// std::bad_alloc, the unexpected-error text for anything else. Call it only
// while an exception is being handled.
inline const char* CaughtMessage() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return logmsg::kNewFailed;
    } catch (...) {
        return logmsg::kUnexpected;
    }
}

// The body of `catch (...)` for an operation whose failure is `failure`:
//
//     } catch (...) {
//         return CaughtUnexpected(errors_, kMethod, false);
//     }
//
// Records HCD6000E in the run's collector `errors` (it then holds exactly
// that), writes the debug-log line under `method`, naming the caller's file
// and line, and returns `failure`. Call it only while an exception is being
// handled.
template <class Failure>
Failure CaughtUnexpected(ErrorCollector& errors, const char* method, Failure failure,
                         SourcePlace where = SourcePlace::current()) {
    const char* const message = CaughtMessage();
    errors.SetUnexpectedError();
    DebugLog::Write(where.file_name(), where.line(), method, message);
    return failure;
}

// The same without recording anything: a check's own test returns HCD6000E,
// which the check that called it records at the cell it tests.
template <class Failure>
Failure LoggedUnexpected(const char* method, Failure failure,
                         SourcePlace where = SourcePlace::current()) {
    DebugLog::Write(where.file_name(), where.line(), method, CaughtMessage());
    return failure;
}

}  // namespace tovrel
