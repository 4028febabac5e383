// Diagnostic log for support, switched on by the environment variable
// TOVREL_OUTPUT. Writing it never fails a run.
#pragma once

#include <string>

namespace tovrel {

namespace DebugLog {

// Reads TOVREL_OUTPUT and, when it is defined, sets the log path for
// today's date. Runs at start-up and whenever a thread starts or ends.
void Init();
// One whole record; the message is UTF-8 (written in code page 932) or
// null for a record without message line.
void Write(const char* file, int line, const char* method, const char* message);
void Write(const char* file, int line, const char* method, const std::u16string& message);

// For tests: the current log path (empty when the log is off).
std::string LogPath();

}  // namespace DebugLog

}  // namespace tovrel

#define TOVREL_LOG(method, message) ::tovrel::DebugLog::Write(__FILE__, __LINE__, method, message)
