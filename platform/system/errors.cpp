/*
 * Keeps one error number per thread and translates errno values into the device's numbers. The
 * translation is a plain switch that leaves the stored number alone; SetLastErrorFromErrno runs it
 * and stores the result. A caller that must adjust the number first can therefore call the mapping
 * by itself and store the outcome with SetLastError.
 */
#include "platform/system/errors.h"

#include <cerrno>

namespace platform {

namespace {
thread_local std::uint32_t t_lastError = ErrNone;
}  // namespace

std::uint32_t LastError() {
    return t_lastError;
}

void SetLastError(std::uint32_t code) {
    t_lastError = code;
}

std::uint32_t DeviceErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return ErrNone;
        case ENOENT:
            return ErrFileNotFound;
        case ENOTDIR:
            return ErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ErrAccessDenied;
        case EMFILE:
        case ENFILE:
            return ErrTooManyOpenFiles;
        case EBADF:
            return ErrInvalidHandle;
        case ENOMEM:
            return ErrNotEnoughMemory;
        case EIO:
            return ErrWriteFault;
        // flock() with LOCK_NB gives EWOULDBLOCK when another open holds a conflicting lock, so a
        // refused lock reads as a sharing violation, 32.
        case EWOULDBLOCK:
        case ETXTBSY:
        case EBUSY:
            return ErrSharingViolation;
        case EEXIST:
            return ErrFileExists;
        case EINVAL:
            return ErrInvalidParameter;
        case ENOSPC:
        case EDQUOT:
            return ErrDiskFull;
        case EFBIG:
            return ErrFileTooLarge;
        case ENAMETOOLONG:
            return ErrFilenameTooLong;
        case ENOTEMPTY:
            return ErrDirNotEmpty;
        case EXDEV:
            return ErrNotSameDevice;
        case ELOOP:
            return ErrCantResolveFilename;
        default:
            return ErrGenFailure;
    }
}

void SetLastErrorFromErrno(int err) {
    t_lastError = DeviceErrorFromErrno(err);
}

}  // namespace platform
