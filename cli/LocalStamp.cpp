/*
 * Formats the current local time through a fixed buffer; strftime returns 0 when the result does
 * not fit, giving an empty string.
 */
#include "LocalStamp.h"

#include <ctime>

namespace tovrel::cli::LocalStamp {

std::string Now(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace tovrel::cli::LocalStamp
