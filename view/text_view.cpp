// CTextView: state, window life cycle, geometry, caret, selection and the
// reaction to buffer changes.

#include "view/text_view.h"

#include <algorithm>
#include <cstring>

#include "buffer/changecontext.h"
#include "platform/ui/application.h"
#include "view/text_rules.h"
#include "view/view_accelerators.h"

CTextView::CTextView() {
    ResetViewState();
}

CTextView::~CTextView() {
    if (Buffer_ != nullptr)
        Buffer_->DetachView(this);
}

// --- virtual operations forwarded to the buffer

int CTextView::LineCount() const {
    // A released buffer (between a document's clear and its reload) shows
    // one empty line too, so no position ever points before line 0.
    return Buffer_ != nullptr ? std::max(Buffer_->LineCount(), 1) : 1;
}

int CTextView::LineLength(int line) const {
    return Buffer_ != nullptr ? Buffer_->LineLength(line) : 0;
}

const char16_t* CTextView::LineText(int line) const {
    return Buffer_ != nullptr ? Buffer_->LineText(line) : nullptr;
}

std::u16string_view CTextView::LineTextIn(int line, std::u16string& scratch) const {
    return Buffer_ != nullptr ? Buffer_->LineTextIn(line, scratch) : std::u16string_view();
}

std::uint32_t CTextView::LineFlags(int line) const {
    if (Buffer_ == nullptr || line < 0 || line >= Buffer_->LineCount())
        return 0;
    return Buffer_->LineFlags(line);
}

void CTextView::TextRange(TextPos from, TextPos to, std::u16string& out) const {
    if (Buffer_ == nullptr) {
        out.clear();
        return;
    }
    Buffer_->CopyRange(from.y, from.x, to.y, to.x, out);
}

CTextBuffer* CTextView::FindOwnBuffer() {
    return nullptr;
}

// --- state

void CTextView::ResetViewState() {
    LineHeightPx = CharWidthPx = -1;
    VisibleLinesCache = VisibleColumnsCache = PreferredColumn = -1;
    FirstVisibleLine = FirstVisibleColumn = 0;
    TabWidth_ = 4;
    AnchorPos = {};
    MarginIcons.reset();
    for (auto& font : Fonts)
        font.reset();
    ResetLineCaches();
    LongLines.clear();
    LongLineColumns.Clear();
    CaretPos = {};
    SelectionFrom = SelectionTo = {};
    MouseSelecting = false;
    HorzScrollHold = false;
    ShowSelectionUnfocused = false;
    if (HasWindow())
        PlaceCaret();
}

void CTextView::AttachBuffer(CTextBuffer* buffer) {
    if (Buffer_ != nullptr)
        Buffer_->DetachView(this);
    Buffer_ = buffer != nullptr ? buffer : FindOwnBuffer();
    if (Buffer_ != nullptr)
        Buffer_->AttachView(this);
    ResetViewState();
    UpdateVertScrollBar(false);
    UpdateHorzScrollBar(false);
}

void CTextView::DetachBuffer() {
    if (Buffer_ == nullptr)
        return;
    Buffer_->DetachView(this);
    Buffer_ = nullptr;
    ResetViewState();
}

// --- window life cycle

bool CTextView::OnCreate() {
    BaseFont = platform::FontDescription{};
    if (!platform::CView::OnCreate())
        return false;
    Accelerators = &ViewAcceleratorTable();
    return true;
}

void CTextView::OnDestroy() {
    DetachBuffer();
    Accelerators = nullptr;
    platform::CView::OnDestroy();
    for (auto& font : Fonts)
        font.reset();
    LineBitmap.reset();
}

void CTextView::InitialUpdate() {
    platform::CView::InitialUpdate();
    AttachBuffer(nullptr);
}

void CTextView::OnSize(platform::Size client) {
    platform::CView::OnSize(client);
    LineBitmap.reset();
    VisibleLinesCache = VisibleColumnsCache = -1;
    UpdateVertScrollBar(false);
    UpdateHorzScrollBar(false);
}

void CTextView::OnFocusGained(platform::Window* previous) {
    platform::CView::OnFocusGained(previous);
    HasFocus = true;
    if (HasSelection())
        RedrawLines(SelectionFrom.y, SelectionTo.y);
    PlaceCaret();
}

void CTextView::OnFocusLost(platform::Window* next) {
    platform::CView::OnFocusLost(next);
    HasFocus = false;
    OnComposition({}, 0);  // what was composed here is given up
    PlaceCaret();
    if (MouseSelecting)
        StopMouseSelection();
}

bool CTextView::PreTranslateMessage(const platform::Message& message) {
    if (message.IsKeyboard() && Accelerators != nullptr && Accelerators->Translate(message, *this))
        return true;
    return platform::CView::PreTranslateMessage(message);
}

bool CTextView::OnCommand(int command, platform::Window* from) {
    // Inside a frame commands travel the frame's route, the view first.
    if (Frame() != nullptr)
        return platform::CView::OnCommand(command, from);
    // On its own the view is the whole route; a disabled command does
    // nothing, also when a key sends it.
    platform::CommandTarget* self = this;
    if (platform::RouteEnabledCommand({&self, 1}, static_cast<std::uint32_t>(command)))
        return true;
    return HandlesCommand(static_cast<std::uint32_t>(command));
}

void CTextView::StartAutoScroll() {
    SetCapture();
    SetTimer(static_cast<int>(AUTOSCROLL_TIMER_ID), static_cast<int>(AUTOSCROLL_PERIOD_MS));
    AutoScrollTimer = AUTOSCROLL_TIMER_ID;
}

void CTextView::StopMouseSelection() {
    ReleaseCapture();
    KillTimer(static_cast<int>(AutoScrollTimer));
    MouseSelecting = false;
}

// --- geometry

void CTextView::SetMarginShown(bool shown) {
    if (MarginShown == shown)
        return;
    MarginShown = shown;
    if (HasWindow()) {
        VisibleColumnsCache = -1;
        Invalidate(true);
        UpdateHorzScrollBar(false);
    }
}

void CTextView::SetBaseFont(const platform::FontDescription& font) {
    std::memcpy(&BaseFont, &font, sizeof(BaseFont));
    VisibleLinesCache = VisibleColumnsCache = CharWidthPx = LineHeightPx = -1;
    LineBitmap.reset();
    for (auto& f : Fonts)
        f.reset();
    if (HasWindow()) {
        UpdateVertScrollBar(false);
        UpdateHorzScrollBar(false);
        Invalidate(true);
    }
}

void CTextView::MeasureFont() {
    const platform::Font* font = FontFor(false, false);
    const platform::Size cell = font->TextExtent(u"X");
    LineHeightPx = cell.height;
    CharWidthPx = cell.width;
    // A font without a usable cell would make every division below fail.
    if (LineHeightPx <= 0)
        LineHeightPx = 1;
    if (CharWidthPx <= 0)
        CharWidthPx = 1;
}

int CTextView::LineHeight() {
    if (LineHeightPx == -1)
        MeasureFont();
    return LineHeightPx;
}

int CTextView::CharWidth() {
    if (CharWidthPx == -1)
        MeasureFont();
    return CharWidthPx;
}

int CTextView::VisibleLineCount() {
    if (VisibleLinesCache == -1)
        VisibleLinesCache = ClientRect().Height() / LineHeight();
    return VisibleLinesCache;
}

int CTextView::VisibleColumnCount() {
    if (VisibleColumnsCache == -1)
        VisibleColumnsCache = (ClientRect().Width() - MarginWidth()) / CharWidth();
    return VisibleColumnsCache;
}

// The one place a line's width in columns is worked out.
int CTextView::MeasureLineColumns(int line) const {
    // Units below U+0080 other than the tab take one column each.
    if (Buffer_ != nullptr && Buffer_->LineReadAsAsciiWithoutTab(line))
        return LineLength(line);
    // Read without widening the line: the widths of every line are measured.
    thread_local std::u16string scratch;
    const std::u16string_view text = LineTextIn(line, scratch);
    const int length = static_cast<int>(text.size());
    if (length >= kLongLineChars)
        return LongLineColumns.ColumnOf(line, text.data(), length, length, TabWidth_);
    return AdvanceColumns(text.data(), length, 0, TabWidth_);
}

int CTextView::LineColumns(int line) {
    if (Widths.Size() == 0)
        Widths.Reset(LineCount());
    if (line < 0 || line >= Widths.Size())
        return MeasureLineColumns(line);
    int width = Widths.Known(line);
    if (width == -1) {
        width = MeasureLineColumns(line);
        Widths.Set(line, width);
    }
    return width;
}

int CTextView::MaxLineColumns() {
    if (Widths.Size() == 0)
        Widths.Reset(LineCount());
    // Measures what is not measured yet: every line the first time, after
    // that nothing, as changes measure the lines they touch.
    for (int i = 0, count = Widths.Size(); !Widths.Complete() && i < count; ++i) {
        if (Widths.Known(i) == -1)
            Widths.Set(i, MeasureLineColumns(i));
    }
    return Widths.Widest();
}

void CTextView::ResetLineCaches() {
    // Given back, not kept: the file before may have had millions of lines.
    std::vector<int>().swap(LineStates);
    LineStatesKnown = 0;
    Widths.Clear();
}

// After a change the line caches follow the text: lines [line, line +
// removed) became `added` lines. The widths of the lines an edit only moves
// move with them; once every line is measured, the new lines are measured
// at once, so the widest line is known without looking at the others.
void CTextView::ReplaceCachedLines(int line, int removed, int added) {
    LineStatesKnown = std::min(LineStatesKnown, line);
    if (!LineStates.empty())
        LineStates.resize(static_cast<std::size_t>(LineCount()), -1);
    if (Widths.Size() == 0)
        return;
    const bool complete = Widths.Complete();
    if (removed == 1 && added == 1)
        Widths.Drop(line);
    else
        Widths.Replace(line, removed, added);
    if (complete) {
        for (int i = line; i < line + added; ++i)
            LineColumns(i);
    }
}

// An edit within `line`: its caches follow, and when the line ends in the
// parse state it ended in before, the states of the lines after it still
// hold, so they stay known and those lines look as they did.
bool CTextView::EditKeepsLaterStates(int line) {
    const int known = LineStatesKnown;
    const bool wasKnown = line < known && line < static_cast<int>(LineStates.size());
    const int before = wasKnown ? LineStates[static_cast<std::size_t>(line)] : -1;
    ReplaceCachedLines(line, 1, 1);
    // A very long line is parsed in windows when painted, not here.
    if (!wasKnown || LineLength(line) >= kLongLineChars)
        return false;
    if (static_cast<int>(LineEndState(line)) != before)
        return false;
    LineStatesKnown = std::max(LineStatesKnown, known);
    return true;
}

int CTextView::ColumnOfChar(int line, int ch) const {
    const int length = LineLength(line);
    if (length >= kLongLineChars)
        return LongLineColumns.ColumnOf(line, LineText(line), length, ch, TabWidth_);
    return AdvanceColumns(LineText(line), std::clamp(ch, 0, length), 0, TabWidth_);
}

int CTextView::CharNearColumn(int line, int column) const {
    if (column == 0)
        return 0;
    const char16_t* chars = LineText(line);
    const int length = LineLength(line);
    int c = 0;
    for (int i = 0; i < length;) {
        const CharStep step = StepChar(chars, length, i, c, TabWidth_);
        if (step.column >= column) {
            // Inside a tab or a wide character: the nearer of its two sides.
            if (chars[i] == u'\t')
                return column <= step.column - TabWidth_ / 2 ? i : i + 1;
            return column < step.column ? i : i + step.units;
        }
        c = step.column;
        i += step.units;
    }
    return length;
}

TextPos CTextView::OnCharBoundary(TextPos p, bool forward) const {
    if (p.y >= 0 && p.y < LineCount() && SplitsSurrogatePair(LineText(p.y), LineLength(p.y), p.x))
        p.x += forward ? 1 : -1;
    return p;
}

TextPos CTextView::PointToPos(platform::Point point) {
    int line = FirstVisibleLine + point.y / LineHeight();
    line = std::max(std::min(line, LineCount() - 1), 0);
    int target = (point.x - MarginWidth()) / CharWidth() + FirstVisibleColumn;
    if (target < 0)
        target = 0;
    const char16_t* chars = LineText(line);
    const int length = LineLength(line);
    int c = 0;
    for (int i = 0; i < length;) {
        const CharStep step = StepChar(chars, length, i, c, TabWidth_);
        if (step.column > target)
            return OnCharBoundary({i, line});
        c = step.column;
        i += step.units;
    }
    return {length, line};
}

TextPos CTextView::NearestPos(platform::Point point) {
    const TextPos under = PointToPos(point);
    const int length = LineLength(under.y);
    if (under.x >= length)
        return PointToPos(Snapped(point));
    // A tab's or a wide character's last cell is still the character: its
    // middle is the cells' middle, not half a cell into the cell clicked.
    const int units = StepChar(LineText(under.y), length, under.x, 0, TabWidth_).units;
    const std::int64_t left = PosToPoint(under).x;
    const std::int64_t right = PosToPoint({under.x + units, under.y}).x;
    return 2 * std::int64_t{point.x} < left + right ? under : TextPos{under.x + units, under.y};
}

platform::Point CTextView::PosToPoint(TextPos pos) {
    // Positions far outside the window stay far outside it, without overflow.
    auto limit = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 28), 1 << 28));
    };
    return {limit(std::int64_t{CharWidth()} * (ColumnOfChar(pos.y, pos.x) - FirstVisibleColumn) +
                  MarginWidth()),
            limit(std::int64_t{LineHeight()} * (pos.y - FirstVisibleLine))};
}

void CTextView::RedrawLines(int first, int last) {
    if (!HasWindow())
        return;
    const platform::Rect client = ClientRect();
    const int height = LineHeight();
    if (last == -1) {
        const int top = height * (first - FirstVisibleLine);
        InvalidateRect({client.left, std::max(top, client.top), client.right, client.bottom},
                       false);
        return;
    }
    if (first > last)
        std::swap(first, last);
    const int top = height * (first - FirstVisibleLine);
    const int bottom = height * (last - FirstVisibleLine + 1);
    // Rows far outside the window are clamped; the band itself is unchanged.
    InvalidateRect({client.left, std::max(top, client.top - height), client.right,
                    std::min(bottom, client.bottom + height)},
                   false);
}

// --- caret and selection

void CTextView::PlaceCaret() {
    // Whatever put it there, the caret never stands inside a character.
    CaretPos = OnCharBoundary(CaretPos);
    FollowCurrentLine();
    FollowBrackets();
    if (!HasWindow())
        return;
    if (HasFocus && ColumnOfChar(CaretPos.y, CaretPos.x) >= FirstVisibleColumn) {
        platform::Application& app = platform::Application::Current();
        app.CreateCaret(*this, 2, LineHeight());
        platform::Point at = PosToPoint(CaretPos);
        // Composing, the caret stands at the input method's cursor in its text.
        at.x += CharWidth() * AdvanceColumns(Composition.data(), CompositionCursor, 0, TabWidth_);
        app.SetCaretPos(at);
        app.ShowCaret();
    } else {
        // Hides the caret only while this view owns it (a dialog's field may
        // own it now).
        platform::Application::Current().HideCaret(*this);
    }
}

void CTextView::OnComposition(std::u16string_view text, int cursor) {
    if (text.empty() && Composition.empty())
        return;
    Composition = std::u16string(text);
    CompositionCursor = std::clamp(cursor, 0, static_cast<int>(Composition.size()));
    RedrawLines(CaretPos.y, CaretPos.y);
    PlaceCaret();
}

void CTextView::MoveCaret(TextPos pos) {
    CaretPos = OnCharBoundary(pos);
    PreferredColumn = ColumnOfChar(pos.y, pos.x);
    PlaceCaret();
}

void CTextView::SelectRange(TextPos from, TextPos to) {
    from = OnCharBoundary(from);
    to = OnCharBoundary(to);
    if (from == SelectionFrom) {
        if (!(to == SelectionTo))
            RedrawLines(to.y, SelectionTo.y);
    } else {
        RedrawLines(from.y, to.y);
        RedrawLines(SelectionFrom.y, SelectionTo.y);
    }
    SelectionFrom = from;
    SelectionTo = to;
    if (HasSelection())
        OfferSelectionSoon();
}

void CTextView::OrderSelection() {
    const bool fromFirst = SelectionFrom.y < SelectionTo.y ||
                           (SelectionFrom.y == SelectionTo.y && SelectionFrom.x < SelectionTo.x);
    SelectionBegin = fromFirst ? SelectionFrom : SelectionTo;
    SelectionEnd = fromFirst ? SelectionTo : SelectionFrom;
}

void CTextView::SelectedRange(TextPos& begin, TextPos& end) {
    OrderSelection();
    begin = SelectionBegin;
    end = SelectionEnd;
}

bool CTextView::IsInSelection(int x, int y) const {
    const TextPos& b = SelectionBegin;
    const TextPos& e = SelectionEnd;
    if (y < b.y || y > e.y)
        return false;
    if (b.y < y && y < e.y)
        return true;
    if (b.y == e.y)
        return b.x <= x && x < e.x;
    if (y == b.y)
        return x >= b.x;
    return x < e.x;
}

// --- change notification

void CTextView::OnTextChanged(CTextBufferView* /*sourceView*/, const ChangeContext* context,
                              unsigned hints, int line) {
    if (hints & (HINT_RESET | HINT_LINECOUNT))
        UpdateGutter();
    if (hints & HINT_RESET) {
        ResetViewState();
        UpdateVertScrollBar(false);
        UpdateHorzScrollBar(false);
        return;
    }
    MoveLongLines(context, hints, line);
    // The rows to repaint: the changed line alone, when nothing below it can
    // look different; else every row from it down.
    int lastRedrawn = -1;
    if (hints & HINT_SINGLELINE) {
        if (hints & HINT_LINEFLAGS) {
            lastRedrawn = line;  // flags change the line's icons only
        } else if (line >= 0 && line < LineCount()) {
            // Without a context (the colouring rules changed) the lines after
            // it may be coloured differently.
            if (context != nullptr && EditKeepsLaterStates(line))
                lastRedrawn = line;
            else
                ReplaceCachedLines(line, 1, 1);
        }
    } else {
        if (line == -1)
            line = 0;
        // An insertion or deletion (it has a context) replaced the lines
        // from `line` on by a different number of lines and left every line
        // after them as it was; any other change may have touched them all.
        const int count = LineCount();
        const int size = Widths.Size() > 0 ? Widths.Size() : count;
        const int delta = count - size;
        const int removed = 1 + std::max(0, -delta);
        const int added = 1 + std::max(0, delta);
        if (context != nullptr && line + removed <= size)
            ReplaceCachedLines(line, removed, added);
        else if (line <= std::min(size, count))
            ReplaceCachedLines(line, size - line, count - line);
        else
            ResetLineCaches();
    }
    RedrawLines(std::max(line, 0), lastRedrawn);
    if (context != nullptr) {
        context->AdjustPos(CaretPos);
        context->AdjustPos(SelectionFrom);
        context->AdjustPos(SelectionTo);
        context->AdjustPos(AnchorPos);
        // A change can join two lone halves into one character.
        SelectionFrom = OnCharBoundary(SelectionFrom);
        SelectionTo = OnCharBoundary(SelectionTo);
        AnchorPos = OnCharBoundary(AnchorPos);
        TextPos top{0, FirstVisibleLine};
        context->AdjustPos(top);
        FirstVisibleLine = top.y;
        PlaceCaret();
    }
    if (hints & HINT_LINECOUNT)
        UpdateVertScrollBar(false);
    if (hints & HINT_LENGTHS) {
        if (!HorzScrollHold)
            UpdateHorzScrollBar(false);
    }
}
