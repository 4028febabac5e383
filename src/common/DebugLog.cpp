#include "common/DebugLog.h"

#include <atomic>
#include <cstdio>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "platform/AppendOnlyFile.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/Mutex.h"

namespace tovrel {

namespace {

constexpr const char* kSwitchVariable = "TOVREL_OUTPUT";
constexpr const char* kFileNamePicture = "'_QLV_TOVREL_'yyyyMMdd'.log'";

// Process-wide log state.
struct LogState {
    // Serialises the writers, so that records of different threads never
    // interleave, and guards path.
    Mutex mutex;
    std::atomic<bool> enabled{false};  // read without the lock
    std::string path TOVREL_GUARDED_BY(mutex);
};

LogState& State() {
    static LogState state;
    return state;
}

void AppendRecordText(std::string& record, const char* text) {
    const std::string_view utf8(text);
    bool ascii = true;
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        record.append(utf8);
    else
        record += CodePage932::ToAnsi(Utf8::ToUtf16(utf8));
}

std::string BuildRecord(const char* file, int line, const char* method,
                        const std::string* message) {
    const LocalDateTime now = LocalTime::Now();
    std::string record = "--";
    record += LocalTime::FormatDate("yyyy'-'MM'-'dd", now);
    record += LocalTime::FormatTime("HH':'mm':'ss", now);
    record += ' ';
    AppendRecordText(record, method);
    record += "--\n";
    if (message != nullptr) {
        record += *message;
        record += '\n';
    }
    record += "[File:";
    AppendRecordText(record, file);
    record += " Line:";
    record += std::to_string(line);
    record += "]\n\n";
    return record;
}

// Appends the record with one write. The log lives in a folder that other
// users share: it is created for its owner only and a symbolic link in its
// place is never followed.
void AppendToLog(const std::string& path, const std::string& record) {
    AppendOnlyFile::Append(path, record);
}

void WriteRecord(const char* file, int line, const char* method, const std::string* ansiMessage) {
    if (file == nullptr || method == nullptr)
        return;
    LogState& state = State();
    if (!state.enabled.load())
        return;
    try {
        const std::string record = BuildRecord(file, line, method, ansiMessage);
        MutexLock lock(state.mutex);
        if (!state.path.empty())
            AppendToLog(state.path, record);
    } catch (...) {
        // Writing the log never fails a run.
    }
}

// Checks run before the message is converted: most calls find the log off,
// some of them once per CSV cell.
bool IsWanted(const char* file, const char* method) {
    return file != nullptr && method != nullptr && State().enabled.load();
}

// Sets the log up when the module is loaded.
[[maybe_unused]] const bool kInitialisedAtLoad = [] {
    DebugLog::Init();
    return true;
}();

}  // namespace

void DebugLog::Init() {
    try {
        if (!Environment::Get(kSwitchVariable))
            return;
        std::string path = FileSystem::TempFolderPath() +
                           LocalTime::FormatDate(kFileNamePicture, LocalTime::Now());
        LogState& state = State();
        MutexLock lock(state.mutex);
        state.path = std::move(path);
        state.enabled.store(true);
    } catch (...) {
        // The log stays as it was.
    }
}

void DebugLog::Write(const char* file, int line, const char* method, const char* message) {
    if (!IsWanted(file, method))
        return;
    if (message == nullptr) {
        WriteRecord(file, line, method, nullptr);
        return;
    }
    std::string ansi;
    try {
        AppendRecordText(ansi, message);
    } catch (...) {
        return;
    }
    WriteRecord(file, line, method, &ansi);
}

void DebugLog::Write(const char* file, int line, const char* method,
                     const std::u16string& message) {
    if (!IsWanted(file, method))
        return;
    std::string ansi;
    try {
        ansi = CodePage932::ToAnsi(message);
    } catch (...) {
        return;
    }
    WriteRecord(file, line, method, &ansi);
}

std::string DebugLog::LogPath() {
    LogState& state = State();
    MutexLock lock(state.mutex);
    return state.enabled.load() ? state.path : std::string();
}

}  // namespace tovrel
