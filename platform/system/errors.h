#pragma once
// The last error of a failed file or settings step, with the device's numbers
// (callers show them to the user and test them, e.g. 5 = access denied).

#include <cstdint>

namespace platform {

enum DeviceError : std::uint32_t {
    ErrNone = 0,
    ErrFileNotFound = 2,
    ErrPathNotFound = 3,
    ErrTooManyOpenFiles = 4,
    ErrAccessDenied = 5,
    ErrInvalidHandle = 6,
    ErrNotEnoughMemory = 8,
    ErrInvalidData = 13,  // a settings value of the other type
    ErrNotSameDevice = 17,
    ErrWriteFault = 29,
    ErrReadFault = 30,
    ErrGenFailure = 31,  // an errno with no closer device meaning
    ErrSharingViolation = 32,
    ErrFileExists = 80,
    ErrInvalidParameter = 87,
    ErrDiskFull = 112,
    ErrInvalidName = 123,
    ErrDirNotEmpty = 145,
    ErrAlreadyExists = 183,
    ErrFilenameTooLong = 206,
    ErrFileTooLarge = 223,
    ErrCantResolveFilename = 1921,  // symbolic-link loop
};

// Per thread, like the device's: set by every failing platform call.
std::uint32_t LastError();
void SetLastError(std::uint32_t code);
// Maps an errno value to the device number above and stores it.
void SetLastErrorFromErrno(int err);
// The mapping alone (ENOENT gives 2; file calls turn it into 3 when the folder
// is missing).
std::uint32_t DeviceErrorFromErrno(int err);

}  // namespace platform
