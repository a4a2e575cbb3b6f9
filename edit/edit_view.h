#pragma once
// CEditView: the text view with editing added. Typing (insert and
// overwrite), Enter, Delete, Backspace, Tab and Shift+Tab with block indent
// and unindent, cut and paste, undo and redo, and the Replace command. Every
// change goes through the buffer's InsertAt and DeleteRange inside undo
// groups, and the caret follows it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "buffer/textbuffer.h"
#include "buffer/textpos.h"
#include "platform/system/progress.h"
#include "view/text_view.h"

// Editing commands of accelerator table 22901.
inline constexpr std::uint32_t ID_EDIT_DELETE_FORWARD = 37000;
inline constexpr std::uint32_t ID_EDIT_DELETE_BACKWARD = 37001;
inline constexpr std::uint32_t ID_EDIT_DELETE_WORD_BACK = 37002;  // bound, handled by nobody
inline constexpr std::uint32_t ID_EDIT_TAB = 37003;
inline constexpr std::uint32_t ID_EDIT_UNTAB = 37004;
inline constexpr std::uint32_t ID_EDIT_OVERWRITE = 37005;

class CEditView : public CTextView {
  public:
    CEditView() = default;

    // --- virtual operations added after the text view's
    // True when a buffer is attached and it is not read-only.
    virtual bool CanEdit() const;
    void OnTextChanged(CTextBufferView* sourceView, const ChangeContext* context, unsigned hints,
                       int line) override;

    // --- typing and deletion
    void OnCharTyped(char16_t code);
    void DeleteForward();
    void DeleteBackward();
    void TabOrIndent();
    // Selects whole lines first to last, anchor at the block's start and the
    // caret at its end, so the next Shift+key or edit acts on the block.
    void SelectBlock(int first, int last);
    void Unindent();
    void ToggleOverwrite() { Overwrite = !Overwrite; }
    // Auto-indent (off unless switched on): Enter gives the new line the
    // blanks and tabs that start the line it breaks (those before the caret),
    // in the Enter's undo step; Backspace with only blanks before the caret
    // takes back one indent level: the spaces back to the previous tab stop.
    void SetAutoIndent(bool on) { AutoIndent = on; }
    bool IsAutoIndent() const { return AutoIndent; }
    bool IsOverwrite() const { return Overwrite; }
    // Deletes the selection and puts the caret at its start; false when
    // nothing was selected.
    bool DeleteSelection();
    // Anchor, both selection ends and the caret to pos, then scrolls to it.
    void PlaceCaretAt(TextPos pos);

    // --- clipboard and undo
    void CutCommand();
    void PasteCommand();
    void UndoCommand();
    void RedoCommand();

    // --- replace
    void ReplaceCommand();
    // Replaces the selection by text and leaves the new text selected; false
    // when nothing was selected or the buffer refused the change.
    bool ReplaceSelection(std::u16string_view text);
    // Replace All: with `selectionFirst` the selection is replaced first and
    // the search goes on after its new text, else it starts at `from`; every
    // later occurrence of `what` (flags as the search takes them, always
    // downwards, never wrapping) is replaced by `with`. The same text and the
    // same last selection as one Replace after another, but each line is
    // rebuilt once, the view moves once at the end, and it is one undo step.
    // False when nothing was replaced; `end` is the end of the last new text.
    // Occurrences starting at `until` or later are left alone. `ReplacedCount`
    // says how many were replaced.
    bool ReplaceAll(std::u16string_view what, std::u16string_view with, unsigned flags,
                    bool selectionFirst, TextPos from, TextPos& end,
                    TextPos until = {INT32_MAX, INT32_MAX});
    int ReplacedCount = 0;
    // Why the last Replace All stopped early (a regular expression at its
    // match limit); empty when it did not.
    std::u16string ReplaceError;
    bool HasSavedSelection() const { return SavedSelectionValid; }

    // A word for the status line ("12 occurrences replaced."), shown until
    // the text changes or the next key or click reaches the view.
    void SetStatusNote(std::u16string note) { StatusNote_ = std::move(note); }
    const std::u16string& StatusNote() const { return StatusNote_; }

    const platform::CommandTable& Commands() const override { return ClassCommands(); }
    static const platform::CommandTable& ClassCommands();

  protected:
    bool OnChar(char16_t ch) override;
    // Keys, clicks and commands may take the caret out of the word being
    // typed, which finishes it.
    bool PreTranslateMessage(const platform::Message& message) override;
    bool OnMouseDown(platform::Point point, unsigned modifiers) override;
    // Pastes the desktop's selected text where the button was pressed.
    bool OnMiddleClick(platform::Point point, unsigned modifiers) override;
    bool OnMouseUp(platform::Point point, unsigned modifiers) override;
    bool OnCommand(int command, platform::Window* from) override;

    // A word the user typed is finished: a character that cannot continue it
    // was typed, or the caret left it. `start` and `end` bound the whole word
    // in `line`; an undo group that joins the typing is open. The editor view
    // corrects keyword case here; the base does nothing.
    virtual void WordTyped(int line, int start, int end);
    // Finishes the word being typed, if any.
    void FinishTypedWord();
    // Finishes it when the caret is no longer in it.
    void FinishTypedWordIfLeft();

    void DeleteForwardCommand() { DeleteForward(); }
    void DeleteBackwardCommand() { DeleteBackward(); }
    void TabCommand() { TabOrIndent(); }
    void UntabCommand() { Unindent(); }
    void OverwriteCommand() { ToggleOverwrite(); }
    void UpdateCutCommand(platform::CommandState& state);
    void UpdatePasteCommand(platform::CommandState& state);
    void UpdateUndoCommand(platform::CommandState& state);
    void UpdateRedoCommand(platform::CommandState& state);

    // The lines a block indent or unindent works on, with the selection
    // grown to cover them whole; false when the selection is on one line.
    bool BlockLines(int& first, int& last);
    // How many spaces Backspace at `p` takes back as one indent level; 0
    // when it deletes one character as usual.
    int IndentLevelBefore(TextPos p) const;
    // Inserts text typed at the caret (overwrite and selection rules applied).
    void InsertTyped(std::u16string_view text, bool merge);
    // Replace All's two ways after the selection: one line at a time, or
    // (when `with` holds a line break) one occurrence at a time. Each gives
    // the last new text's ends and whether it replaced anything.
    // Replace All's progress over its lines, while it runs.
    void AdvanceReplace(int line) {
        if (ReplaceProgress != nullptr)
            ReplaceProgress->Advance(static_cast<std::uint64_t>(std::max(line - ReplaceFirst, 0)));
    }
    platform::Progress* ReplaceProgress = nullptr;
    int ReplaceFirst = 0;
    bool ReplaceInLines(std::u16string_view what, std::u16string_view with, unsigned flags,
                        TextPos from, TextPos until, TextPos& s, TextPos& e);
    // A regular expression's matches, each with its own replacement text.
    bool ReplaceMatchesInLines(std::u16string_view what, std::u16string_view with, unsigned flags,
                               TextPos from, TextPos until, TextPos& s, TextPos& e);
    bool ReplaceEachFound(std::u16string_view what, std::u16string_view with, unsigned flags,
                          TextPos from, TextPos until, TextPos& s, TextPos& e);

    // --- fields
    bool Overwrite = false;
    bool AutoIndent = false;
    bool SavedSelectionValid = false;
    TextPos SavedSelectionFrom;
    TextPos SavedSelectionTo;

  private:
    // Runs `change` as one undo group; when it runs out of memory the group
    // is taken back, the selection is put back and `message` is shown:
    // false. Nothing but the message tells the command apart from one that
    // was never given. (A template: making a std::function could itself
    // fail before anything is guarded.)
    template <typename Change>
    bool ChangeOrTakeBack(std::u16string_view message, Change&& change) {
        const KeptSelection kept = OpenChange();
        try {
            const bool changed = change();
            CloseChange();
            return changed;
        } catch (const std::bad_alloc&) {
            TakeBackChange(kept, message);
            return false;
        }
    }
    struct KeptSelection {
        TextPos anchor, caret, from, to;
        CTextBuffer::UndoMark mark;
    };
    KeptSelection OpenChange();
    void CloseChange();
    void TakeBackChange(const KeptSelection& kept, std::u16string_view message);

    // The first half of a surrogate pair waits for its second half, so the
    // pair goes in as one change and the caret never stands between them.
    char16_t PendingHighSurrogate = 0;
    // Right after the last character typed into the word being typed, or
    // line -1 when no word is being typed. Any change but typing ends it.
    TextPos TypedWordEnd{-1, -1};
    std::u16string StatusNote_;
    bool Typing = false;
    // The word around TypedWordEnd: false when there is none any more.
    bool TypedWordSpan(int& start, int& end) const;
};
