#pragma once
// What one change did, handed to every view so it can move its own positions
// (caret, selection, anchors) across the change. Lives only for the duration
// of the notification.

#include <cstdint>
#include <span>

#include "buffer/textpos.h"

// Hints passed with every change notification.
inline constexpr unsigned HINT_LENGTHS = 0x0001;     // the length of at least one line changed
inline constexpr unsigned HINT_LINECOUNT = 0x0002;   // lines were added or removed
inline constexpr unsigned HINT_SINGLELINE = 0x0100;  // only the given line changed
inline constexpr unsigned HINT_LINEFLAGS = 0x0200;   // only flag bits changed
inline constexpr unsigned HINT_RESET = 0x1000;       // the whole content was replaced

class ChangeContext {
  public:
    ChangeContext(TextPos start, TextPos end) : Start(start), End(end) {}
    virtual ~ChangeContext() = default;

    // Moves a view's position across the change.
    virtual void AdjustPos(TextPos& pos) const = 0;

    TextPos Start;
    TextPos End;
};

// Start = insertion point, End = position after the inserted text.
class InsertionContext : public ChangeContext {
  public:
    using ChangeContext::ChangeContext;
    void AdjustPos(TextPos& pos) const override;
};

// Start and End = the deleted range.
class DeletionContext : public ChangeContext {
  public:
    using ChangeContext::ChangeContext;
    void AdjustPos(TextPos& pos) const override;
};

// Ranges of equal length in one line, each replaced by a text of one length,
// left to right in a single change. Positions move as they would across one
// deletion and one insertion per range in turn: one inside a range or at its
// end goes to the start of its new text. Start and End span the first range's
// start to the end of the last new text. The starts are the old ones.
class ReplacementContext : public ChangeContext {
  public:
    ReplacementContext(int line, std::span<const std::int32_t> starts, std::int32_t oldLength,
                       std::int32_t newLength);
    void AdjustPos(TextPos& pos) const override;

    // What was replaced, for whoever keeps a record of the change (the line is Start.y).
    std::span<const std::int32_t> RangeStarts() const { return Starts; }
    std::int32_t ReplacedLength() const { return OldLength; }
    std::int32_t ReplacementLength() const { return NewLength; }

  private:
    std::span<const std::int32_t> Starts;
    std::int32_t OldLength;
    std::int32_t NewLength;
};
