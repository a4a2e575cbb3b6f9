#pragma once
// One recorded change of the undo history.

#include <cstdint>
#include <string>
#include <vector>

#include "buffer/textpos.h"

inline constexpr std::uint32_t UNDO_INSERTION = 0x0001;    // inserted text; clear: deleted text
inline constexpr std::uint32_t UNDO_GROUP_START = 0x0100;  // first record of a group
// An insertion whose line breaks are given by Breaks, not by the CR in Text.
inline constexpr std::uint32_t UNDO_KEEPS_BREAKS = 0x0200;
// A deletion made forward from the caret (the Delete key): its undo puts the
// caret back before the restored text, where it stood.
inline constexpr std::uint32_t UNDO_CARET_BEFORE = 0x0400;
// Replacements in whole lines (a Replace All), kept as what was replaced
// where rather than as the old and new text of each line: Breaks holds the
// length of the replaced ranges, the length of the new text, whether each
// replaced text is kept (1) or all were the same (0), and the number of
// ranges; then for each line the count n of its ranges, the line, its n
// range starts before the replacement, and n again (so the lines can be
// walked both ways). Text holds the new text, then the replaced text once or
// each replaced text in order.
inline constexpr std::uint32_t UNDO_REPLACEMENT = 0x0800;

struct UndoRecord {
    std::uint32_t Kind = 0;
    TextPos Start;
    TextPos End;  // after the inserted text, or the end of the deleted range
    // The inserted text, or the deleted text with its lines joined by CR LF.
    // Counted: any unit, U+0000 included, survives.
    std::u16string Text;
    // Deletions (and insertions marked UNDO_KEEPS_BREAKS): where in Text each
    // joining CR LF starts. A line may itself hold CR or CR LF, so undo and
    // redo put the line breaks back from here instead of splitting Text again.
    std::vector<std::int32_t> Breaks;
};
