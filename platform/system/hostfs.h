#pragma once
// Helpers shared by the file, path and settings code of this folder only.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/unique_fd.h"

namespace platform::detail {

// DeviceToHost, with the case-insensitive lookup optionally skipped for the
// last component (a rename to a new spelling of the same name).
std::string DeviceToHostPath(std::u16string_view devicePath, bool lookupLast);

// The error for a device path that has no host path: 3 for "", 123 (not a
// valid name) for one holding a character a host name cannot store.
std::uint32_t NoHostPathError(std::u16string_view devicePath);

// Sets LastError from errno for a step on `hostPath`: ENOENT becomes 3 (path
// not found) when the folder holding it does not exist either.
void SetPathError(int err, const std::string& hostPath);

// The folder part of a host path ("/" for a file in the root, "." for a bare name).
std::string HostFolderOf(const std::string& hostPath);

// Syncs a folder so a rename in it survives a crash.
[[nodiscard]] bool SyncFolder(const std::string& hostFolder);

// open() and flock() retried on EINTR (open adds O_CLOEXEC).
int RetryOpen(const char* path, int flags, mode_t mode);
int RetryFlock(int fd, int op);

// Opens an existing file without following a link and takes the lock that
// keeps other Tessel processes from removing or replacing it; -1 when it is
// missing, cannot be opened, or is held (`shared` then true: error 32).
UniqueFd LockForReplace(const std::string& host, bool& shared);

bool ParentIsFolder(const std::string& host);

// Creates a unique new file "<prefix>XXXX<suffix>" in a host folder with
// O_EXCL|O_NOFOLLOW and returns its read-write descriptor (invalid, and LastError).
UniqueFd MakeHostTemp(const std::string& folder, std::u16string_view prefix, const char* suffix,
                      std::string& outName, mode_t mode);

// How many of `size` bytes the write-fault seam lets through, with the error
// to give after them (ErrNone when all may go).
std::size_t TakeWriteAllowance(std::size_t size, std::uint32_t& error);

// Copies the rest of `from` to `to`; `faultable` writes through the seam.
[[nodiscard]] bool CopyFileData(int from, int to, bool faultable);

// The file a chain of symbolic links at `host` ends at (which may not exist yet).
// A link in a sticky, world-writable folder is refused (5) unless it is the
// user's own or the folder owner's.
[[nodiscard]] bool ResolveLinks(const std::string& host, std::string& out);

}  // namespace platform::detail
