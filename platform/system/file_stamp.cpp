/*
 * Reads a file's identity and state with a single stat() call, so that two stamps can be compared
 * to see whether the file changed.
 */
#include "platform/system/file_stamp.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/hostfs.h"

namespace platform {

bool GetFileStamp(std::u16string_view path, FileStamp& out) {
    // Cleared first, so a failing call also leaves a stamp with `exists` false and nothing from an
    // earlier use.
    out = FileStamp();
    const std::string host = DeviceToHost(path);
    if (host.empty()) {
        SetLastError(detail::NoHostPathError(path));
        return false;
    }
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        // LastError is left untouched here, because a missing file is an answer and not a failure.
        if (errno == ENOENT || errno == ENOTDIR)
            return true;  // gone: a stamp that says so
        detail::SetPathError(errno, host);
        return false;
    }
    out.exists = true;
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<std::int64_t>(st.st_size);
    out.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    out.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return true;
}

}  // namespace platform
