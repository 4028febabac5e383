// Switches the debug log on into a scratch folder for one test.
#pragma once

#include <cstdlib>
#include <string>

#include "../platform/ScratchDir.h"
#include "common/QoCDebugDump.h"
#include "platform/FileSystem.h"

namespace tovrel::test {

class DebugLogCapture {
  public:
    DebugLogCapture() {
        const char* saved = std::getenv("TMPDIR");
        hadTmp_ = saved != nullptr;
        if (hadTmp_)
            savedTmp_ = saved;
        ::setenv("TMPDIR", dir_.path().c_str(), 1);
        ::setenv("TOVREL_OUTPUT", "1", 1);
        QoCDebugDump::Init();
        if (hadTmp_)
            ::setenv("TMPDIR", savedTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    ~DebugLogCapture() { ::unsetenv("TOVREL_OUTPUT"); }

    const ScratchDir& dir() const { return dir_; }
    std::string path() const { return QoCDebugDump::LogPath(); }
    std::string Content() const {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    ScratchDir dir_;
    bool hadTmp_ = false;
    std::string savedTmp_;
};

}  // namespace tovrel::test
