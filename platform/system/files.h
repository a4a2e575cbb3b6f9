#pragma once
// Files on device paths. Every failing call returns false (or an invalid
// File) and sets LastError() to the device's number for the failure.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/unique_fd.h"

namespace platform {

struct FileAttributes {
    bool exists = false;
    bool directory = false;
    bool readOnly = false;  // the user cannot write it
};

// Attributes of the file or folder at a device path; false (and LastError 2
// or 3) when nothing is there.
bool GetFileAttributes(std::u16string_view path, FileAttributes& out);

enum class FileAccess { Read, Write };
enum class FileShare { None, Read };  // what others may do while it is open
enum class FileCreate { OpenExisting, CreateAlways };

class File {
  public:
    File() = default;
    File(File&& other) noexcept = default;
    File& operator=(File&& other) noexcept = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static File Open(std::u16string_view path, FileAccess access, FileShare share,
                     FileCreate create);

    bool IsOpen() const { return fd_.Valid(); }
    // Reads up to `size` bytes; `got` < size only at the end of the file.
    [[nodiscard]] bool Read(void* data, std::size_t size, std::size_t& got);
    // The same from byte `offset`, leaving the file position alone; several
    // threads may read one file this way at once.
    [[nodiscard]] bool ReadAt(std::int64_t offset, void* data, std::size_t size,
                              std::size_t& got) const;
    // Writes all `size` bytes; a short write fails with LastError 112 (disk full).
    [[nodiscard]] bool Write(const void* data, std::size_t size, std::size_t& written);
    // Flushes the file's data to the disk (fsync).
    [[nodiscard]] bool Sync();
    [[nodiscard]] bool Close();
    std::int64_t Size() const;
    const std::string& HostPath() const { return hostPath_; }

  private:
    friend class ReplacingFile;
    // From the file position when `offset` < 0.
    [[nodiscard]] bool ReadFrom(std::int64_t offset, void* data, std::size_t size,
                                std::size_t& got) const;
    UniqueFd fd_;  // also holds the flock() that stands for the sharing mode
    std::string hostPath_;
};

// Makes a new, unique, empty file "<prefix>XXXX.tmp" in the folder (created
// with O_EXCL, so two callers never get the same name) and returns its device
// path. Only its owner may read it. (A new version of a file is written with
// ReplacingFile, which makes its own temporary file.)
[[nodiscard]] bool MakeTempFile(std::u16string_view folder, std::u16string_view prefix,
                                std::u16string& out);

// Fails with 5 for a folder, 32 for a file open in a Tessel process.
[[nodiscard]] bool DeleteFile(std::u16string_view path);
// Renames `from` to `to`; fails (LastError 183) when `to` exists.
[[nodiscard]] bool MoveFile(std::u16string_view from, std::u16string_view to);
[[nodiscard]] bool CreateFolder(std::u16string_view path);

struct FolderEntry {
    std::u16string name;
    bool directory = false;
    bool readOnly = false;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;  // seconds since 1970, UTC
    bool hidden = false;               // the host's convention: a name starting with '.'
    // False when the entry could be named but not examined (a folder that can
    // be read but not searched): size, time and readOnly are then unknown.
    bool detailsKnown = false;
    // False when the device name cannot stand for this host name: it holds a
    // backslash (which a device path reads as a folder separator) or does not
    // convert back to the same bytes. Such an entry must not be opened or written.
    bool usable = true;
    // The name is a symbolic link; the rest describes what it leads to.
    bool link = false;
    // Which file or folder it is (of the link's target for a link), so a walk
    // through folders can tell one it has been in already.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Lists a folder with a device wildcard: "\a\b\*.cpp", "\a\*.*" ('*', '?',
// case-insensitive; "*.*" matches every name). "." and ".." are left out.
[[nodiscard]] bool ListFolder(std::u16string_view pattern, std::vector<FolderEntry>& out);
// True when `folder` holds an entry whose host name is `name` exactly, taken
// as one name even where it holds a backslash (which a device path reads as
// a separator): the entry such a name would stand for, but cannot name.
bool HoldsHostName(std::u16string_view folder, std::u16string_view name);
// True when `path`, with every link in it followed, lies inside `folder`
// (also followed) or is that folder.
bool LiesInside(std::u16string_view folder, std::u16string_view path);
// The device's wildcard match of one name: '*', '?', case-insensitive.
bool NoCaseWildMatch(std::u16string_view pattern, std::u16string_view name);

// Test seam for failure paths: after `bytes` more bytes are written through
// File::Write, writes fail with `error` (e.g. ErrDiskFull). -1 switches it off.
void SetWriteFaultAfter(std::int64_t bytes, std::uint32_t error);

}  // namespace platform
