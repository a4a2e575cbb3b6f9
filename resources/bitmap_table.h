#pragma once
// The bitmaps compiled in from resources/bitmaps (generated at build time).

#include <span>

#include "platform/ui/gfx/bitmap.h"

std::span<const platform::BitmapResource> BitmapTable();
