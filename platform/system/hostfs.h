#pragma once
// Helpers shared by the file, path and settings code of this folder only.

#include <string>
#include <string_view>

namespace platform::detail {

// DeviceToHost, with the case-insensitive lookup optionally skipped for the
// last component (a rename to a new spelling of the same name).
std::string DeviceToHostPath(std::u16string_view devicePath, bool lookupLast);

// Sets LastError from errno for a step on `hostPath`: ENOENT becomes 3 (path
// not found) when the folder holding it does not exist either.
void SetPathError(int err, const std::string& hostPath);

// The folder part of a host path ("/" for a file in the root, "." for a bare name).
std::string HostFolderOf(const std::string& hostPath);

// Syncs a folder so a rename in it survives a crash; best effort.
void SyncFolder(const std::string& hostFolder);

}  // namespace platform::detail
