/*
 * Appends a block to an existing file as all or nothing: it notes the size, writes, flushes to the
 * disk and cuts back to the noted size if the write or flush fails; a one-step rename stands
 * beside it.
 */
#include "platform/system/appending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/errors.h"
#include "platform/system/host_files.h"
#include "platform/system/hostfs.h"
#include "platform/system/unique_fd.h"

namespace platform {

bool AppendToHostFile(const std::string& host, const void* data, std::size_t size,
                      std::uint64_t* sizeAfter) {
    UniqueFd fd(detail::RetryOpen(host.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0));
    if (!fd) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    struct stat st;
    // The checks run on the open descriptor, not on the path, so they cover the very file the
    // write goes to.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || !IsTrustedFd(fd.Get())) {
        SetLastError(ErrAccessDenied);
        return false;
    }
    // Both the cut-back point and the base of the reported size: 4096 before plus a block of 512
    // gives 4608.
    const off_t before = st.st_size;
    bool written = WriteAll(fd.Get(), data, size);
    if (written && ::fdatasync(fd.Get()) != 0) {
        SetLastErrorFromErrno(errno);
        written = false;
    }
    if (!written) {
        const std::uint32_t error = LastError();
        // Whatever part went in is taken back: the file ends on a whole block.
        while (::ftruncate(fd.Get(), before) != 0 && errno == EINTR) {
        }
        SetLastError(error);
        return false;
    }
    if (sizeAfter != nullptr)
        *sizeAfter = static_cast<std::uint64_t>(before) + size;
    return true;
}

bool RenameHostFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

}  // namespace platform
