/*
 * Opens the file, issues one write and closes it; a short write or a failed close also answers
 * false.
 */
#include "platform/AppendOnlyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tovrel {

bool AppendOnlyFile::Append(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return false;
    ssize_t n;
    // Repeated only when a signal interrupted it before any byte was written.
    do {
        n = ::write(fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    const bool closed = ::close(fd) == 0;
    return n == static_cast<ssize_t>(bytes.size()) && closed;
}

}  // namespace tovrel
