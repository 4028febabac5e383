// Proves a run's documents well formed, on several threads when there are
// many: every reader checks a share of the documents, nothing is recorded
// while they run, and the first document (in the given order) that fails is
// parsed once more on the calling thread to record and log the failure.
// The failure is recorded in the run's collector, on the calling thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/ErrorCollector.h"

namespace tovrel {

namespace WellFormedCheck {

enum class Outcome { kAllWellFormed, kFailed, kCancelled };

// Texts (UTF-8) must outlive the call; cancelled() is polled between
// documents.
Outcome Run(const std::vector<const std::string*>& texts, const std::function<bool()>& cancelled,
            ErrorCollector& errors);

}  // namespace WellFormedCheck

}  // namespace tovrel
