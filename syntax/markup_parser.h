#pragma once
// The mark-up line parser (HTML, XML, server pages).

#include <cstdint>

#include "syntax/colour_model.h"
#include "syntax/line_source.h"

// Colours one mark-up line; arguments and result as ColourCFamilyLine. Tags
// are tracked only in painting calls (blocks given), so a line that opens or
// closes a tag may return a different state when blocks is null. The result
// never carries PS_ENTITY.
uint32_t ColourMarkupLine(LineSource& source, uint32_t state, int line, ColourBlock* blocks,
                          int& blockCount, int room);
