/*
 * Carries out file and folder work on device paths with POSIX calls. A call turns its path into a
 * host path, acts on that, and on failure stores a device error number for LastError. Sharing
 * between programs rests on flock: File::Open takes a lock that lasts as long as its descriptor,
 * and DeleteFile tests for such locks before it removes a file. The state shared between threads
 * is the write-fault budget, set by SetWriteFaultAfter and used up by File::Write and
 * CopyFileData, and the random generator for temporary names; each has its own mutex.
 */
#include "platform/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>

#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/host_files.h"
#include "platform/system/hostfs.h"

namespace platform {

using detail::HostFolderOf;
using detail::SetPathError;

namespace {

// The write-fault seam: bytes still allowed (-1: off) and the error to give.
std::mutex g_faultMutex;
// Stays at 0 once used up, so later writes of one byte or more keep failing until
// SetWriteFaultAfter is called again.
std::int64_t g_faultLeft = -1;
std::uint32_t g_faultError = ErrDiskFull;

}  // namespace

namespace detail {

// Starts again when a signal interrupts the open. O_CLOEXEC keeps the descriptor out of programs
// started later; an inherited copy would hold the flock after this process had closed its own.
// `mode` matters only when the flags create a file.
int RetryOpen(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// With LOCK_NB in `op` a lock held elsewhere comes back at once as EWOULDBLOCK; only an
// interrupted call is repeated.
int RetryFlock(int fd, int op) {
    int r;
    do {
        r = ::flock(fd, op);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Fails with 32 when another open of the file (in any Tessel process) holds a
// lock that forbids removing or replacing it. The returned descriptor keeps the
// lock until closed; -1 when the file does not exist or cannot be opened.
UniqueFd LockForReplace(const std::string& host, bool& shared) {
    shared = false;
    // O_NOFOLLOW makes the open fail on a symbolic link, so a link's target is never locked in its
    // place. O_NONBLOCK keeps a named pipe from hanging the call.
    UniqueFd fd(RetryOpen(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0));
    if (fd && RetryFlock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        // errno is read before Reset, since closing may change it. Only a real conflict sets
        // `shared`; the caller turns that into error 32, as DeleteFile does. Other lock failures
        // give an empty descriptor with `shared` false.
        shared = errno == EWOULDBLOCK;
        fd.Reset();
    }
    return fd;
}

// stat follows links, so a link to a folder counts as a folder.
bool ParentIsFolder(const std::string& host) {
    struct stat st;
    return ::stat(HostFolderOf(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace detail

bool NoCaseWildMatch(std::u16string_view pat, std::u16string_view name) {
    // Iterative '*'/'?' matcher with one backtrack point.
    std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    // With "*.cpp" and "a.b.cpp" the star first takes nothing, then "a"; ".b" fails against ".c",
    // so the star grows to "a.b" and the rest ".cpp" matches.
    while (n < name.size()) {
        if (p < pat.size() && pat[p] == u'*') {
            // The star starts out matching nothing; its place and the name position are kept for a
            // later retry.
            starP = p++;
            starN = n;
        } else if (p < pat.size() && (pat[p] == u'?' || ToLower(pat[p]) == ToLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u16string_view::npos) {
            // Lets the last star swallow one more character and tries again right behind it.
            // Earlier stars need no retry, because the last one can take up whatever they would
            // have.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "a**" matches "a". An empty pattern matches only an
    // empty name.
    while (p < pat.size() && pat[p] == u'*')
        ++p;
    return p == pat.size();
}

namespace {

std::string TempName(std::u16string_view prefix, unsigned number, const char* suffix) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string name = ToUtf8(prefix);
    // Writes the low 16 bits as four hex digits, highest first: prefix "ab", number 0x0A3F and
    // suffix ".tmp" give "ab0A3F.tmp".
    for (int shift = 12; shift >= 0; shift -= 4)
        name += kHex[(number >> shift) & 0xF];
    name += suffix;
    return name;
}

}  // namespace

namespace detail {

// Creating the file is itself the test whether a name is free, so two processes cannot both get
// it. `outName` receives the name without its folder, and only on success.
UniqueFd MakeHostTemp(const std::string& folder, std::u16string_view prefix, const char* suffix,
                      std::string& outName, mode_t mode) {
    static std::mutex seedMutex;
    static std::mt19937 rng = [] {
        std::random_device rd;
        std::seed_seq seq{
            rd(), rd(), static_cast<unsigned>(::getpid()),
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937(seq);
    }();
    unsigned start;
    {
        // The generator changes with each draw, so threads must take turns; the file work below
        // runs without the lock.
        std::lock_guard<std::mutex> lock(seedMutex);
        start = rng() & 0xFFFF;
    }
    std::string base = folder;
    if (base.empty() || base.back() != '/')
        base += '/';
    // Tries each of the 65536 numbers once from a random start, wrapping round: after 0xFFFF comes
    // 0x0000.
    for (unsigned k = 0; k < 0x10000; ++k) {
        unsigned number = (start + k) & 0xFFFF;
        std::string name = TempName(prefix, number, suffix);
        std::string full = base + name;
        // Never through a link someone planted under the name.
        UniqueFd fd(RetryOpen(full.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode));
        if (fd) {
            outName = name;
            return fd;
        }
        // Only a taken name is worth another try. A missing folder or denied access would fail the
        // same way for the other numbers.
        if (errno != EEXIST) {
            SetPathError(errno, full);
            return fd;
        }
    }
    SetLastError(ErrFileExists);
    return UniqueFd();
}

// Says how many of `size` bytes may be written and takes them off the budget. With 10 left and 16
// asked for it returns 10 and sets `error`; the next call for 4 returns 0 with the error again.
std::size_t TakeWriteAllowance(std::size_t size, std::uint32_t& error) {
    error = ErrNone;
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (g_faultLeft < 0)
        return size;
    std::size_t allowed = size;
    // The budget is not negative here, so the unsigned comparison is exact. A write that just fits
    // passes without an error.
    if (static_cast<std::uint64_t>(g_faultLeft) < size) {
        allowed = static_cast<std::size_t>(g_faultLeft);
        error = g_faultError;
    }
    g_faultLeft -= static_cast<std::int64_t>(allowed);
    return allowed;
}

// Copies from the current position of `from` to its end. After a failure the target keeps what was
// written so far, so the caller must discard it.
bool CopyFileData(int from, int to, bool faultable) {
    char buf[65536];
    for (;;) {
        ssize_t got = ::read(from, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            SetLastError(ErrReadFault);
            return false;
        }
        if (got == 0)
            return true;
        std::uint32_t fault = ErrNone;
        const ssize_t allowed =
            faultable
                ? static_cast<ssize_t>(TakeWriteAllowance(static_cast<std::size_t>(got), fault))
                : got;
        // The allowed part is written before the fault is reported, which leaves a file cut short,
        // as a disk that fills up would.
        if (!WriteAll(to, buf, static_cast<std::size_t>(allowed)))
            return false;
        if (fault != ErrNone) {
            SetLastError(fault);
            return false;
        }
    }
}

// The file a chain of symbolic links at `host` ends at (which may not exist yet).
bool ResolveLinks(const std::string& host, std::string& out) {
    std::string path = host;
    // The limit ends chains that lead back to themselves, such as a to b to a, which would
    // otherwise run for ever.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        // A name that cannot be examined ends the chain as well, which is how a link to a file not
        // yet created gives that file's path.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        // The kernel's rule for links in shared folders such as /tmp: a link
        // in a sticky folder anyone may write is followed only when it is the
        // user's own or the folder owner's. Anyone else could have put it
        // under the name a user is about to save to, aimed at that user's files.
        struct stat linkFolder;
        if (::stat(HostFolderOf(path).c_str(), &linkFolder) != 0 ||
            ((linkFolder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
             st.st_uid != ::geteuid() && st.st_uid != linkFolder.st_uid)) {
            SetLastError(ErrAccessDenied);
            return false;
        }
        char buf[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n < 0) {
            SetPathError(errno, path);
            return false;
        }
        // readlink adds no terminating zero, so the length has to come from its result.
        std::string link(buf, static_cast<std::size_t>(n));
        // A relative target counts from the folder of the link, not the working folder: "../c"
        // read from /a/b/link becomes /a/b/../c. The root is handled apart to avoid a doubled
        // slash.
        if (link.empty() || link[0] != '/') {
            std::string folder = HostFolderOf(path);
            link = (folder == "/" ? std::string("/") : folder + "/") + link;
        }
        path = link;
    }
    SetLastError(ErrCantResolveFilename);
    return false;
}

}  // namespace detail

using detail::LockForReplace;
using detail::ParentIsFolder;
using detail::RetryFlock;
using detail::RetryOpen;

// `out` is cleared first, so after a failure `exists` is false. stat follows links, so a link
// whose target is missing is reported as not there.
bool GetFileAttributes(std::u16string_view path, FileAttributes& out) {
    out = FileAttributes();
    std::string host = DeviceToHost(path);
    if (host.empty()) {
        SetLastError(detail::NoHostPathError(path));
        return false;
    }
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetPathError(errno, host);
        return false;
    }
    out.exists = true;
    out.directory = S_ISDIR(st.st_mode);
    // access asks the system about this user, which also covers read-only file systems that the
    // mode bits would not show.
    out.readOnly = ::access(host.c_str(), W_OK) != 0;
    return true;
}

// The order matters: open, check the kind of file, lock, and only then empty it. The File receives
// the descriptor at the very end, so each earlier return hands back one that is not open, with the
// error set.
File File::Open(std::u16string_view path, FileAccess access, FileShare share, FileCreate create) {
    File file;
    std::string host = DeviceToHost(path);
    if (host.empty()) {
        SetLastError(detail::NoHostPathError(path));
        return file;
    }
    // Truncation waits until the lock is ours: a file another editor holds
    // must not be emptied by a failing open.
    int flags = access == FileAccess::Read ? O_RDONLY : O_WRONLY;
    if (create == FileCreate::CreateAlways)
        flags |= O_CREAT;
    // Non-blocking, so that a named pipe cannot hang the open; only regular
    // files are text files (a device such as /dev/zero would never end).
    UniqueFd fd(RetryOpen(host.c_str(), flags | O_NONBLOCK, 0666));
    if (!fd) {
        SetPathError(errno, host);
        return file;
    }
    struct stat st;
    // Checks the descriptor rather than the path, so the file examined is the one that was opened,
    // even if the name is replaced meanwhile.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ErrAccessDenied);
        return file;
    }
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    // Readers that let others read share the file; any other open excludes
    // every other open (a writer always conflicts with a reader's "read only").
    bool sharedLock = access == FileAccess::Read && share == FileShare::Read;
    if (RetryFlock(fd.Get(), (sharedLock ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // Copied at once, because later calls may overwrite errno.
        int err = errno;
        if (err == EWOULDBLOCK)
            SetLastError(ErrSharingViolation);
        else
            SetLastErrorFromErrno(err);
        return file;
    }
    // Only write access empties the file; CreateAlways with read access creates a missing file but
    // leaves the contents of an existing one.
    if (create == FileCreate::CreateAlways && access == FileAccess::Write && st.st_size != 0 &&
        ::ftruncate(fd.Get(), 0) != 0) {
        SetLastErrorFromErrno(errno);
        return file;
    }
    file.fd_ = std::move(fd);
    file.hostPath_ = std::move(host);
    return file;
}

bool File::Read(void* data, std::size_t size, std::size_t& got) {
    // -1 tells ReadFrom to use and advance the file position.
    return ReadFrom(-1, data, size, got);
}

bool File::ReadAt(std::int64_t offset, void* data, std::size_t size, std::size_t& got) const {
    // Negative offsets become 0, since ReadFrom would take them as a request to use the file
    // position.
    return ReadFrom(offset < 0 ? 0 : offset, data, size, got);
}

// Keeps reading until `size` bytes have come or the file ends, because one system call may return
// fewer. Reaching the end is a success with a smaller `got`; after an error `got` counts what
// arrived before it.
bool File::ReadFrom(std::int64_t offset, void* data, std::size_t size, std::size_t& got) const {
    got = 0;
    if (!fd_) {
        SetLastError(ErrInvalidHandle);
        return false;
    }
    auto* p = static_cast<char*>(data);
    while (got < size) {
        // pread takes its own offset and leaves the shared position alone, which is what lets
        // several threads use ReadAt on one file.
        ssize_t n = offset < 0
                        ? ::read(fd_.Get(), p + got, size - got)
                        : ::pread(fd_.Get(), p + got, size - got,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(errno == EIO ? ErrReadFault : DeviceErrorFromErrno(errno));
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Write(const void* data, std::size_t size, std::size_t& written) {
    written = 0;
    if (!fd_) {
        SetLastError(ErrInvalidHandle);
        return false;
    }
    std::uint32_t faultError = ErrNone;
    // The allowance is taken before writing. When it is smaller than `size`, that first part still
    // goes to the file and the call then fails.
    const std::size_t allowed = detail::TakeWriteAllowance(size, faultError);
    if (!WriteAll(fd_.Get(), data, allowed, &written))
        return false;
    if (faultError != ErrNone) {
        SetLastError(faultError);
        return false;
    }
    return true;
}

bool File::Sync() {
    if (!fd_) {
        SetLastError(ErrInvalidHandle);
        return false;
    }
    // A finished Write may have reached only the system's cache; fsync waits until the data has
    // been passed on to the disk.
    if (::fsync(fd_.Get()) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool File::Close() {
    if (!fd_) {
        SetLastError(ErrInvalidHandle);
        return false;
    }
    // Closing releases the lock as well. Errors of delayed writes show up here.
    return fd_.Close();
}

// Asks the system on every call, so growth through other descriptors shows too. -1 stands for
// failure, a size no file can have.
std::int64_t File::Size() const {
    struct stat st;
    if (!fd_ || ::fstat(fd_.Get(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool MakeTempFile(std::u16string_view folder, std::u16string_view prefix, std::u16string& out) {
    std::u16string deviceFolder(folder);
    if (deviceFolder.empty())
        deviceFolder = u"\\";
    std::string host = DeviceToHost(deviceFolder);
    struct stat st;
    // An unusable folder path gives an empty host path, for which stat reports ENOENT, so it ends
    // up as error 3 too.
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ErrPathNotFound
                                                         : DeviceErrorFromErrno(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ErrPathNotFound);
        return false;
    }
    // Private while it is written: it may hold the text of a file only its
    // owner may read. ReplaceFile gives it its final mode.
    std::string name;
    // The returned descriptor is dropped at once; only the empty file remains, and the caller has
    // to write or remove it.
    if (!detail::MakeHostTemp(host, prefix, ".tmp", name, 0600))
        return false;
    // Adds a separator only where one is missing: "\Work" and "\Work\" both give
    // "\Work\ab0A3F.tmp".
    if (deviceFolder.back() != u'\\' && deviceFolder.back() != u'/')
        deviceFolder += u'\\';
    out = deviceFolder + FromUtf8(name);
    return true;
}

bool DeleteFile(std::u16string_view path) {
    std::string host = DeviceToHost(path);
    if (host.empty()) {
        SetLastError(detail::NoHostPathError(path));
        return false;
    }
    struct stat st;
    // lstat looks at the link itself, and unlink removes it, so deleting a link leaves its target
    // alone.
    if (::lstat(host.c_str(), &st) != 0) {
        SetPathError(errno, host);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ErrAccessDenied);
        return false;
    }
    bool busy = false;
    // Removed while the lock is held: no other save can start on it meanwhile.
    const UniqueFd lock = S_ISREG(st.st_mode) ? LockForReplace(host, busy) : UniqueFd();
    // Only a conflicting lock stops the delete. A file that cannot be opened for reading gives no
    // lock but is still unlinked, since removing a name depends on the folder's rights, not the
    // file's.
    if (busy) {
        SetLastError(ErrSharingViolation);
        return false;
    }
    int r = ::unlink(host.c_str());
    int err = errno;
    if (r != 0) {
        SetPathError(err, host);
        return false;
    }
    return true;
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
    std::string src = DeviceToHost(from);
    // The new name as written (its folders found as usual), so that a rename to
    // another spelling of the same name takes effect.
    std::string dst = detail::DeviceToHostPath(to, false);
    if (src.empty() || dst.empty()) {
        SetLastError(detail::NoHostPathError(src.empty() ? from : to));
        return false;
    }
    struct stat sst;
    if (::lstat(src.c_str(), &sst) != 0) {
        SetPathError(errno, src);
        return false;
    }
    // Names that differ only in case are the same name: such a file is "there".
    struct stat dstSt;
    // Looks up `to` without regard to case. Renaming a.txt to A.txt finds a.txt itself, the same
    // device and inode, and goes on; if b.txt is another file, renaming to B.TXT fails with 183.
    std::string existing = DeviceToHost(to);
    if (::lstat(existing.c_str(), &dstSt) == 0 &&
        !(dstSt.st_dev == sst.st_dev && dstSt.st_ino == sst.st_ino)) {
        SetLastError(ErrAlreadyExists);
        return false;
    }
    if (!ParentIsFolder(dst)) {
        SetLastError(ErrPathNotFound);
        return false;
    }
    // Must come before the rename, which would refuse an existing name even when it is the
    // source's own.
    if (src == dst)
        return true;
    // RENAME_NOREPLACE makes the kernel check and rename in one step, so a file created after the
    // checks above is not overwritten.
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    int err = errno;
    // ENOSYS means the kernel lacks the call, EINVAL that the file system does not take the flag.
    // Plain rename replaces an existing target, so the exact name is checked once more.
    if (err == EINVAL || err == ENOSYS) {
        // A file system without no-replace renames: the checks above must do.
        if (::lstat(dst.c_str(), &dstSt) == 0) {
            SetLastError(ErrAlreadyExists);
            return false;
        }
        if (::rename(src.c_str(), dst.c_str()) == 0)
            return true;
        err = errno;
    }
    if (err == EEXIST)
        SetLastError(ErrAlreadyExists);
    else
        SetPathError(err, dst);
    return false;
}

bool CreateFolder(std::u16string_view path) {
    std::string host = DeviceToHost(path);
    if (host.empty()) {
        SetLastError(detail::NoHostPathError(path));
        return false;
    }
    // Makes one level only; a missing parent is an error. The process's umask takes its bits off
    // 0777.
    if (::mkdir(host.c_str(), 0777) != 0) {
        if (errno == EEXIST)
            SetLastError(ErrAlreadyExists);
        else
            SetPathError(errno, host);
        return false;
    }
    return true;
}

bool HoldsHostName(std::u16string_view folder, std::u16string_view name) {
    const std::string host = DeviceToHost(folder.empty() ? std::u16string_view(u"\\") : folder);
    struct stat st;
    // The name is joined on after the folder was translated, so a backslash in it stays part of
    // the name: "a\b" in the root is looked up as "/a\b". lstat lets a link with a missing target
    // count as present.
    return !host.empty() && !name.empty() &&
           ::lstat((host + (host.back() == '/' ? "" : "/") + ToUtf8(name)).c_str(), &st) == 0;
}

// Compares the real paths as text once the links are resolved. realpath needs both to exist, so a
// missing file or folder gives false.
bool LiesInside(std::u16string_view folder, std::u16string_view path) {
    const std::string hostFolder = DeviceToHost(folder);
    const std::string hostPath = DeviceToHost(path);
    if (hostFolder.empty() || hostPath.empty()) {
        return false;
    }
    std::unique_ptr<char, void (*)(void*)> realFolder(::realpath(hostFolder.c_str(), nullptr),
                                                      ::free);
    std::unique_ptr<char, void (*)(void*)> realPath(::realpath(hostPath.c_str(), nullptr), ::free);
    if (!realFolder || !realPath) {
        return false;
    }
    std::string inside = realFolder.get();
    const std::string_view candidate = realPath.get();
    if (candidate == inside) {
        return true;
    }
    // Without the closing slash "/work" would also claim "/workshop/a.cpp". The root already ends
    // in one.
    if (inside.back() != '/') {
        inside += '/';
    }
    return candidate.starts_with(inside);
}

bool ListFolder(std::u16string_view pattern, std::vector<FolderEntry>& out) {
    out.clear();
    // Splits "\a\b\*.cpp" into the folder "\a\b\" and the wildcard "*.cpp". A pattern without a
    // separator searches the root.
    std::size_t cut = pattern.find_last_of(u"\\/");
    std::u16string_view folder =
        cut == std::u16string_view::npos ? u"\\" : pattern.substr(0, cut + 1);
    std::u16string_view wild = cut == std::u16string_view::npos ? pattern : pattern.substr(cut + 1);
    // Taken literally "*.*" would demand a dot and miss names such as "Makefile". A pattern ending
    // in a separator lists everything.
    if (wild.empty() || wild == u"*.*")
        wild = u"*";
    std::string host = DeviceToHost(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), ::closedir);
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ErrPathNotFound
                                                         : DeviceErrorFromErrno(errno));
        return false;
    }
    int dfd = ::dirfd(dir.get());
    while (dirent* e = ::readdir(dir.get())) {
        std::string_view raw(e->d_name);
        if (raw == "." || raw == "..")
            continue;
        std::u16string name = FromUtf8(raw);
        if (!NoCaseWildMatch(wild, name))
            continue;
        FolderEntry entry;
        entry.name = std::move(name);
        struct stat st;
        // The first call follows a link to its target; if that fails, as with a missing target,
        // the second describes the link itself.
        if (::fstatat(dfd, e->d_name, &st, 0) == 0 ||
            ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.directory = S_ISDIR(st.st_mode);
            entry.device = static_cast<std::uint64_t>(st.st_dev);
            entry.inode = static_cast<std::uint64_t>(st.st_ino);
            entry.size = entry.directory ? 0 : static_cast<std::int64_t>(st.st_size);
            entry.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
            entry.detailsKnown = true;
        } else {
            // Named but not searchable: the folder's own record still says
            // whether it is a folder; nothing else is known.
            entry.directory = e->d_type == DT_DIR;
        }
        struct stat own;
        // Only entries that may be links cost another call; DT_UNKNOWN is included because some
        // file systems do not fill in the type.
        entry.link = (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) &&
                     ::fstatat(dfd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISLNK(own.st_mode);
        entry.readOnly = ::faccessat(dfd, e->d_name, W_OK, 0) != 0;
        entry.hidden = raw[0] == '.';
        // Bytes that are not valid UTF-8, for example, do not survive the trip to UTF-16 and back,
        // so the device name would not lead to this file.
        entry.usable = entry.name.find(u'\\') == std::u16string::npos && ToUtf8(entry.name) == raw;
        out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
        int c = CompareNoCase(a.name, b.name);
        // Names equal but for case, such as "A.txt" and "a.txt", are ordered by their exact
        // characters, so the result does not depend on the order readdir gives.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return true;
}

void SetWriteFaultAfter(std::int64_t bytes, std::uint32_t error) {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    // Every negative count is stored as -1, which is off. 0 makes the next write of at least one
    // byte fail.
    g_faultLeft = bytes < 0 ? -1 : bytes;
    g_faultError = error;
}

namespace detail {

// Flushes the folder's own entries. Syncing a file need not save its name, so a new or renamed
// file could be missing after a power cut without this.
bool SyncFolder(const std::string& hostFolder) {
    const UniqueFd fd(RetryOpen(hostFolder.c_str(), O_RDONLY | O_DIRECTORY, 0));
    if (!fd) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    const bool ok =
        ::fsync(fd.Get()) == 0 || errno == EINVAL;  // some file systems cannot sync folders
    if (!ok)
        SetLastErrorFromErrno(errno);
    return ok;
}

}  // namespace detail

}  // namespace platform
