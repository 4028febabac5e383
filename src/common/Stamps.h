// The local time texts that a run stamps its documents and result list with,
// and the documents' identifiers. Any thread may call these: the
// identifier counter has a lock of its own.
#pragma once

#include <string>

#include "common/RunFailure.h"

namespace tovrel {

// Current local date and/or time with Windows pictures; null skips a
// part; withMilliseconds appends "%03d" milliseconds.
std::string LocalTimeText(const char* datePicture, const char* timePicture, bool withMilliseconds);

// "yyyyMMdd..." -> "yyyy-MM-dd"; throws RunFailure (after logging) for
// texts shorter than six characters.
std::u16string CreationDay(const std::u16string& stamp);
// prefix + stamp[2, 16) + counter "%03d", unique within the process also
// for runs side by side: per prefix the key never goes back (a stamp that
// sorts before the last key counts on the last key);
// throws RunFailure (after logging) for stamps shorter than two characters.
std::u16string NewDocumentId(const std::u16string& prefix, const std::u16string& stamp);

}  // namespace tovrel
