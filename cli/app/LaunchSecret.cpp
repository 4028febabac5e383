/*
 * Draws random bytes from the system and spells them as hexadecimal digits, giving no secret at
 * all if the source fails.
 */
#include "LaunchSecret.h"

#include <array>
#include <cerrno>
#include <random>

#ifndef _WIN32
#include <sys/random.h>
#endif

namespace tovrel::cli {

namespace {

bool FillRandom(std::array<unsigned char, LaunchSecret::kBytes>& bytes) {
#ifdef _WIN32
    // mingw's random_device reads rand_s, the system's cryptographic source.
    try {
        std::random_device device;
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(device());
        return true;
    } catch (...) {
        return false;
    }
#else
    size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from the bytes already filled.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        filled += static_cast<size_t>(got);
    }
    return true;
#endif
}

}  // namespace

std::optional<std::string> LaunchSecret::Make() {
    std::array<unsigned char, kBytes> bytes{};
    if (!FillRandom(bytes))
        return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string secret;
    for (const unsigned char byte : bytes) {
        // High half first, two digits per byte: 0x3C gives "3c", and 32 bytes give 64 digits.
        secret += kDigits[byte >> 4];
        secret += kDigits[byte & 0x0F];
    }
    return secret;
}

}  // namespace tovrel::cli
