// The life cycle of the XML library as one wrapper sees it: every
// initialisation of a wrapper counts one use of the library, and the
// wrapper ends all of its uses when it is terminated or destroyed.
#pragma once

#include "xml/XercesSecurity.h"

namespace tovrel {

// Owned by one wrapper and used by one thread at a time; the library
// itself is started and ended under a process-wide lock.
class XmlParser {
public:
    XmlParser() = default;
    ~XmlParser() { EndUses(); }
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Initialises the library (the first use in the process starts it) and
    // counts one use. Throws what XercesSecurity::InitializeLibrary throws;
    // a use that throws is not counted.
    void AddUse() {
        XercesSecurity::InitializeLibrary();
        ++uses_;
    }
    // AddUse for a holder that keeps the library started across the uses of
    // several parsers: false instead of a throw (the parsers' own uses then
    // meet the failure and report it).
    bool TryAddUse() noexcept {
        try {
            AddUse();
            return true;
        } catch (...) {
            return false;
        }
    }
    // Ends every counted use; the wrapper's parsers must be gone by then.
    // Never throws: a use the library complains about still counts as ended.
    void EndUses() {
        for (; uses_ > 0; --uses_) {
            try {
                XercesSecurity::TerminateLibrary();
            } catch (...) {
                // Keep the count paired even when the library complains.
            }
        }
    }

private:
    int uses_ = 0;
};

}  // namespace tovrel
