// CTextView painting: one row at a time into a reused one-row bitmap, the
// margin, the coloured runs, the selection and the line-end cell; the cache
// of parse states and the fonts.

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "view/text_rules.h"
#include "view/text_view.h"

namespace {

// The 14 flag masks of the margin icons, in priority order; the index of the
// first one a line carries is its icon.
constexpr std::uint32_t kMarginIconMasks[14] = {
    1u << 16, 1u << 17, 1u << 18, 0x2,   0x4,   0x8, 0x10,
    0x20,     0x40,     0x80,     0x100, 0x200, 0x1, 1u << 19,
};
constexpr int kNoImageIcon = 13;
// The numbered bookmarks' flags, and their mark when the margin is hidden.
constexpr std::uint32_t kBookmarkMask = 0x3FF;
constexpr platform::Colour kBookmarkEdgeColour = platform::Rgb(0, 96, 192);

// Every character takes one cell, so one the font has nothing to show for
// still has to be visible: C0 controls become their control-picture symbols.
inline char16_t Visible(char16_t c) {
    if (c < 0x20)
        return static_cast<char16_t>(0x2400 + c);
    if (c == 0x7F)
        return 0x2421;
    return c;
}

}  // namespace

platform::Colour CTextView::ColourOf(int index) const {
    const DefaultColour d = DefaultColourOf(index);
    switch (d.Source) {
        case ColourSource::SystemWindow:
            return platform::SystemColour(platform::SystemColourIndex::Window);
        case ColourSource::SystemWindowText:
            return platform::SystemColour(platform::SystemColourIndex::WindowText);
        case ColourSource::SystemScrollBar:
            return platform::SystemColour(platform::SystemColourIndex::ScrollBar);
        case ColourSource::Fixed:
            break;
    }
    return d.Rgb;
}

bool CTextView::IsColourItalic(int /*index*/) const {
    return false;
}
bool CTextView::IsColourBold(int /*index*/) const {
    return false;
}

std::uint32_t CTextView::ColourLine(std::uint32_t /*state*/, int /*line*/, ColourBlock* /*blocks*/,
                                    int& /*blockCount*/, int /*room*/) {
    return 0;
}

void CTextView::LineColourOverride(int line, platform::Colour& back, platform::Colour& fore,
                                   bool& fillToEdge) {
    const std::uint32_t flags = LineFlags(line);
    if (flags & (1u << 16))
        back = platform::Rgb(0, 128, 0);
    else if (flags & (1u << 17))
        back = platform::Rgb(255, 0, 0);
    else if (flags & (1u << 19))
        back = platform::Rgb(128, 128, 0);
    else {
        back = fore = platform::kNoColour;
        fillToEdge = false;
        return;
    }
    fore = platform::Rgb(255, 255, 255);
    fillToEdge = true;
}

const platform::Font* CTextView::FontFor(bool italic, bool bold) {
    std::unique_ptr<platform::Font>& slot = Fonts[(italic ? 2 : 0) + (bold ? 1 : 0)];
    if (slot == nullptr) {
        BaseFont.italic = italic ? 1 : 0;
        BaseFont.weight = bold ? platform::kFontWeightBold : platform::kFontWeightNormal;
        slot = platform::Font::Create(BaseFont);
        if (slot == nullptr)
            return &WindowFont();
    }
    return slot.get();
}

std::uint32_t CTextView::LineEndState(int line) {
    if (LineStates.empty())
        LineStates.assign(static_cast<std::size_t>(LineCount()), -1);
    const int size = static_cast<int>(LineStates.size());
    line = std::min(line, size - 1);
    if (line < 0)
        return 0;
    // States are known for a run of lines from the top: the parse goes on
    // from the end of that run.
    if (line + 1 - LineStatesKnown >= kParallelStateLines)
        LineStatesInParts(line);
    std::uint32_t state =
        LineStatesKnown > 0 ? static_cast<std::uint32_t>(LineStates[LineStatesKnown - 1]) : 0;
    for (; LineStatesKnown <= line; ++LineStatesKnown) {
        int scratch = 0;
        state = ColourLine(state, LineStatesKnown, nullptr, scratch, 0);
        LineStates[static_cast<std::size_t>(LineStatesKnown)] = static_cast<int>(state);
    }
    return static_cast<std::uint32_t>(LineStates[static_cast<std::size_t>(line)]);
}

// The states of the lines from the first unknown one to `last` on several
// threads: each part but the first starts as if in ordinary code; where the
// part before it ends in another state, its lines are parsed again from
// that state until one ends as the part found, after which the rest must.
// The languages whose state-only pass reads a line without keeping a widened
// copy only (mark-up and Markdown read it as units, which may widen it).
void CTextView::LineStatesInParts(int last) {
    if (SourceLanguage == Markup || SourceLanguage == Markdown)
        return;
    const int first = LineStatesKnown;
    const int count = last + 1 - first;
    const int parts = std::min(static_cast<int>(std::min(std::thread::hardware_concurrency(), 8u)),
                               count / kLinesPerPart);
    if (parts < 2)
        return;
    std::vector<int> from(static_cast<std::size_t>(parts) + 1);
    for (int k = 0; k <= parts; ++k)
        from[static_cast<std::size_t>(k)] =
            first + static_cast<int>(std::int64_t{count} * k / parts);
    auto parse = [this](int begin, int end, std::uint32_t state, bool converge) {
        for (int i = begin; i < end; ++i) {
            int scratch = 0;
            state = ColourLine(state, i, nullptr, scratch, 0);
            int& known = LineStates[static_cast<std::size_t>(i)];
            if (converge && known == static_cast<int>(state))
                return;
            known = static_cast<int>(state);
        }
    };
    // A part whose thread failed (no thread, no memory) is parsed here after.
    std::vector<char> done(static_cast<std::size_t>(parts), 0);
    std::vector<std::thread> helpers;
    try {
        for (int k = 1; k < parts; ++k) {
            helpers.emplace_back([&, k] {
                try {
                    parse(from[static_cast<std::size_t>(k)], from[static_cast<std::size_t>(k) + 1],
                          0, false);
                    done[static_cast<std::size_t>(k)] = 1;
                } catch (...) {
                }
            });
        }
    } catch (const std::system_error&) {
        // No more threads: the parts without one are parsed below.
    }
    auto joinAll = [&] {
        for (std::thread& helper : helpers)
            helper.join();
    };
    try {
        parse(first, from[1], first > 0 ? static_cast<std::uint32_t>(LineStates[first - 1]) : 0,
              false);
    } catch (...) {
        joinAll();
        throw;
    }
    joinAll();
    for (int k = 1; k < parts; ++k) {
        const std::size_t part = static_cast<std::size_t>(k);
        const std::uint32_t state = static_cast<std::uint32_t>(LineStates[from[part] - 1]);
        if (!done[part])
            parse(from[part], from[part + 1], state, false);
        else if (state != 0)
            parse(from[part], from[part + 1], state, true);
    }
    LineStatesKnown = last + 1;
}

void CTextView::OnPaint(platform::Surface& dc, const platform::Rect& invalid) {
    const platform::Rect client = ClientRect();
    const int lineCount = LineCount();
    const int height = LineHeight();
    OrderSelection();

    platform::Surface memory = platform::Surface::CreateCompatible(dc);
    if (LineBitmap == nullptr)
        LineBitmap = platform::Surface::CreateCompatibleBitmap(dc, std::max(client.Width(), 1),
                                                               std::max(height, 1));
    if (LineBitmap == nullptr)
        return;
    memory.SelectBitmap(LineBitmap.get());

    platform::Rect row{client.left, client.top, client.right, client.top + height};
    const platform::Rect margin{0, 0, MarginWidth(), height};
    const platform::Rect text{MarginWidth(), 0, client.Width(), height};
    // Only the rows that need it are drawn: a keystroke repaints a row or two.
    const int skipped = std::max(0, (invalid.top - client.top) / std::max(height, 1));
    row = row.Offset(0, skipped * height);
    const int bottom = std::min(client.bottom, invalid.bottom);
    for (int line = FirstVisibleLine + skipped; row.top < bottom; ++line) {
        const int painted = line < lineCount ? line : -1;
        PaintMargin(memory, margin, painted);
        PaintLine(memory, text, painted);
        FrameBrackets(memory, painted, height);
        // Without the margin a bookmark still shows: a bar at the left edge.
        if (!MarginShown && painted >= 0 && (LineFlags(painted) & kBookmarkMask) != 0)
            memory.FillRect({0, 0, 3, height}, kBookmarkEdgeColour);
        if (painted == CaretPos.y && !Composition.empty()) {
            // The text after the caret makes room for the composition, as it
            // will once the composition is committed.
            const int at = std::clamp(PosToPoint(CaretPos).x, text.left, text.right);
            const int width = CompositionWidth();
            dc.Copy({row.left, row.top, row.left + at, row.bottom}, memory, {0, 0});
            dc.Copy({row.left + at + width, row.top, row.right, row.bottom}, memory, {at, 0});
            PaintComposition(memory, text);
            dc.Copy(
                platform::Rect{row.left + at, row.top, row.left + at + width, row.bottom}.Intersect(
                    row),
                memory, {at, 0});
        } else {
            dc.Copy(row, memory, {0, 0});
        }
        row = row.Offset(0, height);
    }
    memory.SelectBitmap(nullptr);
}

int CTextView::CompositionWidth() {
    return CharWidth() *
           AdvanceColumns(Composition.data(), static_cast<int>(Composition.size()), 0, TabWidth_);
}

void CTextView::PaintComposition(platform::Surface& dc, const platform::Rect& rect) {
    // At the caret, in the text colours and underlined, as it will stand
    // once committed. The fills come first: a fill wipes what is drawn under it.
    const platform::Point at = PosToPoint(CaretPos);
    const int width = CompositionWidth();
    const platform::Rect area =
        platform::Rect{at.x, rect.top, at.x + width, rect.bottom}.Intersect(rect);
    if (area.IsEmpty())
        return;
    dc.FillRect(area, ColourOf(CLR_BACKGROUND));
    dc.FillRect({area.left, area.bottom - 2, area.right, area.bottom - 1}, ColourOf(CLR_TEXT));
    dc.SelectFont(FontFor(false, false));
    dc.SetTextColour(ColourOf(CLR_TEXT));
    dc.DrawText({at.x, rect.top}, Composition, rect, platform::TextBackground::Transparent);
}

void CTextView::PaintMargin(platform::Surface& dc, const platform::Rect& rect, int line) {
    if (!MarginShown) {
        dc.FillRect(rect, ColourOf(CLR_BACKGROUND));
        return;
    }
    dc.FillRect(rect, ColourOf(CLR_MARGIN));
    if (line < 0)
        return;
    if (LineNumbersShown) {
        // Right-aligned before the gap at the text; the caret's line in black.
        char16_t digits[12];
        int first = 12;
        for (int n = line + 1; n > 0 && first > 0; n /= 10)
            digits[--first] = static_cast<char16_t>(u'0' + n % 10);
        const std::u16string_view number(digits + first, static_cast<std::size_t>(12 - first));
        const platform::Font* before = dc.SelectFont(FontFor(false, false));
        dc.SetTextColour(line == CaretPos.y ? platform::Rgb(0, 0, 0)
                                            : platform::Rgb(128, 128, 128));
        dc.SetBackColour(ColourOf(CLR_MARGIN));
        const int width = static_cast<int>(number.size()) * CharWidth();
        dc.DrawText({rect.right - 4 - width, rect.top}, number, rect);
        dc.SelectFont(before);
    }
    const std::uint32_t flags = LineFlags(line);
    int icon = -1;
    for (int i = 0; i < 14; ++i) {
        if (flags & kMarginIconMasks[i]) {
            icon = i;
            break;
        }
    }
    if (icon < 0 || icon == kNoImageIcon)
        return;
    if (MarginIcons == nullptr)
        MarginIcons =
            platform::ImageList::FromResource(IDB_MARGIN_ICONS, 16, platform::Rgb(255, 255, 255));
    if (MarginIcons != nullptr)
        MarginIcons->Draw(dc, icon, {rect.left + 2, rect.top + (rect.Height() - 16) / 2});
}

void CTextView::PaintLine(platform::Surface& dc, const platform::Rect& rect, int line) {
    if (line < 0) {
        dc.FillRect(rect, ColourOf(CLR_WHITESPACE));
        return;
    }
    platform::Colour back = platform::kNoColour;
    platform::Colour fore = platform::kNoColour;
    bool fillToEdge = false;
    LineColourOverride(line, back, fore, fillToEdge);
    if (back == platform::kNoColour && CurrentLineShown && line == CaretPos.y) {
        back = kCurrentLineColour;
        fillToEdge = true;
    }
    if (back == platform::kNoColour)
        back = ColourOf(CLR_BACKGROUND);
    const bool selectionShown = HasFocus || ShowSelectionUnfocused;
    const int len = LineLength(line);
    const int cell = CharWidth();
    platform::Rect r = rect;

    if (len == 0) {
        if (selectionShown && IsInSelection(0, line)) {
            dc.FillRect({r.left, r.top, r.left + cell, r.bottom}, ColourOf(CLR_SELBACKGROUND));
            r.left += cell;
        }
        dc.FillRect(r, fillToEdge ? back : ColourOf(CLR_WHITESPACE));
        return;
    }

    const char16_t* chars = LineText(line);
    const std::uint32_t state = LineEndState(line - 1);
    const ColourBlock* blocks = nullptr;
    int blockCount = 0;
    std::uint32_t endState = 0;
    const int* blockColumns = nullptr;
    const bool longLine = len >= kLongLineChars;
    LongLineBlocks* kept = nullptr;
    if (longLine) {
        kept = FindLongLine(line, chars, len, state);
        if (kept == nullptr)
            kept = ResumeLongLine(line, len, state);
        if (kept == nullptr)
            kept = ParseLongLine(line, len, state);
        if (kept->windowed)
            ColourShownWindow(*kept, line);
        chars = kept->text;
    } else {
        const int room = BlockRoomFor(len);
        GrowBlockRoom(room);
        endState = ColourLine(state, line, BlockRoom.get(), blockCount, room);
        blocks = BlockRoom.get();
    }
    if (kept != nullptr) {
        endState = kept->endState;
        blockCount = static_cast<int>(kept->blocks.size());
        blocks = kept->blocks.data();
        blockColumns = kept->columns.data();
    }
    // The state before this line is known, so the run of known states
    // grows by this line.
    if (line <= LineStatesKnown && line < static_cast<int>(LineStates.size())) {
        LineStates[static_cast<std::size_t>(line)] = static_cast<int>(endState);
        LineStatesKnown = std::max(LineStatesKnown, line + 1);
    }

    // The pen: its x follows `column` (DrawRun keeps both).
    platform::Point origin{rect.left, rect.top};
    int column = 0;
    dc.SetBackColour(back);
    if (fore != platform::kNoColour)
        dc.SetTextColour(fore);

    auto run = [&](int start, int end, int colour) {
        if (end <= start)
            return;
        if (fore == platform::kNoColour)
            dc.SetTextColour(ColourOf(colour));
        dc.SelectFont(FontFor(IsColourItalic(colour), IsColourBold(colour)));
        DrawRunWithSelection(dc, origin, rect, chars, start, end - start, {start, line}, column);
    };
    if (kept != nullptr && kept->windowed) {
        // The window starts at or left of the first visible column and ends
        // past the last.
        int first = static_cast<int>(std::upper_bound(blockColumns, blockColumns + blockCount,
                                                      FirstVisibleColumn) -
                                     blockColumns) -
                    1;
        first = std::max(first, 0);
        column = blockCount > 0 ? blockColumns[first] : 0;
        for (int i = first; i < blockCount && origin.x < rect.right; ++i) {
            const int start = std::clamp(blocks[i].CharPos, 0, len);
            const int end = i + 1 < blockCount ? std::clamp(blocks[i + 1].CharPos, 0, len)
                                               : std::clamp(kept->windowTo, start, len);
            run(start, end, blocks[i].ColourIndex);
        }
    } else if (blockCount == 0) {
        run(0, len, CLR_TEXT);
    } else {
        int first = 0;
        if (blockColumns != nullptr && FirstVisibleColumn > 0) {
            // Runs wholly left of the window draw nothing: start with the run
            // that holds the first visible column.
            first = static_cast<int>(std::upper_bound(blockColumns, blockColumns + blockCount,
                                                      FirstVisibleColumn) -
                                     blockColumns) -
                    1;
        }
        if (first <= 0) {
            first = 0;
            run(0, std::min(blocks[0].CharPos, len), CLR_TEXT);
        } else {
            column = blockColumns[first];
        }
        for (int i = first; i < blockCount && origin.x < rect.right; ++i) {
            const int start = std::clamp(blocks[i].CharPos, 0, len);
            const int end = i + 1 < blockCount ? std::clamp(blocks[i + 1].CharPos, 0, len) : len;
            run(start, end, blocks[i].ColourIndex);
        }
    }

    // Past the right edge nothing more can show; the pen stops counting there.
    r.left = std::max(r.left, origin.x);
    if (r.left >= r.right)
        return;
    if (selectionShown && IsInSelection(len, line)) {
        dc.FillRect({r.left, r.top, r.left + cell, r.bottom}, ColourOf(CLR_SELBACKGROUND));
        r.left += cell;
        if (r.left >= r.right)
            return;
    }
    dc.FillRect(r, fillToEdge ? back : ColourOf(CLR_WHITESPACE));
}

void CTextView::DrawRunWithSelection(platform::Surface& dc, platform::Point& origin,
                                     const platform::Rect& clip, const char16_t* chars, int from,
                                     int count, TextPos runPos, int& column) {
    if (count < 1)
        return;
    if (!HasFocus && !ShowSelectionUnfocused) {
        DrawRun(dc, origin, clip, chars, from, count, column);
        return;
    }
    const TextPos& b = SelectionBegin;
    const TextPos& e = SelectionEnd;
    const int y = runPos.y;
    int s = 0;
    if (y < b.y)
        s = count;
    else if (y == b.y)
        s = std::clamp(b.x - runPos.x, 0, count);
    int en = 0;
    if (y < e.y)
        en = count;
    else if (y == e.y)
        en = std::clamp(e.x - runPos.x, 0, count);

    if (s > 0)
        DrawRun(dc, origin, clip, chars, from, s, column);
    if (s < en) {
        const platform::Colour oldBack = dc.BackColour();
        const platform::Colour oldText = dc.TextColour();
        dc.SetBackColour(ColourOf(CLR_SELBACKGROUND));
        dc.SetTextColour(ColourOf(CLR_SELTEXT));
        DrawRun(dc, origin, clip, chars, from + s, en - s, column);
        dc.SetBackColour(oldBack);
        dc.SetTextColour(oldText);
    }
    if (en < count)
        DrawRun(dc, origin, clip, chars, from + en, count - en, column);
}

void CTextView::DrawRun(platform::Surface& dc, platform::Point& origin, const platform::Rect& clip,
                        const char16_t* chars, int from, int count, int& column) {
    if (count < 1)
        return;
    const int cell = CharWidth();
    const int endColumn = AdvanceColumns(chars + from, count, column, TabWidth_);
    const int n = endColumn - column;
    // The pen follows the column, in 64 bits: a line can be wider in pixels
    // than an int holds, while what is drawn always lies near the window.
    const std::int64_t startX = clip.left + std::int64_t{cell} * (column - FirstVisibleColumn);
    // Only the cells that can reach the visible area are expanded and drawn:
    // from the first column at the left edge to one past the right edge. The
    // run keeps its true origin, so the picture is the same as drawing it all.
    const std::int64_t firstVisible = std::max<std::int64_t>(0, (clip.left - startX) / cell);
    if (clip.right - startX > 0 && firstVisible < n) {
        const int lastCell =
            static_cast<int>(std::min<std::int64_t>(n, (clip.right - startX) / cell + 1));
        // The character holding cell `firstVisible` of the run.
        int c = column;
        const int i = CharHoldingColumn(chars + from, count, column, TabWidth_,
                                        column + static_cast<int>(firstVisible), c);
        int j = i;
        int cEnd = c;
        while (j < count && cEnd - column < lastCell) {
            const CharStep step = StepChar(chars + from, count, j, cEnd, TabWidth_);
            cEnd = step.column;
            j += step.units;
        }
        ExpandRun(chars, from + i, j - i, c, RunText);
        for (char16_t& ch : RunText)
            ch = Visible(ch);
        // The text starts at the cell of character i's first column, and is
        // cut after the last character that starts before the cell past the edge.
        const int startCell = c - column;
        int shown = 0;
        const int units = static_cast<int>(RunText.size());
        for (int cells = 0; shown < units && cells < lastCell - startCell;) {
            const CharStep step = StepChar(RunText.data(), units, shown, cells, TabWidth_);
            cells = step.column;
            shown += step.units;
        }
        if (shown > 0)
            dc.DrawText({static_cast<int>(startX + std::int64_t{cell} * startCell), origin.y},
                        std::u16string_view(RunText).substr(0, static_cast<std::size_t>(shown)),
                        clip);
    }
    // Far outside the window only the side matters.
    const std::int64_t endX = startX + std::int64_t{cell} * n;
    origin.x = static_cast<int>(
        std::clamp<std::int64_t>(endX, clip.left - (1 << 24), clip.right + (1 << 24)));
    column = endColumn;
}

void CTextView::ExpandRun(const char16_t* chars, int from, int count, int column,
                          std::u16string& out) {
    out.clear();
    int c = column;
    for (int k = 0; k < count;) {
        const CharStep step = StepChar(chars + from, count, k, c, TabWidth_);
        if (chars[from + k] == u'\t')
            out.append(static_cast<std::size_t>(step.column - c), u' ');
        else
            out.append(chars + from + k, chars + from + k + step.units);
        c = step.column;
        k += step.units;
    }
}
