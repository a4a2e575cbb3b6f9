#pragma once
// What a file on disk is and how it stands: which file (device and inode)
// and its state (size, last write to the nanosecond). The document keeps the
// stamp of what it loaded or last saved, so it notices another program's
// changes before it writes over them.

#include <cstdint>
#include <string_view>

namespace platform {

struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at a device path (a symbolic link is followed: the
// file written is its target). Nothing there gives a stamp with `exists`
// false; false only when the path cannot be looked at.
bool GetFileStamp(std::u16string_view path, FileStamp& out);

}  // namespace platform
