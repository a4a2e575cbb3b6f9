#include "buffer/changecontext.h"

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
