/*
 * Wraps POSIX file calls on host paths into whole-file steps: full writes, bounded reads, folder
 * trees, process checks and an flock-based lock file. The free functions share no state of their
 * own; many return a plain result and leave the reason in LastError, set at the step that failed.
 * One ownership and mode rule serves the checks by name, by descriptor and during a read, so they
 * agree. The lock object does keep state: its open descriptor carries the lock, and its stored
 * path lets it remove the file later.
 */
#include "platform/system/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "platform/system/errors.h"
#include "platform/system/hostfs.h"

namespace platform {

bool WriteAll(int fd, const void* data, std::size_t size, std::size_t* done) {
    const auto* p = static_cast<const char*>(data);
    std::size_t off = 0;
    // Refers to `off` itself, not a copy, and stores it on destruction, so every return below,
    // failures included, reports how far the write came.
    struct Report {
        std::size_t* done;
        const std::size_t& off;
        ~Report() {
            if (done != nullptr)
                *done = off;
        }
    } report{done, off};
    while (off < size) {
        const ssize_t n = ::write(fd, p + off, size - off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetLastErrorFromErrno(errno);
            return false;
        }
        // No errno comes with a zero result, so it gets an error of its own; trying again could
        // loop forever.
        if (n == 0) {
            SetLastError(ErrDiskFull);
            return false;
        }
        off += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// The group is the user's own when it is their primary group and lists no
// other member (the usual one-user group of a umask 002 system).
bool PrivateGroupOfUser(gid_t gid) {
    if (gid != ::getegid())
        return false;
    char buf[16384];
    group g{};
    group* found = nullptr;
    // A failed lookup, an unknown group or an entry too big for `buf` counts as not private, so
    // doubt ends in refusal.
    if (::getgrgid_r(gid, &g, buf, sizeof buf, &found) != 0 || found == nullptr)
        return false;
    return g.gr_mem == nullptr || g.gr_mem[0] == nullptr;
}

// For the user's own files, mode 0644 passes, 0664 passes only when the group is the private one,
// and 0666 fails at the others' write bit.
bool TrustedStat(const struct stat& st) {
    if (st.st_uid != ::geteuid())
        return false;
    if (S_ISLNK(st.st_mode))
        return true;  // a link's own mode means nothing; only its owner can change it
    if (st.st_mode & S_IWOTH)
        return false;
    return !(st.st_mode & S_IWGRP) || PrivateGroupOfUser(st.st_gid);
}

}  // namespace

bool IsTrusted(const std::string& host, bool followLinks) {
    struct stat st;
    const int r = followLinks ? ::stat(host.c_str(), &st) : ::lstat(host.c_str(), &st);
    return r == 0 && TrustedStat(st);
}

bool IsTrustedFd(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && TrustedStat(st);
}

ReadResult ReadRegularFile(const std::string& host, const ReadLimits& limits, std::string& out) {
    out.clear();
    UniqueFd fd(detail::RetryOpen(
        host.c_str(), O_RDONLY | O_NONBLOCK | (limits.followLinks ? 0 : O_NOFOLLOW), 0));
    if (!fd) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        // O_NOFOLLOW makes open fail with ELOOP when the last name is a link. With links followed,
        // the same errno means too many links and is reported as Unreadable.
        if (errno == ELOOP && !limits.followLinks)
            return ReadResult::NotAFile;
        SetLastErrorFromErrno(errno);
        return ReadResult::Unreadable;
    }
    // The type, owner and size come from the open descriptor, so they describe the very file read
    // below even if the name is replaced meanwhile.
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadResult::NotAFile;
    if (limits.trustedOnly && !TrustedStat(st))
        return ReadResult::NotTrusted;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > limits.maxBytes && !limits.prefixOnly)
        return ReadResult::TooLarge;
    try {
        // With `prefixOnly`, a 10000-byte file and a `maxBytes` of 4096 give a 4096-byte buffer.
        // The minimum is taken in 64 bits, before narrowing to size_t.
        out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, limits.maxBytes)));
    } catch (const std::bad_alloc&) {
        SetLastError(ErrNotEnoughMemory);
        return ReadResult::OutOfMemory;
    }
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd.Get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.clear();
            SetLastError(ErrReadFault);
            return ReadResult::Unreadable;
        }
        if (n == 0)
            break;  // it shrank meanwhile: what is there is what was read
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes that the first resize put past what was really read.
    out.resize(got);
    return ReadResult::Read;
}

// Recurses upwards until something exists, then makes folders on the way back down. For "/a/b/c"
// with only "/a" there, it makes "/a/b" first and "/a/b/c" after it.
bool MakeFolderTree(const std::string& host, unsigned mode) {
    if (host.empty() || host == "/" || host == ".")
        return true;
    struct stat st;
    if (::stat(host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        SetLastError(ErrPathNotFound);
        return false;
    }
    if (!MakeFolderTree(detail::HostFolderOf(host), mode))
        return false;
    // Another program may make it between the look and the mkdir.
    if (::mkdir(host.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
        detail::SetPathError(errno, host);
        return false;
    }
    // EEXIST may stand for a file as well as a folder, so a second look decides.
    if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ErrPathNotFound);
        return false;
    }
    return true;
}

bool ListHostFolder(const std::string& host, std::vector<std::string>& names) {
    names.clear();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), ::closedir);
    if (!dir) {
        detail::SetPathError(errno, host);
        return false;
    }
    // The entry belongs to the directory stream and a later readdir may overwrite it, so each name
    // is copied into `names`.
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name(e->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return true;
}

bool HostEntryExists(const std::string& host) {
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0;
}

bool RemoveHostFile(const std::string& host) {
    if (::unlink(host.c_str()) != 0) {
        detail::SetPathError(errno, host);
        return false;
    }
    return true;
}

bool CanReadHostFile(const std::string& host) {
    return ::access(host.c_str(), R_OK) == 0;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero; the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::uint32_t ProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

bool ProcessExists(std::uint32_t pid) {
    // Signal 0 delivers nothing and only checks the target. EPERM means the process exists but
    // belongs to someone else. Id 0 is refused first because kill would take it as the caller's
    // own process group.
    return pid != 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

LockFile::State LockFile::TryLock(const std::string& host, bool create) {
    // Gives up a lock this object already holds, even when the new attempt then fails.
    Release();
    // A creator whose file was removed between its open and its lock opens again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        UniqueFd fd(
            detail::RetryOpen(host.c_str(), O_RDWR | O_NOFOLLOW | (create ? O_CREAT : 0), 0600));
        if (!fd) {
            if (errno == ENOENT && !create)
                return State::Gone;
            SetLastErrorFromErrno(errno);
            return State::Failed;
        }
        if (detail::RetryFlock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return State::HeldElsewhere;
            SetLastErrorFromErrno(errno);
            return State::Unsupported;  // ENOLCK, EINVAL, EOPNOTSUPP: no locks here
        }
        // flock locks the opened file, not its name. If the name was removed or replaced before
        // the lock was taken, another process could lock a new file under it; matching device and
        // inode numbers show that the name still leads here.
        struct stat held, named;
        if (::fstat(fd.Get(), &held) == 0 && ::lstat(host.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = std::move(fd);
            path_ = host;
            return State::Mine;
        }
        if (!create)
            return State::Gone;
    }
    SetLastError(ErrSharingViolation);
    return State::Failed;
}

void LockFile::RemoveAndRelease() {
    // The same comparison as in TryLock keeps this from unlinking a file that someone else has
    // since put under the name.
    struct stat held, named;
    if (fd_.Valid() && ::fstat(fd_.Get(), &held) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(path_.c_str());
    Release();
}

void LockFile::Release() {
    fd_.Reset();
    path_.clear();
}

}  // namespace platform
