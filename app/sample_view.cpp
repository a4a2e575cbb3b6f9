/*
 * Binds the text view to the program's document and main frame: it colours lines, repeats
 * searches, jumps to positions and handles the options and font size commands. InitialUpdate looks
 * up the frame, and the handlers that need it do nothing while it is null. The last search and the
 * editor font live in the frame, the text and the font description in the document, so the view
 * asks for them on each command. Searches and outline jumps end in GoToPosition, and font changes
 * in ApplyFontSize.
 */
#include "app/sample_view.h"

#include "app/recent_places.h"

#include <algorithm>

#include "app/app_resources.h"
#include "app/main_frame.h"
#include "app/sample_doc.h"
#include "dialogs/number_dialogs.h"
#include "dialogs/outline_dialog.h"
#include "platform/framework/win_app.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/message_box.h"
#include "syntax/basic_keywords.h"
#include "syntax/c_family_parser.h"
#include "syntax/markup_parser.h"

const platform::CommandTable& CSampleView::ClassCommands() {
    // Built once, on first use, as a copy of the base view's table with this class's commands
    // added.
    static const platform::CommandTable table =
        platform::CommandTable(&CEditView::ClassCommands())
            .On(ID_FIND_NEXT, &CSampleView::FindNextCommand)
            .On(ID_EDIT_REPEAT, &CSampleView::FindNextDownCommand)
            .OnUpdate(ID_EDIT_REPEAT, &CSampleView::UpdateFindAgain)
            .On(ID_EDIT_FIND_PREVIOUS, &CSampleView::FindPreviousCommand)
            .OnUpdate(ID_EDIT_FIND_PREVIOUS, &CSampleView::UpdateFindAgain)
            .On(ID_EDIT_FIND, &CSampleView::FindCommand)
            .On(ID_FILE_OUTLINE, &CSampleView::OutlineCommand)
            .On(ID_JUMP_TO_LINE, &CSampleView::JumpToLineCommand)
            .On(ID_OPTIONS, &CSampleView::OptionsCommand)
            .On(ID_FONT_LARGER, &CSampleView::FontLargerCommand)
            .On(ID_FONT_SMALLER, &CSampleView::FontSmallerCommand)
            .On(ID_FONT_DEFAULT, &CSampleView::FontDefaultCommand)
            .On(ID_MATCHING_BRACKET, &CSampleView::MatchingBracketCommand);
    return table;
}

// Null without a document or with one of another class, so callers test the result before use.
CSampleDoc* CSampleView::GetSampleDoc() const {
    return dynamic_cast<CSampleDoc*>(GetDocument());
}

// The buffer belongs to the document; the view only gets a pointer to it.
CTextBuffer* CSampleView::FindOwnBuffer() {
    CSampleDoc* doc = GetSampleDoc();
    return doc != nullptr ? &doc->TextBuffer() : nullptr;
}

void CSampleView::InitialUpdate() {
    CTextView::InitialUpdate();
    // Stays null when the surrounding frame is of another class.
    Frame_ = dynamic_cast<CMainFrame*>(Frame());
    if (Frame_ != nullptr)
        Frame_->PlaceView();
    CSampleDoc* doc = GetSampleDoc();
    if (doc != nullptr) {
        // Without an editor font the document's own description stays.
        if (Frame_ != nullptr && Frame_->EditorFont() != nullptr)
            doc->FontDescription() = Frame_->EditorFont()->Description();
        // The description was brought in line with the frame's font just above, so view, document
        // and frame start on the same font.
        SetBaseFont(doc->FontDescription());
    }
    SetMarginShown(false);
    // An option that was never stored reads as 0, so it starts switched off. The names must match
    // those OptionsCommand writes.
    if (platform::CWinApp* app = platform::CWinApp::Current())
        ApplyDesktopOptions(app->ReadProfileNumber(kDesktopOptions, u"LineNumbers", 0) != 0,
                            app->ReadProfileNumber(kDesktopOptions, u"HighlightLine", 0) != 0,
                            app->ReadProfileNumber(kDesktopOptions, u"AutoIndent", 0) != 0,
                            app->ReadProfileNumber(kDesktopOptions, u"MatchBrackets", 0) != 0);
    AllowCaret();
}

void CSampleView::ApplyDesktopOptions(bool lineNumbers, bool highlightLine, bool autoIndent,
                                      bool matchBrackets) {
    SetLineNumbersShown(lineNumbers);
    SetCurrentLineShown(highlightLine);
    SetAutoIndent(autoIndent);
    SetBracketsShown(matchBrackets);
}

// Only Markup has a parser of its own here; every other language, Basic included, goes to the
// C-family one.
std::uint32_t CSampleView::ColourLine(std::uint32_t state, int line, ColourBlock* blocks,
                                      int& blockCount, int room) {
    if (SourceLanguage == Markup)
        return ColourMarkupLine(state, line, blocks, blockCount, room);
    return ColourCFamilyLine(*this, state, line, blocks, blockCount, room);
}

bool CSampleView::ColourLineFrom(const ParsePoint& from, int line, ColourBlock* blocks,
                                 int& blockCount, int room, ParseStops& stops, bool& stopped,
                                 std::uint32_t& endState) {
    return ColourCFamilyLineFrom(*this, from, line, blocks, blockCount, room, stops, stopped,
                                 endState);
}

bool CSampleView::LineStatePointsFrom(const ParsePoint& from, int line, ParseStops& stops,
                                      bool& stopped, std::uint32_t& endState) {
    return LineStatePoints(*this, from, line, stops, stopped, endState);
}

int CSampleView::ColourLineWindowFrom(const ParsePoint& from, int line, int to, ColourBlock* blocks,
                                      int& blockCount, int room) {
    return ColourLineWindow(*this, from, line, to, blocks, blockCount, room);
}

std::uint32_t CSampleView::ColourMarkupLine(std::uint32_t state, int line, ColourBlock* blocks,
                                            int& blockCount, int room) {
    // The leading :: is needed: without it the name finds this member, which takes no view
    // argument, and the call does not compile.
    return ::ColourMarkupLine(*this, state, line, blocks, blockCount, room);
}

// Gives a Basic keyword just typed the spelling of the keyword table. `start` and `end` are
// columns with `end` excluded: a word in columns 4 to 6 comes as 4 and 7. Other languages are left
// alone.
void CSampleView::WordTyped(int line, int start, int end) {
    if (SourceLanguage != Basic || Buffer_ == nullptr)
        return;
    const std::u16string_view* keyword = FindBasicKeyword(LineText(line) + start, end - start);
    // A word already spelt as in the table causes no edit. The comparison runs over the keyword's
    // length, so it relies on the keyword being as long as the typed word.
    if (keyword == nullptr || std::equal(keyword->begin(), keyword->end(), LineText(line) + start))
        return;
    // The same length: every position stays where it is, caret and selection too.
    const TextPos caret = CaretPos, anchor = AnchorPos, from = SelectionFrom, to = SelectionTo;
    if (!Buffer_->ReplaceInLine(this, line, {start}, end - start, *keyword))
        return;
    // Anchor and caret are set after SelectRange, so they end on the saved values whatever it does
    // to them, and a selection made backwards stays backwards.
    SelectRange(from, to);
    AnchorPos = anchor;
    CaretPos = caret;
    PlaceCaret();
}

// Only the row is brought into range, not the column: in a text of 50 lines row 60 becomes 49, and
// without any lines the row becomes 0.
void CSampleView::GoToPosition(TextPos p) {
    const int lines = LineCount();
    if (p.y >= lines)
        p.y = std::max(0, lines - 1);
    if (p.y < 0)
        p.y = 0;
    MoveCaret({0, 0});
    BringIntoView(p);
    // No selection left behind elsewhere: Shift+arrow starts here.
    PlaceCaretAt(p);
    AllowCaret();
}

void CSampleView::FindCommand() {
    if (Frame_ != nullptr)
        Frame_->FindCommand();
}

void CSampleView::FindNextCommand() {
    if (Frame_ != nullptr)
        FindAgain(Frame_->LastSearchFlags());
}

// Clears the direction for this one search; the flags remembered in the frame stay as they were.
void CSampleView::FindNextDownCommand() {
    if (Frame_ != nullptr)
        FindAgain(Frame_->LastSearchFlags() & ~SEARCH_UP);
}

void CSampleView::FindPreviousCommand() {
    if (Frame_ != nullptr)
        FindAgain(Frame_->LastSearchFlags() | SEARCH_UP);
}

// Enabled under the same conditions FindAgain needs to search at all.
void CSampleView::UpdateFindAgain(platform::CommandState& state) {
    state.Enable(Frame_ != nullptr && !Frame_->LastSearchText().empty());
}

void CSampleView::FindAgain(unsigned flags) {
    if (Frame_ == nullptr)
        return;
    const std::u16string what = Frame_->LastSearchText();
    if (what.empty())
        return;
    // Upwards from the start of the selection, so the match just found is not
    // found again; downwards from one past the start of a selection on one
    // line (the last match, whose overlapping successors count too), else
    // from the caret.
    TextPos from = CaretPosition();
    // With "aa" selected at column 0 of "aaaa", a search down starts at column 1 and can find the
    // match there; a search up starts at column 0. One past the start may fall inside a character
    // of two code units, hence OnCharBoundary.
    if (HasSelection()) {
        TextPos begin, end;
        SelectedRange(begin, end);
        from = (flags & SEARCH_UP) != 0 ? begin
               : begin.y == end.y       ? OnCharBoundary({begin.x + 1, begin.y}, true)
                                        : end;
    }
    TextPos found;
    if (SearchText(what, from, flags, true, found)) {
        // Noted before the view takes the focus, so that another window which had it, such as a
        // search box, gets it back once the match is shown.
        platform::Window* focus =
            platform::Application::Exists() ? platform::Application::Current().Focus() : nullptr;
        SetFocus();
        GoToPosition(found);
        // Must come after GoToPosition, which leaves no selection behind.
        SelectFound(found, FoundLength());
        UpdateNow();
        if (focus != nullptr && focus != this && focus->Exists())
            focus->SetFocus();
        return;
    }
    // Empty when the text simply was not found; otherwise the search's own message is shown
    // instead.
    const std::u16string& error = SearchError();
    platform::ShowMessageBox(this,
                             error.empty() ? u"Cannot find the string '" + what + u"'" : error, u"",
                             platform::MessageButtons::Ok, platform::MessageIcon::None);
}

void CSampleView::OutlineCommand() {
    CSampleDoc* doc = GetSampleDoc();
    if (doc == nullptr)
        return;
    COutlineDialog dialog;
    dialog.SetTextBuffer(&doc->TextBuffer());
    if (dialog.DoModal(Frame()) != platform::COMMAND_OK)
        return;
    // Ten lines further may lie past the end; GoToPosition brings that back to the last row.
    const int line = dialog.SelectedLine();
    // First ten lines further, so the entry does not end up on the last row.
    GoToPosition({0, line + 10});
    GoToPosition({0, line});
}

// `n` counts from 1, rows from 0. In a text of 100 lines, 10 puts the caret on row 9 with row 11
// brought into view; 99 gives row 98 and 500 gives row 99, both with row 99 in view.
void CSampleView::JumpToLine(int n) {
    const int lines = LineCount();
    if (lines <= 0)
        return;
    n = std::max(n, 1);
    // Keeps row n + 1 within the text, as the last row is lines - 1.
    if (n <= lines - 2) {
        MoveCaret({0, 0});
        BringIntoView(TextPos{0, n + 1});
        PlaceCaretAt({0, n - 1});
        return;
    }
    // Near or past the end: the requested line when it exists, else the
    // last one, with the end of the text in view.
    const int target = std::min(n, lines) - 1;
    MoveCaret({0, 0});
    BringIntoView(TextPos{0, lines - 1});
    PlaceCaretAt({0, target});
}

void CSampleView::JumpToLineCommand() {
    CJumpToLineDialog dialog;
    // The dialog counts lines from 1; JumpToLine takes the one off again.
    dialog.SetCurrentLine(CaretPosition().y + 1);
    if (dialog.DoModal(Frame()) != platform::COMMAND_OK)
        return;
    JumpToLine(dialog.GetLineNumber());
}

// Counterpart of CSampleDoc::ClearContents, which remembers the caret and the first visible line
// under the file's path.
void CSampleView::RestorePlace() {
    const CSampleDoc* doc = GetSampleDoc();
    RecentPlaces::Place place;
    if (doc == nullptr || doc->PathName().empty() || !RecentPlaces::Find(doc->PathName(), place) ||
        place.caret.y >= LineCount())
        return;  // a line that is gone: the start of the text, as any open
    // The file may have changed since: column 40 on a line now 12 long becomes 12.
    const TextPos caret{std::min(place.caret.x, LineLength(place.caret.y)), place.caret.y};
    ScrollVertTo(std::clamp(place.top, 0, LineCount() - 1));
    PlaceCaretAt(caret);
}

void CSampleView::OptionsCommand() {
    CSampleDoc* doc = GetSampleDoc();
    if (Frame_ == nullptr || doc == nullptr)
        return;
    COptionsDialog dialog;
    dialog.SetInitialFontSize(Frame_->EditorFontSize());
    dialog.LineNumbers = AreLineNumbersShown();
    dialog.HighlightLine = IsCurrentLineShown();
    dialog.AutoIndent = IsAutoIndent();
    dialog.MatchBrackets = AreBracketsShown();
    // Copied before the dialog runs, because it changes these same fields and the writes below
    // compare against them.
    const bool wasNumbers = dialog.LineNumbers, wasHighlight = dialog.HighlightLine,
               wasIndent = dialog.AutoIndent, wasBrackets = dialog.MatchBrackets;
    if (dialog.DoModal(Frame_) != platform::COMMAND_OK)
        return;
    ApplyDesktopOptions(dialog.LineNumbers, dialog.HighlightLine, dialog.AutoIndent,
                        dialog.MatchBrackets);
    if (platform::CWinApp* app = platform::CWinApp::Current()) {
        // Only the switches changed here are written: another window may
        // have written the others since this one read them. The options
        // hold for this run either way; a store that cannot be written
        // leaves the next start on the defaults.
        const auto write = [app](const char16_t* name, bool was, bool now) {
            if (was != now)
                (void)app->WriteProfileNumber(kDesktopOptions, name, now ? 1 : 0);
        };
        write(u"LineNumbers", wasNumbers, dialog.LineNumbers);
        write(u"HighlightLine", wasHighlight, dialog.HighlightLine);
        write(u"AutoIndent", wasIndent, dialog.AutoIndent);
        write(u"MatchBrackets", wasBrackets, dialog.MatchBrackets);
    }
    // The caret and the selection stay, and the caret stays in view.
    ApplyFontSize(dialog.GetChosenFontSize());
    // Another font size changes how much text fits in the window, so the caret may have left the
    // view.
    BringIntoView(CaretPosition());
    PlaceCaret();
}

void CSampleView::FontLargerCommand() {
    if (Frame_ != nullptr)
        StepFontSize(Frame_->EditorFontSize() + 1);
}

void CSampleView::FontSmallerCommand() {
    if (Frame_ != nullptr)
        StepFontSize(Frame_->EditorFontSize() - 1);
}

void CSampleView::FontDefaultCommand() {
    StepFontSize(CMainFrame::kDefaultFontSize);
}

void CSampleView::StepFontSize(int size) {
    // A step beyond a limit is clamped back to the current size, and the test below then returns
    // without making a font.
    size = std::clamp(size, static_cast<int>(COptionsDialog::MIN_FONT_SIZE),
                      static_cast<int>(COptionsDialog::MAX_FONT_SIZE));
    if (Frame_ == nullptr || GetSampleDoc() == nullptr || size == Frame_->EditorFontSize())
        return;
    // The caret stays where it is, as with any desktop editor's zoom keys.
    ApplyFontSize(size);
    BringIntoView(CaretPosition());
}

void CSampleView::ApplyFontSize(int size) {
    CSampleDoc* doc = GetSampleDoc();
    if (Frame_ == nullptr || doc == nullptr)
        return;
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app != nullptr)
        app->BeginWaitCursor();
    std::unique_ptr<platform::Font> font = platform::Font::Create(EditorFontDescription(size));
    if (font) {
        // The description has to be read before the font is moved into the frame, since `font` is
        // null afterwards.
        doc->FontDescription() = font->Description();
        SetBaseFont(doc->FontDescription());
        Frame_->SetEditorFont(std::move(font));
    } else {
        // The view and the frame keep the font they have; the size still counts.
        platform::AppMessageBox(u"Failed to initialize editor font");
    }
    // Also after a failure, so the next larger or smaller step counts on from this size.
    Frame_->SetEditorFontSize(size);
    if (app != nullptr)
        app->EndWaitCursor();
}
