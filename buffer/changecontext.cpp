#include "buffer/changecontext.h"

#include <algorithm>

void InsertionContext::AdjustPos(TextPos& pos) const {
    if (pos.y < Start.y) {
        return;
    }
    if (pos.y > Start.y) {
        pos.y = pos.y - Start.y + End.y;
        return;
    }
    // A position exactly at the insertion point stays before the new text.
    if (pos.x > Start.x) {
        pos.y = End.y;
        pos.x = pos.x - Start.x + End.x;
    }
}

void DeletionContext::AdjustPos(TextPos& pos) const {
    if (pos.y < Start.y) {
        return;
    }
    if (pos.y > End.y) {
        pos.y -= End.y - Start.y;
        return;
    }
    if (pos.y == End.y && pos.x >= End.x) {
        pos.y = Start.y;
        pos.x = pos.x - End.x + Start.x;
        return;
    }
    if (pos.y == Start.y) {
        if (pos.x > Start.x) {
            pos.x = Start.x;
        }
        return;
    }
    pos = Start;  // inside the deleted range
}

ReplacementContext::ReplacementContext(int line, std::span<const std::int32_t> starts,
                                       std::int32_t oldLength, std::int32_t newLength)
    : ChangeContext({starts.empty() ? 0 : starts.front(), line},
                    {starts.empty() ? 0
                                    : starts.back() + newLength +
                                          static_cast<std::int32_t>(starts.size() - 1) *
                                              (newLength - oldLength),
                     line}),
      Starts(starts),
      OldLength(oldLength),
      NewLength(newLength) {}

void ReplacementContext::AdjustPos(TextPos& pos) const {
    if (pos.y != Start.y || Starts.empty())
        return;
    // Ranges that end before the position move it by their change in length;
    // the first one that holds it (start excluded, end included) takes it to
    // the start of its new text.
    const auto after = std::upper_bound(Starts.begin(), Starts.end(), pos.x - 1);
    const auto before = static_cast<std::int32_t>(after - Starts.begin());
    if (before > 0 && pos.x <= Starts[static_cast<std::size_t>(before - 1)] + OldLength) {
        const std::int32_t held = before - 1;
        pos.x = Starts[static_cast<std::size_t>(held)] + held * (NewLength - OldLength);
        return;
    }
    pos.x += before * (NewLength - OldLength);
}
