/*
 * Derives a run's status and error counts from the report's fields on each call, storing nothing.
 */
#include "RunReport.h"

#include <algorithm>

namespace tovrel::cli {

RunStatus RunReport::Status() const {
    if (!started)
        return RunStatus::kSetupError;
    // Tested before the errors, so a cancelled run stays cancelled even if an argument error is
    // listed.
    if (cancelled)
        return RunStatus::kCancelled;
    const bool argumentError = std::any_of(errors.begin(), errors.end(), [](const ErrorEntry& e) {
        return e.Scope() == ErrorScope::kArgument;
    });
    if (argumentError)
        return RunStatus::kSetupError;
    return FAILED(hresult) ? RunStatus::kErrors : RunStatus::kOk;
}

unsigned long RunReport::ListedErrors() const {
    // A cut list of 5 entries gives 4; truncated thus requires at least one entry.
    return static_cast<unsigned long>(errors.size()) - (truncated ? 1 : 0);
}

std::optional<unsigned long> RunReport::FoundErrors() const {
    if (errorsFound)
        return errorsFound;
    if (truncated)
        return std::nullopt;
    return ListedErrors();
}

bool RunReport::HoldsNoRecords() const {
    if (!started || cancelled || !csv || csv->Count() != 0)
        return false;
    // True for an empty list as well.
    return std::all_of(errors.begin(), errors.end(),
                       [](const ErrorEntry& e) { return e.Scope() == ErrorScope::kFile; });
}

}  // namespace tovrel::cli
