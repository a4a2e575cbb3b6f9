#pragma once
// PNG files of bitmaps (screen snapshots) and back (for tests).

#include <memory>
#include <string>

#include "platform/ui/gfx/bitmap.h"

namespace platform {

// Writes an 8-bit RGB PNG; false (and no half-written file left) on failure,
// with the reason in `why`. A symbolic link is written through to its target;
// anything but a regular file or a new name is refused.
[[nodiscard]] bool WritePng(const Bitmap& bitmap, const std::string& hostPath,
                            std::string* why = nullptr);
// Null when the file is missing or not a PNG.
std::unique_ptr<Bitmap> ReadPng(const std::string& hostPath);

}  // namespace platform
