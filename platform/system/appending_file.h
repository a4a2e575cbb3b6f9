#pragma once
// Growing a file by whole blocks: a block that cannot be written whole (a
// full disk, an error) is taken back, so the file ends with the last whole
// block and never with part of one. For logs that are read up to the last
// whole record, such as the recovery journal.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Appends `size` bytes to the regular file at `host`, which must exist and be
// this user's alone (see IsTrusted); a link there is refused. The bytes are
// on the disk when it returns true. On failure the file is cut back to its
// size before the call and LastError says why. `sizeAfter`, when given,
// receives the file's size afterwards.
[[nodiscard]] bool AppendToHostFile(const std::string& host, const void* data, std::size_t size,
                                    std::uint64_t* sizeAfter = nullptr);

// Renames `from` to `to` in one step, replacing a file at `to`; false with LastError.
[[nodiscard]] bool RenameHostFile(const std::string& from, const std::string& to);

}  // namespace platform
