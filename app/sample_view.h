#pragma once
// CSampleView: the editor view the document template makes. The editing
// view bound to the document's buffer, with the parsers plugged in, and the
// application's own view commands: Find (handed to the frame), Find Next,
// File Outline, Jump to Line Number and Options.

#include <cstdint>
#include <string_view>

#include "buffer/textpos.h"
#include "edit/edit_view.h"

class CMainFrame;
class CSampleDoc;

class CSampleView : public CEditView {
  public:
    CSampleView() = default;

    void InitialUpdate() override;
    std::uint32_t ColourLine(std::uint32_t state, int line, ColourBlock* blocks, int& blockCount,
                             int room) override;
    bool ColourLineFrom(const ParsePoint& from, int line, ColourBlock* blocks, int& blockCount,
                        int room, ParseStops& stops, bool& stopped,
                        std::uint32_t& endState) override;
    bool LineStatePointsFrom(const ParsePoint& from, int line, ParseStops& stops, bool& stopped,
                             std::uint32_t& endState) override;
    int ColourLineWindowFrom(const ParsePoint& from, int line, int to, ColourBlock* blocks,
                             int& blockCount, int room) override;
    CTextBuffer* FindOwnBuffer() override;
    // A finished Basic keyword takes the keyword table's capitalisation.
    void WordTyped(int line, int start, int end) override;
    virtual std::uint32_t ColourMarkupLine(std::uint32_t state, int line, ColourBlock* blocks,
                                           int& blockCount, int room);

    CSampleDoc* GetSampleDoc() const;
    CMainFrame* MainFrame() const { return Frame_; }

    // Caret to p (its line cut to the text), scrolled so p is in view from
    // the top of the text down; the selection stays.
    void GoToPosition(TextPos p);
    // Back where the user stood when the file was last closed (RecentPlaces):
    // the same line and character where they still exist, the same top line.
    void RestorePlace();

    void FindCommand();
    void FindNextCommand();
    // F3 and Shift+F3: the last Find's text and options, downwards and
    // upwards whatever direction the Find dialog chose.
    void FindNextDownCommand();
    void FindPreviousCommand();
    void UpdateFindAgain(platform::CommandState& state);
    // Find Next for the last Find's text with these search flags.
    void FindAgain(unsigned flags);
    void OutlineCommand();
    void JumpToLineCommand();
    void OptionsCommand();
    // The desktop's Ctrl+Plus, Ctrl+Minus and Ctrl+0: one point larger,
    // smaller, the default size, within the Options dialog's range; the
    // size is kept as the Options dialog's is.
    void FontLargerCommand();
    void FontSmallerCommand();
    void FontDefaultCommand();
    // The caret to the start of line n (one-based, below 1 is 1) with the
    // line two below in view; numbers past the text go to its last line.
    void JumpToLine(int n);

    const platform::CommandTable& Commands() const override { return ClassCommands(); }
    static const platform::CommandTable& ClassCommands();

    // The switches of Options' second part, kept in a settings section of
    // their own ("Desktop Options": "LineNumbers", "HighlightLine",
    // "AutoIndent"), read when the view starts and written when Options
    // is confirmed.
    static constexpr std::u16string_view kDesktopOptions = u"Desktop Options";
    void ApplyDesktopOptions(bool lineNumbers, bool highlightLine, bool autoIndent,
                             bool matchBrackets);
    // Ctrl+] and Ctrl+B: the caret to the partner of the bracket beside it.
    void MatchingBracketCommand() { GoToMatchingBracket(); }

  private:
    void StepFontSize(int size);
    // The editor font of `size` points for the view and the frame.
    void ApplyFontSize(int size);

    CMainFrame* Frame_ = nullptr;  // the main frame, taken at the initial update
};
