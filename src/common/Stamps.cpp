#include "common/Stamps.h"

#include <cstdio>

#include "common/DebugLog.h"
#include "common/LogMessages.h"
#include "platform/LocalTime.h"
#include "platform/Mutex.h"

namespace tovrel {

namespace {

// The last key and its counter of NewDocumentId, for the life of the
// process; runs on several threads share them.
struct IdState {
    Mutex mutex;
    std::u16string lastKey TOVREL_GUARDED_BY(mutex);
    int counter TOVREL_GUARDED_BY(mutex) = 0;
};

IdState& IdentifierState() {
    static IdState state;
    return state;
}

}  // namespace

std::string LocalTimeText(const char* datePicture, const char* timePicture, bool withMilliseconds) {
    const LocalDateTime now = LocalTime::Now();
    std::string text;
    if (datePicture != nullptr)
        text += LocalTime::FormatDate(datePicture, now);
    if (timePicture != nullptr)
        text += LocalTime::FormatTime(timePicture, now);
    if (withMilliseconds) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%03d", now.milliseconds);
        text += buffer;
    }
    return text;
}

std::u16string CreationDay(const std::u16string& stamp) {
    if (stamp.size() < 6) {
        TOVREL_LOG("CreationDay", logmsg::kUnexpected);
        throw RunFailure();
    }
    std::u16string day = stamp.substr(0, 4);
    day += u'-';
    day += stamp.substr(4, 2);
    day += u'-';
    day += stamp.substr(6, 2);
    return day;
}

std::u16string NewDocumentId(const std::u16string& prefix, const std::u16string& stamp) {
    if (stamp.size() < 2) {
        TOVREL_LOG("NewDocumentId", logmsg::kUnexpected);
        throw RunFailure();
    }
    const std::u16string key = prefix + stamp.substr(2, 14);
    IdState& state = IdentifierState();
    MutexLock lock(state.mutex);
    if (state.lastKey.empty() || state.lastKey != key) {
        state.lastKey = key;
        state.counter = 1;
    } else {
        ++state.counter;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", state.counter);
    std::u16string id = key;
    for (const char* p = buffer; *p != '\0'; ++p)
        id.push_back(static_cast<char16_t>(*p));
    return id;
}

}  // namespace tovrel
