#pragma once
// CTextView: shows one CTextBuffer in a window. It keeps the scroll position,
// the caret, the selection and the caches that make painting cheap; it
// converts between pixels, screen columns and character positions, paints
// row by row, answers the caret commands, searches, turns mouse input into
// selections, keeps bookmarks and copies to the clipboard. It never edits
// text; the editing view derives from it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/textbuffer.h"
#include "buffer/textbufferview.h"
#include "buffer/textpos.h"
#include "platform/framework/view.h"
#include "platform/ui/accelerator_table.h"
#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/font.h"
#include "platform/ui/gfx/geometry.h"
#include "platform/ui/gfx/image_list.h"
#include "platform/ui/gfx/surface.h"
#include "syntax/c_family_parser.h"
#include "syntax/colour_model.h"
#include "syntax/line_source.h"
#include "view/column_marks.h"
#include "view/line_widths.h"
#include "view/regex_pattern.h"

// Search flags.
inline constexpr unsigned SEARCH_MATCHCASE = 0x01;
inline constexpr unsigned SEARCH_WHOLEWORD = 0x02;
inline constexpr unsigned SEARCH_UP = 0x10;
// The search text is a regular expression (PCRE2, one line at a time).
inline constexpr unsigned SEARCH_REGEX = 0x100;

// Resource and command numbers the view owns.
inline constexpr int IDR_TEXTVIEW_ACCELERATORS = 22901;
inline constexpr int IDB_MARGIN_ICONS = 22902;
inline constexpr unsigned AUTOSCROLL_TIMER_ID = 1001;
inline constexpr unsigned AUTOSCROLL_PERIOD_MS = 100;
// A selection is offered to the desktop once it has stood this long, so a
// burst of Shift+arrows copies it once.
inline constexpr unsigned PRIMARY_TIMER_ID = 1002;
inline constexpr unsigned PRIMARY_DELAY_MS = 200;

inline constexpr std::uint32_t ID_CARET_FIRST = 37100;  // 37100..37125: caret moves
inline constexpr std::uint32_t ID_CARET_LAST = 37125;
inline constexpr std::uint32_t ID_SCROLL_LINE_UP = 37112;
inline constexpr std::uint32_t ID_SCROLL_LINE_DOWN = 37113;
inline constexpr std::uint32_t ID_BOOKMARK_TOGGLE_FIRST = 37200;
inline constexpr std::uint32_t ID_BOOKMARK_TOGGLE_LAST = 37209;
inline constexpr std::uint32_t ID_BOOKMARK_GOTO_FIRST = 37210;
inline constexpr std::uint32_t ID_BOOKMARK_GOTO_LAST = 37219;
inline constexpr std::uint32_t ID_BOOKMARK_OTHER = 37220;
inline constexpr std::uint32_t ID_EDIT_COPY = 57634;
inline constexpr std::uint32_t ID_EDIT_CUT = 57635;
inline constexpr std::uint32_t ID_EDIT_FIND = 57636;
inline constexpr std::uint32_t ID_EDIT_PASTE = 57637;
inline constexpr std::uint32_t ID_EDIT_REPEAT = 57640;
// Shift+F3: the last search again, upwards (the editor view handles it).
inline constexpr std::uint32_t ID_EDIT_FIND_PREVIOUS = 37230;
inline constexpr std::uint32_t ID_EDIT_REPLACE = 57641;
inline constexpr std::uint32_t ID_EDIT_SELECT_ALL = 57642;
inline constexpr std::uint32_t ID_EDIT_UNDO = 57643;
inline constexpr std::uint32_t ID_EDIT_REDO = 57644;

class CTextView : public platform::CView, public CTextBufferView, public LineSource {
  public:
    CTextView();
    ~CTextView() override;
    CTextView(const CTextView&) = delete;
    CTextView& operator=(const CTextView&) = delete;

    // --- virtual operations, in slot order
    virtual int LineCount() const;
    int LineLength(int line) const override;
    virtual int LineColumns(int line);
    const char16_t* LineText(int line) const override;
    // The line's units for a reader that goes through many lines once: a
    // line kept in one byte a character is widened into `scratch`, not in
    // the buffer (see CTextBuffer::LineTextIn).
    std::u16string_view LineTextIn(int line, std::u16string& scratch) const override;
    virtual std::uint32_t LineFlags(int line) const;
    virtual void TextRange(TextPos from, TextPos to, std::u16string& out) const;
    virtual bool ClipboardHasText();
    virtual bool PutOnClipboard(std::u16string_view text);
    virtual bool TakeFromClipboard(std::u16string& out);
    virtual platform::Colour ColourOf(int index) const;
    virtual void LineColourOverride(int line, platform::Colour& back, platform::Colour& fore,
                                    bool& fillToEdge);
    virtual bool IsColourItalic(int index) const;
    virtual bool IsColourBold(int index) const;
    virtual void PaintLine(platform::Surface& dc, const platform::Rect& rect, int line);
    virtual void PaintMargin(platform::Surface& dc, const platform::Rect& rect, int line);
    // The parser hook: `blocks` is null when only the state is wanted, else
    // room for `room` blocks. The base colours nothing.
    virtual std::uint32_t ColourLine(std::uint32_t state, int line, ColourBlock* blocks,
                                     int& blockCount, int room);
    // The parser hook that can start inside a line, for very long lines: false
    // when the view's colouring cannot (the base colours nothing this way).
    virtual bool ColourLineFrom(const ParsePoint& from, int line, ColourBlock* blocks,
                                int& blockCount, int room, ParseStops& stops, bool& stopped,
                                std::uint32_t& endState);
    // The hooks that colour a very long line for what shows of it: the
    // state-only pass that leaves points along the line, and the painting of
    // a window from one of them (LineStatePoints, ColourLineWindow); false
    // and -1 when the view's colouring cannot (the base colours nothing this way).
    virtual bool LineStatePointsFrom(const ParsePoint& from, int line, ParseStops& stops,
                                     bool& stopped, std::uint32_t& endState);
    virtual int ColourLineWindowFrom(const ParsePoint& from, int line, int to, ColourBlock* blocks,
                                     int& blockCount, int room);
    virtual CTextBuffer* FindOwnBuffer();
    void OnTextChanged(CTextBufferView* sourceView, const ChangeContext* context, unsigned hints,
                       int line) override;

    // LineSource for the parsers; Basic keyword case correction writes here.

    // The view's window: both scroll bars, double clicks, no background
    // brush (painting covers every pixel).
    static constexpr unsigned kWindowStyle = platform::WINDOW_VISIBLE | platform::WINDOW_VSCROLL |
                                             platform::WINDOW_HSCROLL |
                                             platform::WINDOW_DOUBLECLICKS;
    unsigned WindowStyle() const override { return kWindowStyle; }
    bool CreateView(platform::Window* parent, const platform::Rect& rect) {
        return Create(parent, rect, kWindowStyle);
    }

    // The framework's initial update: attaches FindOwnBuffer().
    void InitialUpdate() override;

    // --- buffer
    void ResetViewState();
    void AttachBuffer(CTextBuffer* buffer);
    void DetachBuffer();
    CTextBuffer* Buffer() const { return Buffer_; }

    // --- geometry
    int TabWidth() const { return TabWidth_; }
    void SetMarginShown(bool shown);
    bool IsMarginShown() const { return MarginShown; }
    // The Part's margin (20 pixels with its icons, else one), and the line
    // numbers beside it when they are shown.
    int MarginWidth() { return (MarginShown ? 20 : 1) + LineNumberWidth(); }
    // Line numbers in the gutter (the margin is shown with them, for the
    // bookmarks' icons); the caret's line on a background of its own. Both
    // off unless switched on.
    void SetLineNumbersShown(bool shown);
    bool AreLineNumbersShown() const { return LineNumbersShown; }
    void SetCurrentLineShown(bool shown);
    bool IsCurrentLineShown() const { return CurrentLineShown; }
    // The gutter's numbers: as many digit cells as the last line's number
    // needs (at least two), and a gap on either side; 0 when not shown.
    int LineNumberWidth();
    // The bracket beside the caret and its partner framed (off unless
    // switched on); the caret to the partner (the desktop's Ctrl+] and
    // Ctrl+B), on the same side of it as it stood of its own; false when the
    // caret stands by no bracket or its partner is not found.
    void SetBracketsShown(bool shown);
    bool AreBracketsShown() const { return BracketsShown; }
    bool GoToMatchingBracket();
    // `bracket` beside `caret` (the one after it first) and its partner,
    // counted in code only: brackets the colouring puts in comments and
    // strings do not count; `<>` only in mark-up.
    bool FindBracketPair(TextPos caret, TextPos& bracket, TextPos& match);
    static constexpr platform::Colour kBracketFrameColour = platform::Rgb(0, 128, 255);
    void SetBaseFont(const platform::FontDescription& font);
    const platform::FontDescription& GetBaseFont() const { return BaseFont; }
    int LineHeight();
    int CharWidth();
    int VisibleLineCount();
    int VisibleColumnCount();
    int MaxLineColumns();
    int ColumnOfChar(int line, int ch) const;
    int CharNearColumn(int line, int column) const;
    TextPos PointToPos(platform::Point point);
    // The character boundary nearest to a click: past the middle of a
    // character's cells, after it (a tab keeps the half-tab rule of Snapped).
    TextPos NearestPos(platform::Point point);
    // `p` itself, or, when it lies inside a surrogate pair, the pair's start
    // (or its end when `forward`).
    TextPos OnCharBoundary(TextPos p, bool forward = false) const;
    platform::Point PosToPoint(TextPos pos);
    void RedrawLines(int first, int last);

    // --- caret and selection
    void PlaceCaret();
    // The colour of the caret's line while it is highlighted.
    static constexpr platform::Colour kCurrentLineColour = platform::Rgb(255, 250, 215);
    // What the input method composes now; empty when nothing is.
    const std::u16string& CompositionText() const { return Composition; }
    void AllowCaret() { PlaceCaret(); }
    TextPos CaretPosition() const { return CaretPos; }
    void MoveCaret(TextPos pos);
    void SetAnchorPos(TextPos pos) { AnchorPos = OnCharBoundary(pos); }
    TextPos GetAnchorPos() const { return AnchorPos; }
    void SelectRange(TextPos from, TextPos to);
    // The selection goes to the desktop's selected text (the middle button
    // pastes it in any program): soon, or at once.
    void OfferSelectionSoon();
    void OfferSelection();
    void OrderSelection();
    void SelectedRange(TextPos& begin, TextPos& end);
    bool HasSelection() const { return !(SelectionFrom == SelectionTo); }
    bool IsInSelection(int x, int y) const;
    int FirstVisibleLineIndex() const { return FirstVisibleLine; }
    int FirstVisibleColumnIndex() const { return FirstVisibleColumn; }
    int GetPreferredColumn() const { return PreferredColumn; }

    // --- painting
    std::uint32_t LineEndState(int line);
    // Parses that long are split between threads, in parts at least so long.
    static constexpr int kParallelStateLines = 1 << 18;
    static constexpr int kLinesPerPart = 1 << 16;
    const platform::Font* FontFor(bool italic, bool bold);
    int CompositionWidth();  // in pixels
    void PaintComposition(platform::Surface& dc, const platform::Rect& rect);

    // --- caret commands (extend: the selection grows from the anchor)
    void CaretToPrevChar(bool extend);
    void CaretToNextChar(bool extend);
    void CaretToPrevWord(bool extend);
    void CaretToNextWord(bool extend);
    void CaretToPrevLine(bool extend);
    void CaretToNextLine(bool extend);
    void CaretPageUp(bool extend);
    void CaretPageDown(bool extend);
    void CaretToLineStart(bool extend);
    void CaretToLineEnd(bool extend);
    void CaretToTextStart(bool extend);
    void CaretToTextEnd(bool extend);
    TextPos WordEndAfter(int x, int y) const;
    TextPos WordStartBefore(int x, int y) const;

    // --- search
    bool SearchText(std::u16string_view what, TextPos from, unsigned flags, bool wrap,
                    TextPos& found);
    bool SearchTextInRange(std::u16string_view what, TextPos from, TextPos rangeBegin,
                           TextPos rangeEnd, unsigned flags, bool wrap, TextPos& found);
    // Index of the first acceptable occurrence of `what` in `text`, or -1.
    static int FindInString(std::u16string_view text, std::u16string_view what, bool wholeWord);
    bool SelectFound(TextPos start, int length);
    // The length of what the last successful search found (a regular
    // expression's matches differ in length).
    int FoundLength() const { return FoundLength_; }
    // Why the last search found nothing when that was not simply a miss: a
    // regular expression that is not valid, or one that gave up at its match
    // limit. Empty otherwise.
    const std::u16string& SearchError() const { return SearchError_; }
    // The replacement for the match of `what` that starts at `at`: `with`
    // itself, or for a regular expression with its group references filled
    // in. False when no match starts there.
    bool ReplacementAt(std::u16string_view what, std::u16string_view with, unsigned flags,
                       TextPos at, std::u16string& out);
    // The first acceptable match in line `y` at or after `x`: its start, or
    // -1, and its length; the line upper-cased in SearchLine when the case
    // does not matter. The pattern is set up by PrepareSearch.
    int MatchInLine(int y, int x, int& length);
    // Takes the search text and flags for MatchInLine; false (with
    // SearchError set) for a regular expression that is not valid.
    bool PrepareSearch(std::u16string_view what, unsigned flags);
    // The replacement for the regular expression's last match in `text`.
    void ExpandMatch(std::u16string_view with, const char16_t* text, std::u16string& out) const {
        Regex.Expand(with, text, out);
    }

    // --- bookmarks
    void ToggleBookmark(int n);
    void GoToBookmark(int n);

    // --- clipboard
    void CopySelection();
    void SelectWholeText();

    // --- scrolling
    void BringIntoView(int x, int y);
    void BringIntoView(TextPos pos) { BringIntoView(pos.x, pos.y); }
    void UpdateVertScrollBar(bool positionOnly);
    void UpdateHorzScrollBar(bool positionOnly);
    void ScrollLineUp();
    void ScrollLineDown();

    // The editing view holds the horizontal bar still around block indents;
    // the Replace command shows the selection while its dialog has the focus.
    void SetHorzScrollHold(bool hold) { HorzScrollHold = hold; }
    void SetShowSelectionUnfocused(bool show) { ShowSelectionUnfocused = show; }

    // The accelerator table this view translates keys with (none before the
    // window exists or when loading failed).
    const platform::AcceleratorTable* ViewAccelerators() const { return Accelerators; }

    const platform::CommandTable& Commands() const override { return ClassCommands(); }
    static const platform::CommandTable& ClassCommands();

  protected:
    // --- window life cycle and input
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(platform::Size client) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& invalid) override;
    // Painting covers every pixel, so there is nothing to erase.
    bool OnEraseBackground(platform::Surface& /*surface*/) override { return true; }
    void OnFocusGained(platform::Window* previous) override;
    void OnFocusLost(platform::Window* next) override;
    // An input method's text shows at the caret, underlined, until it is
    // committed as typed characters (or given up).
    void OnComposition(std::u16string_view text, int cursor) override;
    void OnVScroll(int code, int position) override;
    void OnHScroll(int code, int position) override;
    bool OnMouseDown(platform::Point point, unsigned modifiers) override;
    bool OnMouseMove(platform::Point point, unsigned modifiers) override;
    bool OnMouseUp(platform::Point point, unsigned modifiers) override;
    bool OnDoubleClick(platform::Point point, unsigned modifiers) override;
    void OnTimer(int timerId) override;
    bool OnCommand(int command, platform::Window* from) override;
    bool PreTranslateMessage(const platform::Message& message) override;

    // --- command handlers
    void CaretCommand(std::uint32_t id);
    void ToggleBookmarkCommand(std::uint32_t id);
    void GoToBookmarkCommand(std::uint32_t id);
    void OtherBookmarkCommand() {}
    void CopyCommand() { CopySelection(); }
    void UpdateCopyCommand(platform::CommandState& state);
    void SelectAllCommand() { SelectWholeText(); }
    void RepeatCommand() {}
    void UpdateRepeatCommand(platform::CommandState& state) { state.Enable(false); }

    // Steps of painting.
    void ExpandRun(const char16_t* chars, int from, int count, int column, std::u16string& out);
    void DrawRun(platform::Surface& dc, platform::Point& origin, const platform::Rect& clip,
                 const char16_t* chars, int from, int count, int& column);
    void DrawRunWithSelection(platform::Surface& dc, platform::Point& origin,
                              const platform::Rect& clip, const char16_t* chars, int from,
                              int count, TextPos runPos, int& column);

    // Platform glue.
    bool HasWindow() const { return Exists(); }
    const platform::Font& WindowFont() const { return platform::Font::Default(); }
    void ScrollVertTo(int newTop);
    void ScrollHorzTo(int newLeft);
    void StartAutoScroll();
    void StopMouseSelection();

    // The colour blocks kept for a very long line and the state after it, as
    // the last paint left them, with the characters they colour (a window
    // from `from` to `to`, or the whole line); false when none are kept or
    // edits are pending.
    bool KeptLineBlocks(int line, std::vector<ColourBlock>& blocks, std::uint32_t& endState,
                        int* from = nullptr, int* to = nullptr) const;
    // The column each of those blocks is painted at.
    bool KeptBlockColumns(int line, std::vector<int>& columns) const;

    // The tail every caret movement ends with.
    void FinishCaretMove(bool extend, bool keepPreferredColumn);
    bool HasOrderedSelection();
    int MeasureLineColumns(int line) const;
    void ResetLineCaches();
    void ReplaceCachedLines(int line, int removed, int added);
    bool EditKeepsLaterStates(int line);
    void MeasureFont();
    // After a change of the line count: more digits widen the gutter.
    void UpdateGutter();
    // Moves the highlight with the caret's line.
    void FollowCurrentLine();
    // Moves the bracket frames with the caret, and paints them on a row.
    void FollowBrackets();
    void FrameBrackets(platform::Surface& dc, int line, int height);
    // Per character of the line: true unless the colouring puts it in a
    // comment or a string (all true for a line too long to colour here).
    void CodeMask(int line, std::vector<bool>& code);

    // Word span of the anchor and the moving end, in text order.
    void WordSpan(TextPos a, TextPos b, TextPos& begin, TextPos& end) const;
    TextPos LineStartOf(int line) const { return {0, line}; }
    TextPos LineEndOf(int line) const;
    platform::Point Snapped(platform::Point point) { return {point.x + CharWidth() / 2, point.y}; }

    // --- fields, in declaration order
    std::unique_ptr<platform::Bitmap> LineBitmap;
    int LineHeightPx = -1;
    int CharWidthPx = -1;
    int TabWidth_ = 4;
    bool MarginShown = true;
    int VisibleLinesCache = -1;
    int VisibleColumnsCache = -1;
    int PreferredColumn = -1;
    bool HasFocus = false;
    std::u16string Composition;  // the input method's text being composed, shown at the caret
    int CompositionCursor = 0;   // in units of Composition
    TextPos AnchorPos;
    platform::FontDescription BaseFont;
    std::array<std::unique_ptr<platform::Font>, 4> Fonts;
    // The parse state at the end of each line; only the first
    // LineStatesKnown are valid (a change makes every later one stale).
    std::vector<int> LineStates;
    int LineStatesKnown = 0;
    void LineStatesInParts(int last);
    LineWidths Widths;
    bool PressedInSelection = false;
    bool MouseSelecting = false;
    bool WordSelecting = false;
    bool LineSelecting = false;
    unsigned AutoScrollTimer = 0;
    TextPos SelectionBegin;
    TextPos SelectionEnd;
    TextPos CaretPos;
    TextPos SelectionFrom;
    TextPos SelectionTo;
    std::unique_ptr<platform::ImageList> MarginIcons;
    CTextBuffer* Buffer_ = nullptr;
    const platform::AcceleratorTable* Accelerators = nullptr;
    bool HorzScrollHold = false;
    bool ShowSelectionUnfocused = false;
    int FirstVisibleLine = 0;
    int FirstVisibleColumn = 0;
    bool LineNumbersShown = false;
    bool BracketsShown = false;
    TextPos ShownBracket{-1, -1};  // framed now; -1 for none
    TextPos ShownMatch{-1, -1};
    bool CurrentLineShown = false;
    int GutterDigits = 0;      // digit cells the line numbers are given now
    int HighlightedLine = -1;  // the caret's line as last painted highlighted

  private:
    // Room the painter lends the parser, grown when a longer line needs it
    // and reused, so no row allocates (a line may be millions of characters).
    std::unique_ptr<ColourBlock[]> BlockRoom;
    int BlockRoomSize = 0;
    // The colour blocks of the very long lines painted lately, with the
    // column each block starts at, so that repainting them (scrolled far
    // right, say, or after a keystroke elsewhere) neither parses millions of
    // characters again nor walks the runs left of the window. Keyed by
    // everything the parse depends on; changes drop or renumber them.
    // Where the language allows (`windowed`), the points are those of the
    // state-only pass and the blocks colour only a window around what
    // shows, painted from the point before it.
    struct LongLineBlocks {
        int line = -1;
        const char16_t* text = nullptr;
        int length = 0;
        std::uint32_t startState = 0;
        int language = 0;
        std::uint32_t endState = 0;
        std::vector<ColourBlock> blocks;
        std::vector<int> columns;
        // Points of the parse every few thousand characters; none when the
        // language is parsed whole only.
        std::vector<ParsePoint> points;
        bool windowed = false;
        // Windowed: the column of each of the first points (measured as far
        // as a paint needed), and the characters the blocks colour.
        std::vector<int> pointColumns;
        int columnsTabWidth = 0;
        int windowFrom = 0;
        int windowTo = 0;
        std::uint64_t lastUse = 0;
        // After edits within the line: text before validBefore is as it
        // was, text from suffixFrom on (as it was numbered) is unchanged and
        // now lies `delta` further on.
        bool stale = false;
        int validBefore = 0;
        int suffixFrom = 0;
        int delta = 0;
    };
    std::vector<LongLineBlocks> LongLines;
    std::uint64_t LongLineUses = 0;
    // The columns of the last very long line measured, for the caret's
    // column and the line's width after each keystroke in it.
    mutable ColumnMarks LongLineColumns;
    static constexpr int kLongLineChars = 16384;
    // Enough for every row of a tall window; the blocks kept are capped
    // (about 100 MB), the line being painted is always kept.
    static constexpr std::size_t kMaxLongLines = 128;
    static constexpr std::size_t kMaxLongLineBlocks = std::size_t{8} << 20;
    LongLineBlocks* KeepLongLine(int line, const char16_t* chars, int length,
                                 std::uint32_t startState, std::uint32_t endState,
                                 const ColourBlock* blocks, int count,
                                 std::vector<ParsePoint> points);
    LongLineBlocks* ParseLongLine(int line, int length, std::uint32_t startState);
    LongLineBlocks* ResumeLongLine(int line, int length, std::uint32_t startState);
    void FinishMending(LongLineBlocks& kept, int line, int length, bool stopped,
                       std::uint32_t endState);
    LongLineBlocks* MendLinePoints(std::vector<LongLineBlocks>::iterator it, int line, int length);
    void ColourShownWindow(LongLineBlocks& kept, int line);
    int PointBeforeColumn(LongLineBlocks& kept, int column);
    void MeasureBlockColumns(LongLineBlocks& kept, std::size_t first, int startColumn = 0);
    void MendBlockColumns(LongLineBlocks& kept, std::size_t first, std::size_t fresh,
                          int unchangedFrom);
    void GrowBlockRoom(int room);
    LongLineBlocks* FindLongLine(int line, const char16_t* chars, int length,
                                 std::uint32_t startState);
    void MoveLongLines(const ChangeContext* context, unsigned hints, int line);

    // Where the pointer was last seen during a selection (client y).
    int PointerY = 0;

    // Expanded run text and the copy of a line a search examines, reused.
    std::u16string RunText;
    std::u16string SearchLine;
    std::u16string SearchWide;  // a single-byte line a search examines, as units
    std::u16string SearchPattern;
    unsigned SearchFlags = 0;
    int SearchLineY = -1;  // the line SearchLine holds, upper-cased
    RegexPattern Regex;
    int FoundLength_ = 0;
    std::u16string SearchError_;
};
