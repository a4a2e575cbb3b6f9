#pragma once
// Device paths ('\' separated, '\' alone is the root, "\My Documents" the
// user's folder) and their host counterparts. Code above the platform layer
// sees only device paths.

#include <string>
#include <string_view>

namespace platform {

// The host folder behind "\My Documents": $TESSEL_DOCUMENTS, else
// $XDG_DOCUMENTS_DIR, else $HOME/Documents when it exists, else $HOME.
std::string DocumentsFolder();

// Device -> host. '/' is accepted as a separator as well; a path without a
// leading separator starts at the root, as on the device; "" gives "". Components that do
// not exist with their exact case are looked up case-insensitively in their
// folder, so "\Work\StdAfx.cpp" finds /work/stdafx.cpp. A path holding a
// surrogate half that no host name can store gives "" (it names no file).
std::string DeviceToHost(std::u16string_view devicePath);

// Host -> device, for paths from the command line and the host: relative paths
// are resolved against the working directory first; a path inside the
// documents folder comes back under "\My Documents". "" for a relative path
// when the working folder has no name (see HostPathResolves).
std::u16string HostToDevice(std::string_view hostPath);

// False for a relative path while the working folder has no name: it was
// deleted, or its path is longer than the system allows.
bool HostPathResolves(std::string_view hostPath);

// False when no device path names this host file, so HostToDevice would name
// another: a component holds a backslash (a separator on the device) or bytes
// that do not read back the same.
bool DeviceCanName(std::string_view hostPath);

// A device path as the host writes it, for the user to read: "/" separators,
// "\My Documents" as the documents folder, the home folder as "~"
// ("\My Documents\src\a.cpp" -> "~/Documents/src/a.cpp", "\usr\x" -> "/usr/x").
// No disk is read. A bare name and a path with a drive letter (written on
// another system) come back as given.
std::u16string ShownPath(std::u16string_view devicePath);

}  // namespace platform
