#pragma once
// CTextBuffer: the lines of one open file, the only place where that text
// changes. Every change is announced to the attached views with a change
// context; changes made through InsertAt/DeleteRange are recorded for undo.
//
// Texts are counted (std::u16string_view): every UTF-16 unit, U+0000
// included, is an ordinary character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/changecontext.h"
#include "buffer/linearray.h"
#include "buffer/lineend.h"
#include "buffer/textbufferview.h"
#include "buffer/textpos.h"
#include "buffer/undorecord.h"
#include "platform/system/codepage.h"
#include "platform/system/file_stamp.h"

class CTextBuffer {
  public:
    CTextBuffer() = default;
    virtual ~CTextBuffer() = default;  // frees any lines an owner left behind
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;

    // The modified-state hook. The base form stores the value; a document's
    // buffer forwards it to its document instead.
    virtual void SetModifiedState(bool modified);

    // --- Read access ---
    bool IsReady() const { return ready_; }
    bool IsModified() const { return modified_; }
    int LineCount() const { return lines_.Size(); }
    // 0 / null for a line index at or beyond LineCount().
    int LineLength(int line) const;
    // The line's units, not terminated; valid until the next change of the
    // line. A line kept in one byte a character is widened to units for good
    // by this call: readers that go through many lines once (search, replace)
    // use LineTextIn instead.
    const char16_t* LineText(int line) const;
    // The line's units without widening its storage: its own units, or a
    // single-byte line's characters widened into `scratch`. Valid until the
    // next change of the line or of scratch.
    // Never changes the storage, so readers may call it on several threads
    // at once.
    std::u16string_view LineTextIn(int line, std::u16string& scratch) const;
    std::u16string_view LineView(int line) const {
        return {LineText(line), static_cast<std::size_t>(LineLength(line))};
    }
    // For the Basic keyword case correction only, which rewrites letters of a
    // keyword in place: no notification, no undo record, no modified change.
    char16_t* WritableLineText(int line);
    // True when the line held only units below U+0080 other than the tab as
    // the file was read and nothing has changed since (a view measures such
    // a line by its length without reading it again); false when not known.
    bool LineReadAsAsciiWithoutTab(int line) const {
        return line >= 0 && static_cast<std::size_t>(line) < readAscii_.size() &&
               readAscii_[static_cast<std::size_t>(line)];
    }
    std::uint32_t LineFlags(int line) const {
        return line >= 0 && line < lines_.Size() ? lines_[line].Flags : 0;
    }
    const LineRecord& Line(int line) const { return lines_[line]; }

    // Replaces out with the text from (startChar, startLine) up to, not
    // including, (endChar, endLine), with separator between lines (empty for
    // an invalid range).
    void CopyRange(int startLine, int startChar, int endLine, int endChar, std::u16string& out,
                   std::u16string_view separator = u"\r\n") const;

    bool ReadOnlyFlag() const { return readOnly_; }
    void SetReadOnlyFlag(bool readOnly) { readOnly_ = readOnly; }
    int LineEndMode() const { return lineEndMode_; }
    void SetLineEndMode(int mode) { lineEndMode_ = mode; }

    // --- Views ---
    void AttachView(CTextBufferView* view);
    void DetachView(CTextBufferView* view);
    void NotifyViews(CTextBufferView* sourceView, const ChangeContext* context, unsigned hints,
                     int line);
    const std::vector<CTextBufferView*>& Views() const { return views_; }
    // Grows with every announcement: who keeps figures about the text (a
    // status line's selection length) knows when they went stale.
    std::uint64_t ChangeCount() const { return changeCount_; }

    // --- Line flags (numbered bookmarks are bits 0..9) ---
    int FirstLineWithFlag(std::uint32_t mask) const;
    int FindFlaggedLine(std::uint32_t flag) const;
    void ChangeLineFlag(int line, std::uint32_t flag, bool on, bool exclusive);

    // --- Editing. Callers give valid positions, start not after end; the
    // primitives refuse (false, nothing changed) any other. ---
    // Raw forms are for undo and redo; everything else edits through
    // InsertAt and DeleteRange, which record the change.
    bool InsertRaw(CTextBufferView* sourceView, int line, int pos, std::u16string_view text,
                   int& endLine, int& endChar);
    bool DeleteRaw(CTextBufferView* sourceView, int startLine, int startChar, int endLine,
                   int endChar);
    bool InsertAt(CTextBufferView* sourceView, int line, int pos, std::u16string_view text,
                  int& endLine, int& endChar);
    bool DeleteRange(CTextBufferView* sourceView, int startLine, int startChar, int endLine,
                     int endChar);
    // Inserts whole lines as they are: lines[0] goes on at (line, pos), each
    // further one on a line of its own. A CR inside a line stays a character,
    // where InsertAt would break the line there. Recorded like InsertAt.
    bool InsertLinesAt(CTextBufferView* sourceView, int line, int pos,
                       const std::vector<std::u16string>& lines, int& endLine, int& endChar);
    // Replaces in one line the ranges [s, s + length) of `starts` (ascending,
    // not overlapping, length > 0) by `with`, which holds no CR, in one pass
    // over the line and with one notification. Recorded as the deletion and
    // insertion of each run of ranges, so undo and redo restore the line
    // exactly, also where it holds CR characters between the ranges.
    [[nodiscard]] bool ReplaceInLine(CTextBufferView* sourceView, int line,
                                     const std::vector<std::int32_t>& starts, std::int32_t length,
                                     std::u16string_view with);

    // --- Content ---
    // How a big file is loaded on several threads: a file of at least
    // minFileBytes in parts of partBytes, on `threads` threads (0: one a core).
    // Below the threshold one thread was measured as fast: most of a load is
    // the system making the storage's pages present, which gains little from
    // more threads.
    struct LoadSplit {
        std::uint64_t minFileBytes = std::uint64_t{128} << 20;
        std::uint64_t partBytes = std::uint64_t{8} << 20;
        unsigned threads = 0;
    };
    void SetLoadSplit(const LoadSplit& split);
    bool InitEmpty(int lineEndMode);
    void ReleaseAll();
    // path is a device path.
    [[nodiscard]] bool LoadTextFile(std::u16string_view path, int lineEndMode);
    // The same with the bytes read in `page` instead of the active code page.
    [[nodiscard]] bool LoadTextFile(std::u16string_view path, int lineEndMode,
                                    platform::CodePage page);
    // What the text was read from, for whoever keeps a copy of it in terms of
    // the file's bytes: the file's stamp taken before the read, its code page
    // and line-end mode. `fromFile` is false after InitEmpty and ReleaseAll.
    struct LoadOrigin {
        bool fromFile = false;
        std::u16string path;
        platform::FileStamp stamp;
        platform::CodePage page = platform::CodePage::Utf8;
        int lineEndMode = LINEEND_CRLF;
    };
    const LoadOrigin& Origin() const { return origin_; }
    [[nodiscard]] bool StoreTextFile(std::u16string_view path, int lineEndMode, bool clearModified);

    // --- Undo ---
    void OpenUndoGroup(bool merge);
    void CloseUndoGroup();
    // The group just closed is never joined by a merging one: typing after
    // a Replace All is its own step, not part of thousands of replacements.
    void KeepGroupApart() { groupApart_ = true; }
    // The deletion just recorded was made forward from the caret: undoing it
    // puts the caret before the restored text.
    void MarkDeletionForward();
    // Where the history stands, to take back to (for a command that ran out
    // of memory half-way; each primitive either completes with its record
    // or changes nothing): RollBackTo undoes and forgets every group
    // recorded since, closes the open group, and is false when nothing was.
    struct UndoMark {
        int position = 0;
        std::uint64_t trimmed = 0;
    };
    UndoMark Mark() const;
    bool RollBackTo(UndoMark mark);
    bool HasUndo() const { return undoPosition_ > 0; }
    bool HasRedo() const { return undoPosition_ < static_cast<int>(undoRecords_.size()); }
    // Take back / apply again one whole group and report where the caret
    // belongs. While the buffer is read-only both refuse (false) and keep
    // UndoPosition.
    bool UndoStep(TextPos& caret);
    bool RedoStep(TextPos& caret);

    const std::vector<UndoRecord>& UndoRecords() const { return undoRecords_; }
    int UndoPosition() const { return undoPosition_; }
    // -1 once the saved state can no longer be reached by undo or redo.
    int SavedPosition() const { return savedPosition_; }
    int UndoLimit() const { return undoLimit_; }
    bool InUndoGroup() const { return inUndoGroup_; }
    bool GroupStartPending() const { return groupStartPending_; }

  private:
    // One piece of text that goes on a line of its own (after the first).
    struct Piece {
        std::int32_t offset;
        std::int32_t length;
    };
    bool ValidPos(int line, int pos) const;
    // Appends characters [from, to) of a line, in either storage, as units.
    static void AppendChars(std::u16string& out, const LineRecord& line, std::int32_t from,
                            std::int32_t to);
    bool ValidRange(int startLine, int startChar, int endLine, int endChar) const;
    bool InsertPieces(CTextBufferView* sourceView, int line, int pos, std::u16string_view text,
                      const std::vector<Piece>& pieces, int& endLine, int& endChar);
    // The pieces of a text whose lines are joined by CR LF at `breaks`.
    static std::vector<Piece> PiecesAt(const std::vector<std::int32_t>& breaks,
                                       std::size_t textSize);
    void RecordChange(bool insertion, TextPos start, TextPos end, std::u16string text,
                      std::vector<std::int32_t> breaks);
    // Records the replacement of the ranges of one line, joining the
    // replacement record the group already ends with where it can.
    void RecordReplacement(int line, const std::vector<std::int32_t>& starts, std::int32_t length,
                           std::u16string_view with, const char16_t* chars);
    // Takes back (undo) or makes again the replacements of a record.
    void ApplyReplacement(const UndoRecord& r, bool undo, TextPos& caret);
    void ResetContentState(int lineEndMode);
    // A view that ran out of memory while told of a change: the editing call
    // throws std::bad_alloc once the change is recorded; undo and redo reset
    // the views instead.
    void ThrowIfNotifyFailed();
    void ResetViewsIfNotifyFailed();
    void ForgetStale(CTextBufferView* view);
    // Room for `count` more records, so recording a change made never fails.
    void ReserveUndoRecords(std::size_t count);
    void ApplyModifiedRule();

    bool ready_ = false;
    bool readOnly_ = false;
    bool modified_ = false;
    int lineEndMode_ = LINEEND_CRLF;
    // Mutable: reading a single-byte line as units widens its storage.
    mutable LineArray lines_;
    // Per line, as read by the last load; emptied by the first change after it.
    std::vector<bool> readAscii_;
    bool readAsciiFresh_ = false;  // the load's own announcement keeps them
    std::vector<CTextBufferView*> views_;
    std::uint64_t changeCount_ = 0;
    LoadSplit loadSplit_;
    LoadOrigin origin_;

    std::vector<UndoRecord> undoRecords_;
    int undoPosition_ = 0;
    int savedPosition_ = 0;
    int undoLimit_ = 1024;
    bool inUndoGroup_ = false;
    bool groupStartPending_ = false;
    bool notifyFailed_ = false;
    // Views whose reset after running out of memory failed too: they are
    // told nothing but the next reset.
    std::vector<CTextBufferView*> staleViews_;
    std::uint64_t trimmed_ = 0;       // records ever trimmed from the front
    bool groupApart_ = false;         // the newest group takes no merging records
    std::size_t lastGroupStart_ = 0;  // index of the newest record that starts a group
};
