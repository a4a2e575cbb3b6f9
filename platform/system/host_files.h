#pragma once
// File idioms on host paths, written once for the platform and for the
// recovery copies (which live in the profile folder, a host folder): writing
// every byte, a bounded read of a regular file that cannot block, a folder
// tree, a folder's names, a lock file whose result is checked, and the test
// of whether a file may be trusted (this user's, writable by nobody else).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/unique_fd.h"

namespace platform {

// Writes all `size` bytes, through short writes and interruptions. A write
// that takes nothing is a full disk (112). False with LastError otherwise;
// `done`, when given, says how many bytes went.
[[nodiscard]] bool WriteAll(int fd, const void* data, std::size_t size,
                            std::size_t* done = nullptr);

enum class ReadResult {
    Read,
    Missing,      // nothing of that name
    Unreadable,   // LastError says why
    NotAFile,     // a folder, pipe, device or (when not followed) a link
    NotTrusted,   // `trustedOnly`: another user's, or writable by another user
    TooLarge,     // over `maxBytes` (and not `prefixOnly`)
    OutOfMemory,  // the bytes did not fit in memory
};

struct ReadLimits {
    std::size_t maxBytes = 0;
    bool prefixOnly = false;   // read at most maxBytes instead of refusing a longer file
    bool followLinks = true;   // false: a link at the name is NotAFile
    bool trustedOnly = false;  // see IsTrusted
};

// Reads a regular file whole (or its first maxBytes): opened without
// blocking, so a named pipe cannot hold the caller; its size is taken once,
// so a file that grows meanwhile is not followed.
[[nodiscard]] ReadResult ReadRegularFile(const std::string& host, const ReadLimits& limits,
                                         std::string& out);

// Makes the folder and every missing folder above it with `mode` (mkdir -p).
// True when it is there as a folder afterwards; a file in the way is 3.
[[nodiscard]] bool MakeFolderTree(const std::string& host, unsigned mode);

// The names in a host folder, "." and ".." left out, in the order read.
[[nodiscard]] bool ListHostFolder(const std::string& host, std::vector<std::string>& names);

// True when something (a link included) has that name.
bool HostEntryExists(const std::string& host);

// Removes a file (never a folder); false with LastError.
[[nodiscard]] bool RemoveHostFile(const std::string& host);

// True when this user may read the file at `host`.
bool CanReadHostFile(const std::string& host);
// The running program file's real path ("" when the system does not say).
std::string ExecutablePath();
// The descriptor of standard input.
inline constexpr int kStandardInput = 0;

// This program's process id.
std::uint32_t ProcessId();
// True when a process with that id may be running (it exists, whoever's it is).
bool ProcessExists(std::uint32_t pid);

// True when the file or folder at `host` (the link itself, unless
// `followLinks`) belongs to this user and no other user may write it: not
// writable by others, nor by a group other than the user's own private one.
bool IsTrusted(const std::string& host, bool followLinks = false);
// The same for an open file.
bool IsTrustedFd(int fd);

// An exclusive flock on a lock file, held until Release or destruction.
class LockFile {
  public:
    enum class State {
        Mine,           // locked by this object
        HeldElsewhere,  // another open of it holds the lock
        Gone,           // no such file (create false), or it was removed meanwhile
        Unsupported,    // the file system refuses flock: nobody can tell
        Failed,         // it could not be opened; LastError says why
    };

    LockFile() = default;
    LockFile(LockFile&&) noexcept = default;
    LockFile& operator=(LockFile&&) noexcept = default;
    ~LockFile() { Release(); }

    // Opens the file (made 0600 when `create`, never through a link) and
    // tries the lock without waiting. Mine only while the name still stands
    // for the locked file: a file removed under the caller's open is not held.
    [[nodiscard]] State TryLock(const std::string& host, bool create);
    bool Held() const { return fd_.Valid(); }
    // Removes the file while still holding the lock, then releases it, so
    // whoever locks the name afterwards locks a new file of its own.
    void RemoveAndRelease();
    void Release();

  private:
    UniqueFd fd_;
    std::string path_;
};

}  // namespace platform
