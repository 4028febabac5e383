// The exception of a step that cannot go on and has already written its
// debug-log line. It is not caught where it is thrown: the catch-all of the
// operation in progress (CaughtUnexpected) records the unexpected error and
// ends the operation, and the interface call fails with HCD6000E.
#pragma once

#include <exception>

namespace tovrel {

// Thrown on any thread that runs a step; it carries nothing, since the
// reason is in the log already.
struct RunFailure : std::exception {
    const char* what() const noexcept override { return "step failed; see the debug log"; }
};

}  // namespace tovrel
