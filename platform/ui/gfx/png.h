#pragma once
// PNG files of bitmaps (screen snapshots) and back (for tests).

#include <memory>
#include <string>

#include "platform/ui/gfx/bitmap.h"

namespace platform {

// Writes an 8-bit RGB PNG; false (and no half-written file left) on failure.
bool WritePng(const Bitmap& bitmap, const std::string& hostPath);
// Null when the file is missing or not a PNG.
std::unique_ptr<Bitmap> ReadPng(const std::string& hostPath);

}  // namespace platform
