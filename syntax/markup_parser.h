#pragma once
// The mark-up line parser (HTML, XML, server pages).

#include <cstdint>

#include "syntax/c_family_parser.h"
#include "syntax/colour_model.h"
#include "syntax/line_source.h"

// Colours one mark-up line; arguments and result as ColourCFamilyLine. Tags
// are tracked only in painting calls (blocks given), so a line that opens or
// closes a tag may return a different state when blocks is null. The result
// never carries PS_ENTITY.
uint32_t ColourMarkupLine(LineSource& source, uint32_t state, int line, ColourBlock* blocks,
                          int& blockCount, int room);

// The painting pass from a point it reported before on the same text (or the
// line start), as ColourCFamilyLineFrom: points to `stops`, the state at the
// start of the next line returned unless `stopped` comes back true. A step
// looks back up to three characters and ahead one.
uint32_t ColourMarkupLineFrom(LineSource& source, const ParsePoint& from, int line,
                              ColourBlock* blocks, int& blockCount, int room, ParseStops& stops,
                              bool& stopped);
