// Switches the debug log on into a fresh folder for the lifetime of the
// object, so that a test can look for the records a check writes.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "common/QoCDebugDump.h"

namespace tovrel::test {

class LogCapture {
  public:
    LogCapture() {
        const char* tmp = std::getenv("TMPDIR");
        const std::optional<std::string> savedTmp =
            tmp ? std::optional<std::string>(tmp) : std::nullopt;
        const bool wasOn = std::getenv("TOVREL_OUTPUT") != nullptr;
        ::setenv("TMPDIR", dir_.path().c_str(), 1);
        ::setenv("TOVREL_OUTPUT", "1", 1);
        QoCDebugDump::Init();
        path_ = QoCDebugDump::LogPath();
        if (savedTmp)
            ::setenv("TMPDIR", savedTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        if (!wasOn)
            ::unsetenv("TOVREL_OUTPUT");
    }

    // True when a record names the operation and carries the message (UTF-8).
    bool Has(const std::string& method, const std::string& message) const {
        return ReadFileBytes(path_).find(method + "--\n" + ToSjis(message) + "\n") !=
               std::string::npos;
    }

  private:
    TempDir dir_;
    std::string path_;
};

}  // namespace tovrel::test
