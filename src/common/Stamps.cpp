#include "common/Stamps.h"

#include <cstdio>
#include <map>

#include "common/DebugLog.h"
#include "common/LogMessages.h"
#include "platform/LocalTime.h"
#include "platform/Mutex.h"

namespace tovrel {

namespace {

// The last key and its counter of NewDocumentId for each prefix, for the
// life of the process; runs on several threads share them. One key per
// prefix (not one for the process) so that runs of different forms side by
// side do not reset each other's counters.
struct PrefixState {
    std::u16string lastKey;
    int counter = 0;
};

struct IdState {
    Mutex mutex;
    std::map<std::u16string, PrefixState> byPrefix TOVREL_GUARDED_BY(mutex);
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
    PrefixState& own = state.byPrefix[prefix];
    // A key that sorts before the last one (a stamp taken before another
    // run's, handed in after it; a clock set back) keeps counting on the
    // last key: the time texts are fixed-width digits, so per prefix the
    // identifiers only grow and never repeat.
    if (own.lastKey < key || own.counter == 0) {
        own.lastKey = key;
        own.counter = 1;
    } else {
        ++own.counter;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", own.counter);
    std::u16string id = own.lastKey;
    for (const char* p = buffer; *p != '\0'; ++p)
        id.push_back(static_cast<char16_t>(*p));
    return id;
}

}  // namespace tovrel
