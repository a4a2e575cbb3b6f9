// The undo history of CTextBuffer.

#include <algorithm>

#include "buffer/textbuffer.h"

void CTextBuffer::OpenUndoGroup(bool merge) {
    inUndoGroup_ = true;
    groupStartPending_ = !(merge && undoPosition_ > 0 && !groupApart_);
}

void CTextBuffer::CloseUndoGroup() {
    inUndoGroup_ = false;
    // A replacement record grows by doubling while its group is open; the
    // history keeps only what it holds.
    if (!undoRecords_.empty() && (undoRecords_.back().Kind & UNDO_REPLACEMENT) != 0) {
        undoRecords_.back().Breaks.shrink_to_fit();
        undoRecords_.back().Text.shrink_to_fit();
    }
}

void CTextBuffer::RecordChange(bool insertion, TextPos start, TextPos end, std::u16string text,
                               std::vector<std::int32_t> breaks) {
    // Discard redo. A saved state that was only reachable by redo is gone.
    if (undoPosition_ < static_cast<int>(undoRecords_.size())) {
        undoRecords_.resize(static_cast<std::size_t>(undoPosition_));
        if (savedPosition_ > undoPosition_) {
            savedPosition_ = -1;
        }
        if (lastGroupStart_ >= undoRecords_.size()) {
            lastGroupStart_ = undoRecords_.empty() ? 0 : undoRecords_.size() - 1;
            while (lastGroupStart_ > 0 &&
                   !(undoRecords_[lastGroupStart_].Kind & UNDO_GROUP_START)) {
                --lastGroupStart_;
            }
        }
    }
    // Trim the oldest whole group. The saved position moves with the records,
    // so undo never reports an unsaved text as saved. The group this record
    // joins is never trimmed: one action bigger than the limit (indenting a
    // few thousand lines) must stay undoable as a whole, so the list may pass
    // the limit until that action's group is no longer the only one.
    const bool joinsLastGroup = !groupStartPending_ && !undoRecords_.empty();
    // Nothing to trim while the group being joined is the only one; knowing
    // where it starts keeps a replacement of many thousand records linear.
    const bool onlyJoinedGroup = joinsLastGroup && lastGroupStart_ == 0;
    if (static_cast<int>(undoRecords_.size()) >= undoLimit_ && !undoRecords_.empty() &&
        !onlyJoinedGroup) {
        std::size_t j = 1;
        while (j < undoRecords_.size() && !(undoRecords_[j].Kind & UNDO_GROUP_START)) {
            ++j;
        }
        if (j == undoRecords_.size() && joinsLastGroup) {
            j = 0;
        }
        undoRecords_.erase(undoRecords_.begin(), undoRecords_.begin() + static_cast<long>(j));
        trimmed_ += j;
        lastGroupStart_ = lastGroupStart_ >= j ? lastGroupStart_ - j : 0;
        if (savedPosition_ >= 0) {
            savedPosition_ -= static_cast<int>(j);
            if (savedPosition_ < 0) {
                savedPosition_ = -1;
            }
        }
    }
    UndoRecord record;
    record.Kind = insertion ? UNDO_INSERTION : 0;
    // The first record always starts a group, also when trimming just removed
    // the group this one was meant to join.
    if (groupStartPending_ || undoRecords_.empty()) {
        groupStartPending_ = false;
        record.Kind |= UNDO_GROUP_START;
        lastGroupStart_ = undoRecords_.size();
    }
    record.Start = start;
    record.End = end;
    record.Text = std::move(text);
    record.Breaks = std::move(breaks);
    undoRecords_.push_back(std::move(record));
    groupApart_ = false;
    undoPosition_ = static_cast<int>(undoRecords_.size());
}

void CTextBuffer::ApplyModifiedRule() {
    if (modified_ && savedPosition_ == undoPosition_) {
        SetModifiedState(false);
    }
    if (!modified_ && savedPosition_ != undoPosition_) {
        SetModifiedState(true);
    }
}

void CTextBuffer::MarkDeletionForward() {
    if (undoPosition_ > 0 && undoPosition_ == static_cast<int>(undoRecords_.size())) {
        UndoRecord& r = undoRecords_.back();
        if ((r.Kind & UNDO_INSERTION) == 0)
            r.Kind |= UNDO_CARET_BEFORE;
    }
}

bool CTextBuffer::UndoStep(TextPos& caret) {
    if (readOnly_ || undoPosition_ <= 0) {
        return false;
    }
    // Out of memory part-way (the records done so far stay done, and are
    // counted): the modified mark follows them, and a view that missed a
    // change starts afresh.
    const auto settle = [this] {
        ApplyModifiedRule();
        ResetViewsIfNotifyFailed();
    };
    bool groupStart = false;
    try {
        do {
            // Counted back once the record is undone: a record that ran out of
            // memory is still the one to undo next.
            const UndoRecord& r = undoRecords_[static_cast<std::size_t>(undoPosition_ - 1)];
            if (r.Kind & UNDO_REPLACEMENT) {
                ApplyReplacement(r, true, caret);
            } else if (r.Kind & UNDO_INSERTION) {
                DeleteRaw(nullptr, r.Start.y, r.Start.x, r.End.y, r.End.x);
                caret = r.Start;
            } else {
                // Put back exactly the recorded line breaks; the text itself may
                // hold CR characters that were never breaks.
                int endLine = 0;
                int endChar = 0;
                InsertPieces(nullptr, r.Start.y, r.Start.x, r.Text,
                             PiecesAt(r.Breaks, r.Text.size()), endLine, endChar);
                caret = (r.Kind & UNDO_CARET_BEFORE) != 0 ? r.Start : r.End;
            }
            groupStart = (r.Kind & UNDO_GROUP_START) != 0;
            --undoPosition_;
        } while (!groupStart && undoPosition_ > 0);
    } catch (...) {
        settle();
        throw;
    }
    settle();
    return true;
}

bool CTextBuffer::RedoStep(TextPos& caret) {
    const int count = static_cast<int>(undoRecords_.size());
    if (readOnly_ || undoPosition_ >= count) {
        return false;
    }
    const auto settle = [this] {
        ApplyModifiedRule();
        ResetViewsIfNotifyFailed();
    };
    try {
        do {
            const UndoRecord& r = undoRecords_[static_cast<std::size_t>(undoPosition_)];
            if (r.Kind & UNDO_REPLACEMENT) {
                ApplyReplacement(r, false, caret);
            } else if (r.Kind & UNDO_INSERTION) {
                int endLine = 0;
                int endChar = 0;
                if (r.Kind & UNDO_KEEPS_BREAKS) {
                    InsertPieces(nullptr, r.Start.y, r.Start.x, r.Text,
                                 PiecesAt(r.Breaks, r.Text.size()), endLine, endChar);
                } else {
                    InsertRaw(nullptr, r.Start.y, r.Start.x, r.Text, endLine, endChar);
                }
                caret = r.End;
            } else {
                DeleteRaw(nullptr, r.Start.y, r.Start.x, r.End.y, r.End.x);
                caret = r.Start;
            }
            ++undoPosition_;
        } while (undoPosition_ < count &&
                 !(undoRecords_[static_cast<std::size_t>(undoPosition_)].Kind & UNDO_GROUP_START));
    } catch (...) {
        settle();  // as for undo
        throw;
    }
    settle();
    return true;
}

void CTextBuffer::ReserveUndoRecords(std::size_t count) {
    // Grown by half at a time, so one record after another stays linear.
    const std::size_t needed = undoRecords_.size() + count;
    if (needed > undoRecords_.capacity())
        undoRecords_.reserve(std::max(needed, undoRecords_.size() + undoRecords_.size() / 2));
}

CTextBuffer::UndoMark CTextBuffer::Mark() const {
    return {undoPosition_, trimmed_};
}

bool CTextBuffer::RollBackTo(UndoMark mark) {
    inUndoGroup_ = false;
    groupStartPending_ = false;
    // Records trimmed from the front since the mark moved it down with them.
    const std::int64_t start = std::max<std::int64_t>(
        0, std::int64_t{mark.position} - static_cast<std::int64_t>(trimmed_ - mark.trimmed));
    if (undoPosition_ != static_cast<int>(undoRecords_.size()) || undoPosition_ <= start)
        return false;  // nothing recorded since: nothing changed
    // Readable again for the moment: the records are taken back as undo does.
    const bool readOnly = readOnly_;
    readOnly_ = false;
    TextPos caret;
    while (undoPosition_ > start) {
        // A view may have missed the change that failed: they start afresh.
        notifyFailed_ = true;
        UndoStep(caret);
    }
    readOnly_ = readOnly;
    undoRecords_.resize(static_cast<std::size_t>(undoPosition_));
    lastGroupStart_ = undoRecords_.empty() ? 0 : undoRecords_.size() - 1;
    while (lastGroupStart_ > 0 && !(undoRecords_[lastGroupStart_].Kind & UNDO_GROUP_START))
        --lastGroupStart_;
    if (savedPosition_ > undoPosition_)
        savedPosition_ = -1;
    ApplyModifiedRule();
    return true;
}
