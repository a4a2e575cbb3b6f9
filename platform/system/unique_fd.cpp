#include "platform/system/unique_fd.h"

#include <unistd.h>

#include <cerrno>

#include "platform/system/errors.h"

namespace platform {

void UniqueFd::Reset(int fd) {
    const int old = std::exchange(fd_, fd);
    if (old >= 0 && old != fd)
        ::close(old);
}

bool UniqueFd::Close() {
    const int fd = Release();
    if (fd < 0)
        return true;
    // EINTR: the descriptor is gone all the same on Linux; never close twice.
    if (::close(fd) != 0 && errno != EINTR) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

}  // namespace platform
