#include "platform/system/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/host_files.h"
#include "platform/system/hostfs.h"
#include "platform/system/settings.h"

namespace platform {

namespace {

std::mutex g_hookMutex;
std::function<void(ReplaceStep, const std::string&)> g_hook;

void RunHook(ReplaceStep step, const std::string& temp) {
    std::function<void(ReplaceStep, const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        hook(step, temp);
}

std::string Join(const std::string& folder, const std::string& name) {
    return (folder == "/" ? std::string("/") : folder + "/") + name;
}

// "<prefix>XXXX.tmp" with four upper-case hex digits: the names MakeHostTemp gives.
bool IsTempName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 8 || name.substr(0, prefix.size()) != prefix ||
        name.substr(prefix.size() + 4) != ".tmp")
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + 4; ++i) {
        const char c = name[i];
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F'))
            return false;
    }
    return true;
}

// The mark a temporary file of ours carries until it takes the target's
// place: a file of the user's that merely has a name of our shape
// ("TES1234.tmp") is never taken for a leftover. Where the file system keeps
// no such attributes, leftovers are not swept at all.
constexpr char kTempMark[] = "user.tessel.temporary";

void MarkAsOurs(int fd) {
    (void)::fsetxattr(fd, kTempMark, "1", 1, 0);  // unmarked, it is only never swept
}

bool MarkedAsOurs(int fd) {
    char value[4];
    return ::fgetxattr(fd, kTempMark, value, sizeof value) == 1 && value[0] == '1';
}

// A mode or owner call the file system does not support (FAT, some FUSE
// file systems) is no failure: such a file has no Unix modes to keep.
bool Unsupported(int err) {
    return err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM;
}

// Copies every extended attribute of `from`, access lists included, onto
// `to`. False when one could not be read or set.
bool CopyAttributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP || errno == ENOSYS;  // none kept here at all
    std::vector<char> names(static_cast<std::size_t>(size) + 1);
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0)
        return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        if (std::strcmp(name, kTempMark) == 0)
            continue;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            return false;
        std::vector<char> value(static_cast<std::size_t>(length) + 1);
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0)
            return false;
    }
    return true;
}

// Removes temporary files a killed save left in the folder: only this user's
// regular files of our shape that carry our mark, and only those no running
// copy holds (a writer keeps its temporary file locked until it is renamed
// or removed).
void RemoveStaleTemps(const std::string& folder, std::string_view prefix) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    const int dfd = ::dirfd(dir.get());
    const uid_t me = ::geteuid();
    while (dirent* e = ::readdir(dir.get())) {
        if (!IsTempName(e->d_name, prefix))
            continue;
        struct stat st;
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != me)
            continue;
        const UniqueFd fd(::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd)
            continue;
        struct stat held;
        if (detail::RetryFlock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && MarkedAsOurs(fd.Get()) &&
            ::fstat(fd.Get(), &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino &&
            ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == st.st_dev &&
            held.st_ino == st.st_ino)
            ::unlinkat(dfd, e->d_name, 0);
    }
}

bool SeekStart(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

// Empties `to` and copies all of `from` into it, synced. A faultable rewrite
// is a save's: it passes the Rewriting step with `stepPath`.
bool Rewrite(int from, int to, bool faultable, const std::string& stepPath = {}) {
    if (!SeekStart(from) || !SeekStart(to))
        return false;
    if (::ftruncate(to, 0) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    if (faultable)
        RunHook(ReplaceStep::Rewriting, stepPath);
    if (!detail::CopyFileData(from, to, faultable))
        return false;
    if (::fsync(to) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

// The name of a hard-linked file's backup: after the file's identity, so the
// next open of the file finds the old text of a rewrite cut short.
std::string BackupName(std::string_view prefix8, std::uint64_t dev, std::uint64_t ino) {
    char ids[48];
    std::snprintf(ids, sizeof ids, "%llX_%llX.bak", static_cast<unsigned long long>(dev),
                  static_cast<unsigned long long>(ino));
    return std::string(prefix8) + ids;
}

// The target's host path (links followed), its backup's path and a lock that
// keeps any save of it away meanwhile; -1 when a save of it runs now or it
// has no such backup.
UniqueFd LockInterruptedRewrite(std::u16string_view target, std::u16string_view prefix,
                                std::string& finalHost, std::string& backupHost) {
    const std::string host = DeviceToHost(target);
    struct stat st;
    if (host.empty() || !detail::ResolveLinks(host, finalHost) ||
        ::lstat(finalHost.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return UniqueFd();
    const std::string backupName = BackupName(ToUtf8(prefix), static_cast<std::uint64_t>(st.st_dev),
                                              static_cast<std::uint64_t>(st.st_ino));
    // Beside the file, or in the profile for a file in a folder the user may not write.
    backupHost = Join(detail::HostFolderOf(finalHost), backupName);
    struct stat bs;
    if (::lstat(backupHost.c_str(), &bs) != 0) {
        backupHost = Join(ReplacingFile::SpoolFolder(), backupName);
        if (::lstat(backupHost.c_str(), &bs) != 0)
            return UniqueFd();
    }
    if (!S_ISREG(bs.st_mode) || bs.st_uid != ::geteuid())
        return UniqueFd();
    bool busy = false;
    UniqueFd lock = detail::LockForReplace(finalHost, busy);
    struct stat locked;
    if (lock && (::fstat(lock.Get(), &locked) != 0 || locked.st_dev != st.st_dev ||
                 locked.st_ino != st.st_ino))
        lock.Reset();
    return lock;
}

}  // namespace

bool HasInterruptedRewrite(std::u16string_view target, std::u16string_view prefix) {
    std::string finalHost, backupHost;
    return LockInterruptedRewrite(target, prefix, finalHost, backupHost).Valid();
}

bool SettleInterruptedRewrite(std::u16string_view target, bool restore,
                              std::u16string_view prefix) {
    std::string finalHost, backupHost;
    const UniqueFd lock = LockInterruptedRewrite(target, prefix, finalHost, backupHost);
    if (!lock) {
        SetLastError(ErrFileNotFound);
        return false;
    }
    const UniqueFd backup(
        detail::RetryOpen(backupHost.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0));
    struct stat bs, named;
    if (!backup || detail::RetryFlock(backup.Get(), LOCK_EX | LOCK_NB) != 0 ||
        ::fstat(backup.Get(), &bs) != 0 || !S_ISREG(bs.st_mode) || bs.st_uid != ::geteuid()) {
        SetLastError(ErrSharingViolation);
        return false;
    }
    if (restore) {
        const UniqueFd file(
            detail::RetryOpen(finalHost.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK, 0));
        if (!file) {
            SetLastError(DeviceErrorFromErrno(errno));
            return false;
        }
        // On failure the backup stays, still holding the old text.
        if (!Rewrite(backup.Get(), file.Get(), false))
            return false;
    }
    if (::lstat(backupHost.c_str(), &named) == 0 && named.st_dev == bs.st_dev &&
        named.st_ino == bs.st_ino)
        ::unlink(backupHost.c_str());
    (void)detail::SyncFolder(
        detail::HostFolderOf(finalHost));  // the new name is in place; a folder that cannot be
                                           // synced is kept as its file system keeps it
    return true;
}

std::string ReplacingFile::SpoolFolder() {
    return ProfileFolder() + "/saving";
}

void SetReplaceStepHook(std::function<void(ReplaceStep, const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Open(std::u16string_view target, std::u16string_view prefix,
                         unsigned newFileMode) {
    const std::string host = DeviceToHost(target);
    if (host.empty()) {
        SetLastError(detail::NoHostPathError(target));
        return false;
    }
    return OpenHost(host, prefix, newFileMode);
}

bool ReplacingFile::OpenHost(const std::string& hostTarget, std::u16string_view prefix,
                             unsigned newFileMode) {
    Discard();
    if (hostTarget.empty()) {
        SetLastError(ErrPathNotFound);
        return false;
    }
    if (!detail::ResolveLinks(hostTarget, final_))
        return false;
    if (!detail::ParentIsFolder(final_)) {
        SetLastError(ErrPathNotFound);
        return false;
    }
    folder_ = detail::HostFolderOf(final_);
    newFileMode_ = newFileMode;
    prefix_ = prefix;
    struct stat st;
    targetExists_ = ::lstat(final_.c_str(), &st) == 0;
    if (targetExists_) {
        // Only regular files are replaced: a rename over a device or a pipe
        // would put a plain file in its place.
        if (!S_ISREG(st.st_mode) || ::access(final_.c_str(), W_OK) != 0) {
            SetLastError(ErrAccessDenied);
            return false;
        }
        bool busy = false;
        targetLock_ = detail::LockForReplace(final_, busy);
        if (busy) {
            SetLastError(ErrSharingViolation);
            return false;
        }
        struct stat locked;
        if (!targetLock_ || ::fstat(targetLock_.Get(), &locked) != 0 ||
            locked.st_ino != st.st_ino || locked.st_dev != st.st_dev) {
            Discard();
            SetLastError(ErrAccessDenied);
            return false;
        }
        targetMode_ = st.st_mode & 07777;
        targetUid_ = st.st_uid;
        targetGid_ = st.st_gid;
        targetDev_ = st.st_dev;
        targetIno_ = st.st_ino;
        targetLinks_ = st.st_nlink;
    }

    const std::string prefix8 = ToUtf8(prefix);
    spool_ = folder_;
    inPlace_ = false;
    RemoveStaleTemps(spool_, prefix8);
    std::string name;
    // Private while it is written: it may hold the text of a file only its
    // owner may read; Commit gives it the target's mode. A new file is made
    // with the mode asked for, or 0666 for the umask and the folder's
    // default access list to decide, as any new file.
    const mode_t tempMode = targetExists_       ? 0600
                            : newFileMode_ != 0 ? static_cast<mode_t>(newFileMode_ & 07777)
                                                : 0666;
    UniqueFd made = detail::MakeHostTemp(spool_, prefix, ".tmp", name, tempMode);
    if (!made && targetExists_ && LastError() == ErrAccessDenied) {
        // A file the user may write in a folder the user may not: written in
        // place, with the new text and the backup kept in the profile.
        spool_ = SpoolFolder();
        inPlace_ = true;
        if (MakeFolderTree(spool_, 0700)) {
            RemoveStaleTemps(spool_, prefix8);
            made = detail::MakeHostTemp(spool_, prefix, ".tmp", name, 0600);
        }
    }
    if (!made) {
        const std::uint32_t error = LastError();
        Discard();
        SetLastError(error);
        return false;
    }
    const int fd = made.Get();
    temp_ = Join(spool_, name);
    out_.fd_ = std::move(made);
    out_.hostPath_ = temp_;
    // Locked before it is marked: another copy sweeping this folder skips an
    // unmarked file and cannot lock a marked one, so it never takes the file
    // for a leftover. Its sweep may hold the unmarked file's lock for an
    // instant, hence a lock that waits.
    struct stat ts;
    if (detail::RetryFlock(fd, LOCK_EX) != 0 || (MarkAsOurs(fd), ::fstat(fd, &ts) != 0)) {
        const int err = errno;
        Discard();
        SetLastErrorFromErrno(err);
        return false;
    }
    tempDev_ = ts.st_dev;
    tempIno_ = ts.st_ino;
    RunHook(ReplaceStep::Created, temp_);
    return true;
}

bool ReplacingFile::Write(const void* data, std::size_t size) {
    std::size_t written = 0;
    return out_.Write(data, size, written) && written == size;
}

bool ReplacingFile::NameIsOurs(const std::string& host) const {
    struct stat st;
    return !host.empty() && ::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == tempDev_ && st.st_ino == tempIno_;
}

bool ReplacingFile::TempIsStillOurs() const {
    return NameIsOurs(temp_);
}

// The rename moved something else over the target: someone swapped the
// temporary name after it was checked. Our file is still open, so it gets a
// fresh name of its own (linkat never replaces an existing name nor follows
// one) and that name is renamed over the target, once.
// Gives an open file a further name "<prefix>XXXX<suffix>" in the folder;
// linkat never replaces a name that exists, nor follows one.
bool ReplacingFile::LinkUnderFreshName(int fd, const char* suffix, std::string& outHost) const {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const std::string prefix8 = ToUtf8(prefix_);
    for (unsigned k = 0; k < 0x10000; ++k) {
        char number[8];
        std::snprintf(number, sizeof number, "%04X",
                      static_cast<unsigned>((tempIno_ + k) & 0xFFFF));
        outHost =
            Join(suffix == std::string_view(".bak") ? spool_ : folder_, prefix8 + number + suffix);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, outHost.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) {
            detail::SetPathError(errno, outHost);
            return false;
        }
    }
    SetLastError(ErrFileExists);
    return false;
}

// Gives the complete backup copy its name after the target. A backup of that
// name already there (an older rewrite cut short, not yet settled) is kept,
// and this copy takes a fresh name instead.
bool ReplacingFile::LinkAsBackup(int fd, std::string& outHost) const {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    outHost = Join(spool_, BackupName(ToUtf8(prefix_), targetDev_, targetIno_));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, outHost.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST) {
        detail::SetPathError(errno, outHost);
        return false;
    }
    return LinkUnderFreshName(fd, ".bak", outHost);
}

// The rename moved something else over the target: someone swapped the
// temporary name after it was checked. Our file is still open, so it gets a
// fresh name of its own and that name is renamed over the target, once.
bool ReplacingFile::PutBackFromDescriptor() {
    std::string fresh;
    if (!LinkUnderFreshName(out_.fd_.Get(), ".tmp", fresh) || !NameIsOurs(fresh) ||
        ::rename(fresh.c_str(), final_.c_str()) != 0 || !NameIsOurs(final_)) {
        if (NameIsOurs(fresh))
            ::unlink(fresh.c_str());
        SetLastError(ErrAccessDenied);
        return false;
    }
    return true;
}

void ReplacingFile::RemoveTemp() {
    // A name that is no longer our file belongs to someone else: leave it.
    if (TempIsStillOurs())
        ::unlink(temp_.c_str());
    temp_.clear();
}

void ReplacingFile::Discard() {
    if (out_.IsOpen()) {
        RemoveTemp();
        (void)out_.Close();  // the temporary file is gone already
    }
    temp_.clear();
    targetLock_.Reset();
}

bool ReplacingFile::Commit() {
    if (!out_.IsOpen()) {
        SetLastError(ErrInvalidHandle);
        return false;
    }
    const int fd = out_.fd_.Get();
    auto fail = [this](std::uint32_t error) {
        Discard();
        SetLastError(error);
        return false;
    };
    if (inPlace_ || (targetExists_ && targetLinks_ > 1))
        return CommitInPlace();
    // A rename puts a new file in the target's place: it must carry all the
    // target had, or the target is rewritten in place instead, where its
    // owner, group, modes and attributes stay as they are.
    struct stat ts;
    if (::fstat(fd, &ts) != 0)
        return fail(DeviceErrorFromErrno(errno));
    if (targetExists_) {
        // The owner first, since a change of owner clears the set-id bits.
        if ((ts.st_uid != targetUid_ || ts.st_gid != targetGid_) &&
            ::fchown(fd, targetUid_, targetGid_) != 0)
            return CommitInPlace();
        if (::fchmod(fd, static_cast<mode_t>(targetMode_)) != 0 && !Unsupported(errno))
            return fail(DeviceErrorFromErrno(errno));
        if (!CopyAttributes(targetLock_.Get(), fd))
            return CommitInPlace();
    } else if (newFileMode_ != 0 && ::fchmod(fd, static_cast<mode_t>(newFileMode_ & 07777)) != 0 &&
               !Unsupported(errno)) {
        return fail(DeviceErrorFromErrno(errno));
    }

    // On disk before it takes the target's place, so a crash leaves one
    // complete version or the other.
    if (::fsync(fd) != 0)
        return fail(DeviceErrorFromErrno(errno));
    RunHook(ReplaceStep::Written, temp_);
    RunHook(ReplaceStep::BeforeRename, temp_);
    if (!TempIsStillOurs())
        return fail(ErrAccessDenied);
    // It is no temporary file once it takes the target's place.
    (void)::fremovexattr(fd, kTempMark);
    RunHook(ReplaceStep::Renaming, temp_);
    if (::rename(temp_.c_str(), final_.c_str()) != 0) {
        const int err = errno;
        detail::SetPathError(err, final_);
        return fail(LastError());
    }
    temp_.clear();  // it is the target now, or no longer ours
    if (!NameIsOurs(final_) && !PutBackFromDescriptor())
        return fail(LastError());
    const bool synced = detail::SyncFolder(folder_);
    const std::uint32_t syncError = LastError();
    const bool closed = out_.Close();
    const std::uint32_t closeError = LastError();
    Discard();
    if (!synced) {
        SetLastError(syncError);
        return false;
    }
    if (!closed) {
        SetLastError(closeError);
        return false;
    }
    return true;
}

// A file with other names: a rename would leave them on the old text, so the
// new text goes into the file itself, with a synced copy of the old text kept
// aside until the rewrite is complete.
bool ReplacingFile::CommitInPlace() {
    auto fail = [this](std::uint32_t error) {
        Discard();
        SetLastError(error);
        return false;
    };
    if (::fsync(out_.fd_.Get()) != 0)
        return fail(DeviceErrorFromErrno(errno));
    RunHook(ReplaceStep::Written, temp_);
    const UniqueFd targetFd(detail::RetryOpen(final_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK, 0));
    if (!targetFd)
        return fail(DeviceErrorFromErrno(errno));
    const int target = targetFd.Get();
    struct stat st;
    if (::fstat(target, &st) != 0 || st.st_dev != targetDev_ || st.st_ino != targetIno_)
        return fail(ErrAccessDenied);

    // Copied under a locked temporary name, so that a save killed meanwhile
    // leaves a stale temporary file, which the next save removes.
    std::string copyName;
    const UniqueFd backupFd = detail::MakeHostTemp(spool_, prefix_, ".tmp", copyName, 0600);
    if (!backupFd)
        return fail(LastError());
    const int backup = backupFd.Get();
    const std::string copyPath = Join(spool_, copyName);
    // Locked, then marked, as the new text's temporary file: a sweep by
    // another copy never removes it.
    if (detail::RetryFlock(backup, LOCK_EX) != 0)
        return fail(DeviceErrorFromErrno(errno));
    MarkAsOurs(backup);
    RunHook(ReplaceStep::BackingUp, copyPath);
    std::string backupPath;
    if (!SeekStart(target) || !detail::CopyFileData(target, backup, true) || ::fsync(backup) != 0 ||
        !LinkAsBackup(backup, backupPath)) {
        const std::uint32_t error = LastError() != ErrNone ? LastError() : ErrWriteFault;
        ::unlink(copyPath.c_str());
        return fail(error);
    }
    ::unlink(copyPath.c_str());
    (void)detail::SyncFolder(spool_);  // a backup not yet on disk only weakens the safety net
    RunHook(ReplaceStep::BeforeRename, temp_);
    if (!Rewrite(out_.fd_.Get(), target, true, final_)) {
        const std::uint32_t error = LastError();
        // The old text goes back; if even that fails, the backup file stays
        // beside the file, holding it.
        if (Rewrite(backup, target, false))
            ::unlink(backupPath.c_str());
        return fail(error);
    }
    ::unlink(backupPath.c_str());
    Discard();
    return true;
}

}  // namespace platform
