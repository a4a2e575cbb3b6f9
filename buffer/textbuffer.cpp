/*
 * Edits a text held as an array of lines, tells the attached views of each change and hands
 * recorded edits to the undo history. InsertAt, InsertLinesAt and DeleteRange first build the text
 * to record and reserve undo room, then change the lines through InsertRaw, InsertPieces or
 * DeleteRaw, which notify the views and raise the modified state. The record is added after that,
 * and a view's out-of-memory failure is thrown last of all. That order matters: what may fail for
 * lack of memory comes before the first change to a line, so text and history stay in step.
 */
#include "buffer/textbuffer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

void CTextBuffer::SetModifiedState(bool modified) {
    modified_ = modified;
}

int CTextBuffer::LineLength(int line) const {
    if (line < 0 || line >= lines_.Size()) {
        return 0;
    }
    return lines_[line].Length;
}

const char16_t* CTextBuffer::LineText(int line) const {
    if (line < 0 || line >= lines_.Size()) {
        return nullptr;
    }
    // A single-byte line is widened for good: the pointer stays valid until
    // the line changes, as for any other line.
    lines_.Widen(lines_[line]);
    return lines_[line].Units();
}

std::u16string_view CTextBuffer::LineTextIn(int line, std::u16string& scratch) const {
    if (line < 0 || line >= lines_.Size()) {
        return {};
    }
    // Only reads: the state pass calls this on several threads at once.
    const LineRecord& record = lines_[line];
    if (!record.SingleByte) {
        return {record.Units(), static_cast<std::size_t>(record.Length)};
    }
    // A caller that passes the same scratch for line after line reuses its room, but the view it
    // got for the previous single-byte line is overwritten here.
    scratch.clear();
    AppendChars(scratch, record, 0, record.Length);
    return scratch;
}

char16_t* CTextBuffer::WritableLineText(int line) {
    if (line < 0 || line >= lines_.Size()) {
        return nullptr;
    }
    // Writes through the returned pointer are not announced, so NotifyViews would not drop these
    // marks. With the vector empty, LineReadAsAsciiWithoutTab answers false for every line.
    readAscii_.clear();
    lines_.Widen(lines_[line]);
    return lines_[line].Units();
}

// Needs 0 <= from <= to <= Length and checks none of it: a negative difference would turn into a
// huge size. Callers pass positions that ValidPos or ValidRange has accepted.
void CTextBuffer::AppendChars(std::u16string& out, const LineRecord& line, std::int32_t from,
                              std::int32_t to) {
    if (line.SingleByte) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(to - from));
        LineArray::WidenBytes(line.Bytes() + from, static_cast<std::size_t>(to - from),
                              out.data() + at);
    } else {
        out.append(line.Units() + from, line.Units() + to);
    }
}

void CTextBuffer::CopyRange(int startLine, int startChar, int endLine, int endChar,
                            std::u16string& out, std::u16string_view separator) const {
    out.clear();
    if (!ValidRange(startLine, startChar, endLine, endChar)) {
        return;
    }
    if (startLine == endLine) {
        AppendChars(out, lines_[startLine], startChar, endChar);
        return;
    }
    // An upper bound, so the appends below need no regrowth: the first and last lines count in
    // full and one separator is counted too many. For "abc" and "de" from character 1 to character
    // 1 it gives 3 + 2 + 2 + 2 = 9, while the result "bc", CR LF, "d" takes 5.
    std::size_t size = 0;
    for (int i = startLine; i <= endLine; ++i) {
        size += static_cast<std::size_t>(lines_[i].Length) + separator.size();
    }
    out.reserve(size);
    const LineRecord& first = lines_[startLine];
    AppendChars(out, first, startChar, first.Length);
    out.append(separator);
    for (int i = startLine + 1; i < endLine; ++i) {
        AppendChars(out, lines_[i], 0, lines_[i].Length);
        out.append(separator);
    }
    // With endChar 0 this adds nothing and the result ends with the separator, which is how a
    // range that takes in the line break is expressed.
    AppendChars(out, lines_[endLine], 0, endChar);
}

void CTextBuffer::AttachView(CTextBufferView* view) {
    views_.push_back(view);
    // Room for all attached views at once, because the push_back in the handler of NotifyViews
    // runs when memory has just run out and must not allocate.
    staleViews_.reserve(views_.size());
}

void CTextBuffer::DetachView(CTextBufferView* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it != views_.end()) {
        views_.erase(it);
    }
    // A pointer left in staleViews_ would keep ResetViewsIfNotifyFailed sending resets, and would
    // silence a later view that happened to get the same address.
    ForgetStale(view);
}

void CTextBuffer::ForgetStale(CTextBufferView* view) {
    staleViews_.erase(std::remove(staleViews_.begin(), staleViews_.end(), view), staleViews_.end());
}

void CTextBuffer::NotifyViews(CTextBufferView* sourceView, const ChangeContext* context,
                              unsigned hints, int line) {
    ++changeCount_;
    // The flag protects readAscii_ for a single announcement and is lowered by it; the next one
    // empties the marks, even if it reports no more than a changed line flag.
    if (!std::exchange(readAsciiFresh_, false)) {
        readAscii_.clear();
    }
    // By index: a view may detach itself while being told.
    for (std::size_t i = 0; i < views_.size(); ++i) {
        CTextBufferView* view = views_[i];
        // (Found again after the call: a view may detach itself while told.)
        const bool isStale =
            std::find(staleViews_.begin(), staleViews_.end(), view) != staleViews_.end();
        if (isStale && (hints & HINT_RESET) == 0) {
            continue;  // it hears of the text again with its reset
        }
        try {
            view->OnTextChanged(sourceView, context, hints, line);
            if (isStale) {
                ForgetStale(view);
            }
        } catch (const std::bad_alloc&) {
            // The change stands and is recorded first; the editing call
            // then reports the failure. The view may be half-way through
            // its own figures: it starts afresh at once, before it hears of
            // anything else, and when even that fails it hears nothing more
            // until a reset gets through.
            notifyFailed_ = true;
            try {
                view->OnTextChanged(nullptr, nullptr, HINT_RESET, -1);
                if (isStale) {
                    ForgetStale(view);
                }
            } catch (const std::bad_alloc&) {
                if (!isStale) {
                    staleViews_.push_back(view);  // room kept by AttachView
                }
            }
        }
    }
}

void CTextBuffer::ThrowIfNotifyFailed() {
    // The flag is lowered before the throw, so the next edit does not report this failure again.
    if (std::exchange(notifyFailed_, false))
        throw std::bad_alloc();
}

void CTextBuffer::ResetViewsIfNotifyFailed() {
    // The exchange stands first so that it runs in either case. Behind the test of staleViews_ it
    // could be skipped, and the flag left up would make a later, successful edit throw.
    if (std::exchange(notifyFailed_, false) || !staleViews_.empty())
        NotifyViews(nullptr, nullptr, HINT_RESET, -1);
}

// A mask of several bits finds the first line that has at least one of them. The search walks the
// lines from the top, so its cost grows with the text.
int CTextBuffer::FirstLineWithFlag(std::uint32_t mask) const {
    for (int i = 0; i < lines_.Size(); ++i) {
        if (lines_[i].Flags & mask) {
            return i;
        }
    }
    return -1;
}

namespace {
// Subtracting 1 flips the lowest set bit and the zeros below it, so the AND is zero just when no
// higher bit is set: 8 & 7 is 0, but 12 & 11 is 8.
bool SingleBit(std::uint32_t flag) {
    return flag != 0 && (flag & (flag - 1)) == 0;
}
}  // namespace

int CTextBuffer::FindFlaggedLine(std::uint32_t flag) const {
    if (!SingleBit(flag)) {
        return -1;
    }
    return FirstLineWithFlag(flag);
}

// Sets or clears one flag on a line without an undo record and without touching the modified
// state. A flag of zero or several bits, a line outside the text and a flag that already has the
// wanted value all return without an announcement.
void CTextBuffer::ChangeLineFlag(int line, std::uint32_t flag, bool on, bool exclusive) {
    if (!SingleBit(flag)) {
        return;
    }
    // Line -1 stands for the first line that carries the flag. It serves for clearing: with `on`
    // the flag is already set there and nothing happens.
    if (line == -1) {
        line = FirstLineWithFlag(flag);
        if (line == -1) {
            return;
        }
        exclusive = false;
    }
    if (line < 0 || line >= lines_.Size()) {
        return;
    }
    const std::uint32_t old = lines_[line].Flags;
    const std::uint32_t flags = on ? (old | flag) : (old & ~flag);
    if (flags == old) {
        return;
    }
    if (exclusive && on) {
        const int other = FirstLineWithFlag(flag);
        if (other != -1) {
            lines_[other].Flags &= ~flag;
            NotifyViews(nullptr, nullptr, HINT_SINGLELINE | HINT_LINEFLAGS, other);
        }
    }
    lines_[line].Flags = flags;
    NotifyViews(nullptr, nullptr, HINT_SINGLELINE | HINT_LINEFLAGS, line);
}

// The position after the last character counts as valid, so a line of 5 characters has the
// positions 0 to 5 and an empty line has position 0.
bool CTextBuffer::ValidPos(int line, int pos) const {
    return line >= 0 && line < lines_.Size() && pos >= 0 && pos <= lines_[line].Length;
}

bool CTextBuffer::InsertRaw(CTextBufferView* sourceView, int line, int pos,
                            std::u16string_view text, int& endLine, int& endChar) {
    // A position outside the text is refused rather than written through.
    if (readOnly_ || !ValidPos(line, pos)) {
        return false;
    }
    // A text taken from the target line itself would be overwritten or freed
    // while it is inserted; work on a copy.
    // (A single-byte line holds no units to take.)
    std::u16string copy;
    const LineRecord& target = lines_[line];
    // std::less orders pointers into unrelated storage, for which a plain < gives no defined
    // result. Two ranges overlap when each begins before the other ends, and that is what the test
    // checks for the text and the line's storage.
    const std::less<const char16_t*> before;
    const char16_t* storageEnd = target.Units() + (target.Pooled ? target.Length : target.Capacity);
    if (!text.empty() && !target.SingleByte && before(text.data(), storageEnd) &&
        before(target.Units(), text.data() + text.size())) {
        copy.assign(text);
        text = copy;
    }
    // A piece ends at a CR; one LF directly after that CR belongs to the line
    // break. A LF on its own is an ordinary character.
    std::vector<Piece> pieces;
    // For "a", CR LF, "b", CR, "c", LF, "d" the loop yields the pieces {0, 1} and {3, 1}, and the
    // rest becomes {5, 3} with its lone LF kept.
    std::int32_t begin = 0;
    const auto size = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < size; ++i) {
        if (text[i] == u'\r') {
            pieces.push_back({begin, i - begin});
            if (i + 1 < size && text[i + 1] == u'\n') {
                ++i;
            }
            begin = i + 1;
        }
    }
    // Added without a test, so there is at least one piece, as InsertPieces requires. A text that
    // ends in a CR gets an empty last piece: "ab", CR gives {0, 2} and {3, 0}, which opens a new
    // line.
    pieces.push_back({begin, size - begin});
    return InsertPieces(sourceView, line, pos, text, pieces, endLine, endChar);
}

// Expects a position already checked by the caller and a non-empty `pieces`. The first piece
// continues the target line, the others become new lines, and what stood after pos moves to the
// end of the last one. Inserting "X" and "Y" at 2 in "abcd" gives "abX" and "Ycd", with endChar 1,
// the place before the moved tail.
bool CTextBuffer::InsertPieces(CTextBufferView* sourceView, int line, int pos,
                               std::u16string_view text, const std::vector<Piece>& pieces,
                               int& endLine, int& endChar) {
    if (readOnly_) {
        return false;
    }
    // Everything that allocates comes before the first change, so that out
    // of memory (std::bad_alloc) leaves the lines as they were.
    const int added = static_cast<int>(pieces.size()) - 1;
    endLine = line + added;
    if (added == 0) {
        // Within the line: the tail moves up in place, so nothing but the
        // line's room is asked for (none when it was made beforehand).
        const auto count = static_cast<std::size_t>(pieces[0].length);
        LineRecord& target = lines_[line];
        // An empty text leaves the line alone, yet the views are still told and the modified state
        // is still raised below.
        if (count > 0) {
            // The sum is formed in 64 bits so that it cannot wrap before ReserveText sees it.
            lines_.ReserveText(target, std::int64_t{target.Length} + pieces[0].length);
            std::memmove(target.Units() + pos + count, target.Units() + pos,
                         static_cast<std::size_t>(target.Length - pos) * sizeof(char16_t));
            std::memcpy(target.Units() + pos, text.data() + pieces[0].offset,
                        count * sizeof(char16_t));
            target.Length += pieces[0].length;
        }
        endChar = pos + pieces[0].length;
    } else {
        std::u16string tail;
        {
            const LineRecord& target = lines_[line];
            if (target.Length > pos) {
                AppendChars(tail, target, pos, target.Length);
            }
        }
        // The last new line with the tail on it.
        const Piece& end = pieces.back();
        std::u16string last;
        last.reserve(static_cast<std::size_t>(end.length) + tail.size());
        last.assign(text.data() + end.offset, static_cast<std::size_t>(end.length));
        last += tail;
        std::vector<const char16_t*> texts(static_cast<std::size_t>(added));
        std::vector<std::int32_t> lengths(static_cast<std::size_t>(added));
        for (int i = 0; i < added; ++i) {
            texts[i] = text.data() + pieces[i + 1].offset;
            lengths[i] = pieces[i + 1].length;
        }
        // Replaces the bare last piece that the loop stored with the one that carries the tail.
        // `last` must live until InsertLines has returned, since the array holds a pointer into
        // it.
        texts.back() = last.data();
        lengths.back() = static_cast<std::int32_t>(last.size());
        lines_.ReserveText(lines_[line], std::int64_t{pos} + pieces[0].length);
        lines_.InsertLines(line + 1, added, texts.data(), lengths.data());
        // Looked up again after InsertLines, so nothing depends on the records staying where they
        // were. Setting Length to pos then cuts off the tail, which is already on the last new
        // line.
        LineRecord& target = lines_[line];
        target.Length = pos;
        lines_.AppendText(target, text.data() + pieces[0].offset, pieces[0].length);
        endChar = end.length;
    }

    // Positions are written character first, then line, the reverse of this method's parameters.
    // The context lives on the stack, so a view must not keep the pointer after OnTextChanged
    // returns.
    const InsertionContext context({pos, line}, {endChar, endLine});
    NotifyViews(sourceView, &context,
                added > 0 ? (HINT_LENGTHS | HINT_LINECOUNT) : (HINT_LENGTHS | HINT_SINGLELINE),
                line);
    if (!modified_) {
        SetModifiedState(true);
    }
    return true;
}

bool CTextBuffer::DeleteRaw(CTextBufferView* sourceView, int startLine, int startChar, int endLine,
                            int endChar) {
    if (readOnly_ || !ValidRange(startLine, startChar, endLine, endChar)) {
        return false;
    }
    unsigned hints;
    if (startLine == endLine) {
        LineRecord& target = lines_[startLine];
        lines_.Widen(target);  // before the change: it may run out of memory
        // Copying from front to back suits the overlap because the tail moves towards the start.
        // Deleting 1 to 3 in "abcdef" moves "def" to 1 and leaves Length 4.
        std::copy(target.Units() + endChar, target.Units() + target.Length,
                  target.Units() + startChar);
        target.Length -= endChar - startChar;
        hints = HINT_LENGTHS | HINT_SINGLELINE;
    } else {
        const LineRecord& last = lines_[endLine];
        std::u16string tail;
        AppendChars(tail, last, endChar, last.Length);
        // Room first: out of memory leaves the lines as they were.
        lines_.ReserveText(lines_[startLine], std::int64_t{startChar} + std::int64_t(tail.size()));
        lines_.EraseLines(startLine + 1, endLine - startLine);
        LineRecord& target = lines_[startLine];
        target.Length = startChar;
        lines_.AppendText(target, tail.data(), static_cast<std::int32_t>(tail.size()));
        hints = HINT_LENGTHS | HINT_LINECOUNT;
    }
    const DeletionContext context({startChar, startLine}, {endChar, endLine});
    NotifyViews(sourceView, &context, hints, startLine);
    if (!modified_) {
        SetModifiedState(true);
    }
    return true;
}

bool CTextBuffer::InsertAt(CTextBufferView* sourceView, int line, int pos, std::u16string_view text,
                           int& endLine, int& endChar) {
    // Copied first: the record must hold the text as given, also when the
    // caller's text lives in the buffer and the insertion changes it.
    std::u16string owned(text);
    ReserveUndoRecords(1);
    if (!InsertRaw(sourceView, line, pos, owned, endLine, endChar)) {
        return false;
    }
    // Inside an open group the record joins it and the group stays open for its owner; otherwise
    // the edit becomes a group of its own. Opening it after the insertion has succeeded means that
    // a refused one leaves no empty group.
    const bool ownGroup = !inUndoGroup_;
    if (ownGroup) {
        OpenUndoGroup(false);
    }
    RecordChange(true, {pos, line}, {endChar, endLine}, std::move(owned), {});
    if (ownGroup) {
        CloseUndoGroup();
    }
    // Thrown after the record is in place: the caller sees std::bad_alloc although the text has
    // changed, and undo can take that change back.
    ThrowIfNotifyFailed();
    return true;
}

bool CTextBuffer::InsertLinesAt(CTextBufferView* sourceView, int line, int pos,
                                const std::vector<std::u16string>& lines, int& endLine,
                                int& endChar) {
    // The test for an empty list also protects the size computation below, where lines.size() - 1
    // would wrap round.
    if (readOnly_ || lines.empty() || !ValidPos(line, pos)) {
        return false;
    }
    std::size_t size = 2 * (lines.size() - 1);
    for (const std::u16string& l : lines) {
        size += l.size();
    }
    std::u16string text;
    text.reserve(size);
    std::vector<std::int32_t> breaks;
    breaks.reserve(lines.size() - 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            breaks.push_back(static_cast<std::int32_t>(text.size()));
            text += u"\r\n";
        }
        text += lines[i];
    }
    ReserveUndoRecords(1);
    if (!InsertPieces(sourceView, line, pos, text, PiecesAt(breaks, text.size()), endLine,
                      endChar)) {
        return false;
    }
    const bool ownGroup = !inUndoGroup_;
    if (ownGroup) {
        OpenUndoGroup(false);
    }
    RecordChange(true, {pos, line}, {endChar, endLine}, std::move(text), std::move(breaks));
    // In the joined text a CR inside a line looks like a line break, so the record is marked as
    // one whose breaks count. This relies on RecordChange leaving the new record at the back.
    undoRecords_.back().Kind |= UNDO_KEEPS_BREAKS;
    if (ownGroup) {
        CloseUndoGroup();
    }
    ThrowIfNotifyFailed();
    return true;
}

// Each break is the offset of a CR, and the next piece starts 2 further on, past the LF. The lines
// "ab", "" and "c" are joined to 7 units with breaks 2 and 4, which gives {0, 2}, {4, 0} and {6,
// 1}.
std::vector<CTextBuffer::Piece> CTextBuffer::PiecesAt(const std::vector<std::int32_t>& breaks,
                                                      std::size_t textSize) {
    std::vector<Piece> pieces;
    pieces.reserve(breaks.size() + 1);
    std::int32_t begin = 0;
    for (std::int32_t at : breaks) {
        pieces.push_back({begin, at - begin});
        begin = at + 2;
    }
    pieces.push_back({begin, static_cast<std::int32_t>(textSize) - begin});
    return pieces;
}

// An empty range is valid, so DeleteRange accepts one and still notifies, records and returns
// true.
bool CTextBuffer::ValidRange(int startLine, int startChar, int endLine, int endChar) const {
    return ValidPos(startLine, startChar) && ValidPos(endLine, endChar) &&
           (startLine < endLine || (startLine == endLine && startChar <= endChar));
}

bool CTextBuffer::DeleteRange(CTextBufferView* sourceView, int startLine, int startChar,
                              int endLine, int endChar) {
    if (readOnly_ || !ValidRange(startLine, startChar, endLine, endChar)) {
        return false;
    }
    std::u16string text;
    CopyRange(startLine, startChar, endLine, endChar, text);
    std::vector<std::int32_t> breaks;
    if (endLine > startLine) {
        breaks.reserve(static_cast<std::size_t>(endLine - startLine));
        // Offsets of the CRs within `text`, computed from line lengths because a search could hit
        // a CR that is part of a line. For "abcd", "ef", "ghi" from character 2 of the first line,
        // the breaks are 4 - 2 = 2 and 2 + 2 + 2 = 6. The 2 matches the default separator of
        // CopyRange.
        std::int32_t offset = lines_[startLine].Length - startChar;
        for (int i = startLine; i < endLine; ++i) {
            if (i > startLine) {
                offset += 2 + lines_[i].Length;
            }
            breaks.push_back(offset);
        }
    }
    ReserveUndoRecords(1);
    if (!DeleteRaw(sourceView, startLine, startChar, endLine, endChar)) {
        return false;
    }
    const bool ownGroup = !inUndoGroup_;
    if (ownGroup) {
        OpenUndoGroup(false);
    }
    RecordChange(false, {startChar, startLine}, {endChar, endLine}, std::move(text),
                 std::move(breaks));
    if (ownGroup) {
        CloseUndoGroup();
    }
    ThrowIfNotifyFailed();
    return true;
}

// Sets the undo positions to 0 but leaves undoRecords_ alone. Records still present would then
// count as redo steps, so the history must already be empty, as ReleaseAll leaves it.
void CTextBuffer::ResetContentState(int lineEndMode) {
    lineEndMode_ = lineEndMode;
    ready_ = true;
    readOnly_ = false;
    modified_ = false;  // directly: a fresh content is not a user change
    undoLimit_ = 1024;
    undoPosition_ = 0;
    savedPosition_ = 0;
    inUndoGroup_ = false;
    groupStartPending_ = false;
    groupApart_ = false;
}

bool CTextBuffer::InitEmpty(int lineEndMode) {
    if (!lines_.Empty()) {
        ReleaseAll();  // never stack a second content on the first
    }
    // An empty text is one line of length 0. With no line at all ValidPos would refuse every
    // position and nothing could be inserted.
    lines_.PushBack(nullptr, 0);
    origin_ = LoadOrigin();
    ResetContentState(lineEndMode);
    NotifyViews(nullptr, nullptr, HINT_RESET, -1);
    return true;
}

// The views are not told, so what they hold about the text is out of date until a reset such as
// the one from InitEmpty. The modified and read-only flags keep their values.
void CTextBuffer::ReleaseAll() {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<bool>().swap(readAscii_);
    undoRecords_.clear();
    undoRecords_.shrink_to_fit();
    origin_ = LoadOrigin();
    lines_.Clear();  // last: it gives what was freed back to the system
    undoPosition_ = 0;
    savedPosition_ = 0;
    ready_ = false;
}
