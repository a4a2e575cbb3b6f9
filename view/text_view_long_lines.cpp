// CTextView: the colour blocks of very long lines, kept between paints with
// points inside the line where the parse can go on, so that an edit parses
// only from the point before it until the parse meets the old one again.

#include <algorithm>

#include "buffer/changecontext.h"
#include "syntax/char_scan.h"
#include "syntax/ruled_parser.h"
#include "view/text_rules.h"
#include "view/text_view.h"

void CTextView::MoveLongLines(const ChangeContext* context, unsigned hints, int line) {
    if (hints & HINT_LINEFLAGS)
        return;  // flags colour nothing
    // Lines `line` to `lastChanged` changed or went; the lines after them
    // move by `shift`.
    int lastChanged = line;
    int shift = 0;
    const auto* insertion = dynamic_cast<const InsertionContext*>(context);
    const auto* deletion = dynamic_cast<const DeletionContext*>(context);
    if (!(hints & HINT_SINGLELINE)) {
        if (insertion != nullptr) {
            shift = insertion->End.y - insertion->Start.y;
        } else if (deletion != nullptr) {
            lastChanged = deletion->End.y;
            shift = deletion->Start.y - deletion->End.y;
        } else {
            LongLines.clear();
            LongLineColumns.Clear();
            return;
        }
    }
    // An edit within one line leaves its blocks to be mended from the last
    // point before the edit when the line is painted next, and its column
    // marks when a column is asked for next.
    const bool withinLine = (hints & HINT_SINGLELINE) &&
                            (insertion != nullptr || deletion != nullptr) &&
                            context->Start.y == line && context->End.y == line;
    if (withinLine)
        LongLineColumns.Edited(line, context->Start.x,
                               deletion != nullptr ? context->End.x : context->Start.x,
                               insertion != nullptr ? context->End.x : context->Start.x);
    else
        LongLineColumns.LinesChanged(line, lastChanged, shift);
    if (LongLines.empty())
        return;
    std::erase_if(LongLines, [&](LongLineBlocks& kept) {
        if (kept.line < line || kept.line > lastChanged)
            return false;
        if (!withinLine || kept.points.empty())
            return true;
        const int start = context->Start.x;
        const int oldEnd = deletion != nullptr ? context->End.x : start;
        const int newEnd = insertion != nullptr ? context->End.x : start;
        if (!kept.stale) {
            kept.stale = true;
            kept.validBefore = start;
            kept.suffixFrom = oldEnd;
            kept.delta = 0;
        } else {
            kept.validBefore = std::min(kept.validBefore, start);
            kept.suffixFrom = std::max(kept.suffixFrom, oldEnd - kept.delta);
        }
        kept.delta += newEnd - oldEnd;
        return false;
    });
    for (LongLineBlocks& kept : LongLines) {
        if (kept.line > lastChanged)
            kept.line += shift;
    }
}

CTextView::LongLineBlocks* CTextView::FindLongLine(int line, const char16_t* chars, int length,
                                                   std::uint32_t startState) {
    for (auto it = LongLines.begin(); it != LongLines.end(); ++it) {
        if (it->line != line)
            continue;
        if (it->stale)
            return nullptr;  // mended by ResumeLongLine
        if (it->text == chars && it->length == length && it->startState == startState &&
            it->language == SourceLanguage) {
            it->lastUse = ++LongLineUses;
            return &*it;
        }
        LongLines.erase(it);
        return nullptr;
    }
    return nullptr;
}

CTextView::LongLineBlocks* CTextView::KeepLongLine(int line, const char16_t* chars, int length,
                                                   std::uint32_t startState, std::uint32_t endState,
                                                   const ColourBlock* blocks, int count,
                                                   std::vector<ParsePoint> points) {
    std::size_t total = static_cast<std::size_t>(count);
    for (const LongLineBlocks& kept : LongLines)
        total += kept.blocks.size();
    while (!LongLines.empty() &&
           (LongLines.size() >= kMaxLongLines || total > kMaxLongLineBlocks)) {
        auto oldest = std::min_element(
            LongLines.begin(), LongLines.end(),
            [](const LongLineBlocks& a, const LongLineBlocks& b) { return a.lastUse < b.lastUse; });
        total -= oldest->blocks.size();
        LongLines.erase(oldest);
    }
    LongLineBlocks& kept = LongLines.emplace_back();
    kept.line = line;
    kept.text = chars;
    kept.length = length;
    kept.startState = startState;
    kept.language = SourceLanguage;
    kept.endState = endState;
    kept.lastUse = ++LongLineUses;
    kept.blocks.assign(blocks, blocks + count);
    kept.points = std::move(points);
    MeasureBlockColumns(kept, 0);
    return &kept;
}

// The column each block from `first` on starts at; the first block of a
// window starts at `startColumn`.
void CTextView::MeasureBlockColumns(LongLineBlocks& kept, std::size_t first, int startColumn) {
    const std::size_t count = kept.blocks.size();
    kept.columns.resize(count);
    int at = kept.windowed ? kept.windowFrom : 0;
    int column = kept.windowed ? startColumn : 0;
    if (first > 0) {
        at = std::clamp(kept.blocks[first - 1].CharPos, 0, kept.length);
        column = kept.columns[first - 1];
    }
    for (std::size_t i = first; i < count; ++i) {
        const int pos = std::clamp(kept.blocks[i].CharPos, at, kept.length);
        column = AdvanceColumns(kept.text + at, pos - at, column, TabWidth_);
        at = pos;
        kept.columns[i] = column;
    }
}

// After a mending: the blocks [first, fresh) are new, those after them the
// old ones moved, with their old columns. Those lie as many columns further
// on as the first of them up to the first tab from `unchangedFrom` on (where
// the unchanged text starts), and from that tab on as many as the first
// after it: only a tab's width depends on the column it starts at.
void CTextView::MendBlockColumns(LongLineBlocks& kept, std::size_t first, std::size_t fresh,
                                 int unchangedFrom) {
    const std::size_t count = kept.blocks.size();
    kept.columns.resize(count);
    int at = first > 0 ? std::clamp(kept.blocks[first - 1].CharPos, 0, kept.length) : 0;
    int column = first > 0 ? kept.columns[first - 1] : 0;
    auto measure = [&](std::size_t i) {
        const int pos = std::clamp(kept.blocks[i].CharPos, at, kept.length);
        column = AdvanceColumns(kept.text + at, pos - at, column, TabWidth_);
        at = pos;
        return column;
    };
    for (std::size_t i = first; i < fresh; ++i)
        kept.columns[i] = measure(i);
    const int firstTab =
        syntax_scan::FindFirstOf(kept.text, std::clamp(unchangedFrom, 0, kept.length), kept.length,
                                 syntax_scan::Only(u'\t'));
    int shift = 0;
    bool pastTab = false;
    for (std::size_t i = fresh; i < count; ++i) {
        const int pos = std::clamp(kept.blocks[i].CharPos, at, kept.length);
        if (i == fresh || (!pastTab && pos > firstTab)) {
            const int old = kept.columns[i];
            shift = measure(i) - old;
            pastTab = pos > firstTab;
        } else {
            at = pos;
        }
        kept.columns[i] += shift;
        column = kept.columns[i];
    }
}

namespace {

// Points of a pass every this many characters.
constexpr int kPointSpacing = 4096;

// The points of a whole-line pass.
class PointGrid final : public ParseStops {
  public:
    explicit PointGrid(std::vector<ParsePoint>& points) : points_(points) {}
    int NextStop() const override {
        return (points_.empty() ? 0 : points_.back().Pos) + kPointSpacing;
    }
    bool Stop(const ParsePoint& point) override {
        points_.push_back(point);
        return false;
    }

  private:
    std::vector<ParsePoint>& points_;
};

// The pass that mends a line after edits: points on the usual grid, and at
// each old point of the unchanged tail (moved by the edits) a comparison;
// where the parse is the same as before, everything after it is too. The
// points of a painting pass carry an open word; those of a state-only pass
// (`statesOnly`) what the rule tables carry and the colour in force.
class Mending final : public ParseStops {
  public:
    Mending(int from, std::vector<ParsePoint>& fresh, const std::vector<ParsePoint>& old,
            std::size_t firstOld, int delta, int suffixFrom, bool statesOnly)
        : from_(from),
          fresh_(fresh),
          old_(old),
          next_(firstOld),
          delta_(delta),
          suffixFrom_(suffixFrom),
          statesOnly_(statesOnly) {}
    int NextStop() const override {
        const int grid = (fresh_.empty() ? from_ : fresh_.back().Pos) + kPointSpacing;
        return next_ < old_.size() ? std::min(grid, old_[next_].Pos + delta_) : grid;
    }
    bool Stop(const ParsePoint& point) override {
        fresh_.push_back(point);
        for (; next_ < old_.size() && old_[next_].Pos + delta_ <= point.Pos; ++next_) {
            if (Same(old_[next_], point)) {
                matched = next_;
                return true;
            }
        }
        return false;
    }
    std::size_t matched = 0;

  private:
    bool Same(const ParsePoint& old, const ParsePoint& point) const {
        if (old.Pos + delta_ != point.Pos || old.State != point.State ||
            old.AtStart != point.AtStart)
            return false;
        if (statesOnly_)
            return old.Escaped == point.Escaped && old.Carry == point.Carry &&
                   old.Colour == point.Colour;
        // An open word must have started in the unchanged text.
        return old.WordStart < 0
                   ? point.WordStart < 0
                   : old.WordStart >= suffixFrom_ && point.WordStart == old.WordStart + delta_;
    }

    int from_;
    std::vector<ParsePoint>& fresh_;
    const std::vector<ParsePoint>& old_;
    std::size_t next_;
    int delta_;
    int suffixFrom_;
    bool statesOnly_;
};

// How far around an edit the state-only pass of the language may look: the
// C family one character back and two ahead; the rule tables further (the
// '#' of raw strings, the '=' of bracket comments, quotes in threes).
int PointMargin() {
    return IsRuledLanguage(SourceLanguage) ? 512 : 4;
}

}  // namespace

bool CTextView::ColourLineFrom(const ParsePoint& /*from*/, int /*line*/, ColourBlock* /*blocks*/,
                               int& /*blockCount*/, int /*room*/, ParseStops& /*stops*/,
                               bool& /*stopped*/, std::uint32_t& /*endState*/) {
    return false;
}

bool CTextView::LineStatePointsFrom(const ParsePoint& /*from*/, int /*line*/, ParseStops& /*stops*/,
                                    bool& /*stopped*/, std::uint32_t& /*endState*/) {
    return false;
}

int CTextView::ColourLineWindowFrom(const ParsePoint& /*from*/, int /*line*/, int /*to*/,
                                    ColourBlock* /*blocks*/, int& /*blockCount*/, int /*room*/) {
    return -1;
}

CTextView::LongLineBlocks* CTextView::ParseLongLine(int line, int length,
                                                    std::uint32_t startState) {
    {
        // Where the language allows, only the states now; the colours of
        // what shows come with the paint.
        std::vector<ParsePoint> points;
        PointGrid grid(points);
        bool stopped = false;
        std::uint32_t endState = 0;
        if (LineStatePointsFrom(LineStartPoint(startState), line, grid, stopped, endState)) {
            LongLineBlocks* kept = KeepLongLine(line, LineText(line), length, startState, endState,
                                                nullptr, 0, std::move(points));
            kept->windowed = true;
            return kept;
        }
    }
    const int room = BlockRoomFor(length);
    GrowBlockRoom(room);
    std::vector<ParsePoint> points;
    int count = 0;
    std::uint32_t endState = 0;
    PointGrid grid(points);
    bool stopped = false;
    if (!ColourLineFrom(LineStartPoint(startState), line, BlockRoom.get(), count, room, grid,
                        stopped, endState)) {
        count = 0;
        points.clear();
        endState = ColourLine(startState, line, BlockRoom.get(), count, room);
    }
    return KeepLongLine(line, LineText(line), length, startState, endState, BlockRoom.get(), count,
                        std::move(points));
}

CTextView::LongLineBlocks* CTextView::ResumeLongLine(int line, int length,
                                                     std::uint32_t startState) {
    auto it = std::find_if(LongLines.begin(), LongLines.end(),
                           [&](const LongLineBlocks& kept) { return kept.line == line; });
    if (it == LongLines.end() || !it->stale)
        return nullptr;
    LongLineBlocks& kept = *it;
    if (kept.startState != startState || kept.language != SourceLanguage || kept.validBefore < 0 ||
        kept.suffixFrom > kept.length) {
        LongLines.erase(it);
        return nullptr;
    }
    if (kept.windowed)
        return MendLinePoints(it, line, length);
    // The last point whose parse saw only unchanged text (the parser looks
    // up to two characters ahead), and the first old point of the unchanged
    // tail whose look back is unchanged too.
    std::vector<ParsePoint>& points = kept.points;
    const std::size_t kept_points = static_cast<std::size_t>(
        std::upper_bound(points.begin(), points.end(), kept.validBefore - 2,
                         [](int pos, const ParsePoint& p) { return pos < p.Pos; }) -
        points.begin());
    const ParsePoint from = kept_points > 0 ? points[kept_points - 1] : LineStartPoint(startState);
    // (the mark-up parser looks three characters back, the others one).
    const int lookBack = SourceLanguage == Markup ? 3 : 1;
    const std::size_t firstOld = static_cast<std::size_t>(
        std::lower_bound(points.begin(), points.end(), kept.suffixFrom + lookBack,
                         [](const ParsePoint& p, int pos) { return p.Pos < pos; }) -
        points.begin());

    const int room = BlockRoomFor(length);
    GrowBlockRoom(room);
    int count = from.BlockCount;
    if (count > 0)
        BlockRoom[static_cast<std::size_t>(count - 1)] =
            kept.blocks[static_cast<std::size_t>(count - 1)];
    std::vector<ParsePoint> fresh;
    Mending mending(from.Pos, fresh, points, std::max(firstOld, kept_points), kept.delta,
                    kept.suffixFrom, false);
    bool stopped = false;
    std::uint32_t endState = 0;
    if (!ColourLineFrom(from, line, BlockRoom.get(), count, room, mending, stopped, endState)) {
        LongLines.erase(it);
        return nullptr;  // parsed whole
    }

    // Blocks: the old ones before the point, the new ones, and the old ones
    // after the point where the parse met the old one again, moved.
    std::vector<ColourBlock>& blocks = kept.blocks;
    const std::size_t head = static_cast<std::size_t>(from.BlockCount);
    const std::size_t tail =
        stopped ? static_cast<std::size_t>(points[mending.matched].BlockCount) : blocks.size();
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(head),
                 blocks.begin() + static_cast<std::ptrdiff_t>(tail));
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(head), BlockRoom.get() + head,
                  BlockRoom.get() + count);
    // The columns follow: those of the old blocks after the edits are mended
    // from the old ones below.
    std::vector<int>& columns = kept.columns;
    const bool columnsKept =
        columns.size() == tail + (blocks.size() - static_cast<std::size_t>(count));
    if (columnsKept) {
        columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(head),
                      columns.begin() + static_cast<std::ptrdiff_t>(tail));
        columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(head),
                       static_cast<std::size_t>(count) - head, 0);
    }
    const int unchangedFrom = kept.suffixFrom + kept.delta;
    for (std::size_t i = static_cast<std::size_t>(count); i < blocks.size(); ++i)
        blocks[i].CharPos += kept.delta;

    const std::size_t pointTail = stopped ? mending.matched + 1 : points.size();
    const int blockShift = stopped ? count - points[mending.matched].BlockCount : 0;
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(kept_points),
                 points.begin() + static_cast<std::ptrdiff_t>(pointTail));
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(kept_points), fresh.begin(),
                  fresh.end());
    for (std::size_t i = kept_points + fresh.size(); i < points.size(); ++i) {
        points[i].Pos += kept.delta;
        if (points[i].WordStart >= 0)
            points[i].WordStart += kept.delta;
        points[i].BlockCount += blockShift;
    }

    FinishMending(kept, line, length, stopped, endState);
    if (columnsKept)
        MendBlockColumns(kept, head, static_cast<std::size_t>(count), unchangedFrom);
    else
        MeasureBlockColumns(kept, head);
    return &kept;
}

CTextView::LongLineBlocks* CTextView::MendLinePoints(std::vector<LongLineBlocks>::iterator it,
                                                     int line, int length) {
    LongLineBlocks& kept = *it;
    std::vector<ParsePoint>& points = kept.points;
    const int margin = PointMargin();
    // The last point whose pass saw only unchanged text, and the first old
    // point of the unchanged tail far enough from the edits.
    const std::size_t keptPoints = static_cast<std::size_t>(
        std::upper_bound(points.begin(), points.end(), kept.validBefore - margin,
                         [](int pos, const ParsePoint& p) { return pos < p.Pos; }) -
        points.begin());
    const ParsePoint from =
        keptPoints > 0 ? points[keptPoints - 1] : LineStartPoint(kept.startState);
    const std::size_t firstOld = static_cast<std::size_t>(
        std::lower_bound(points.begin(), points.end(), kept.suffixFrom + margin,
                         [](const ParsePoint& p, int pos) { return p.Pos < pos; }) -
        points.begin());
    std::vector<ParsePoint> fresh;
    Mending mending(from.Pos, fresh, points, std::max(firstOld, keptPoints), kept.delta,
                    kept.suffixFrom, true);
    bool stopped = false;
    std::uint32_t endState = 0;
    if (!LineStatePointsFrom(from, line, mending, stopped, endState)) {
        LongLines.erase(it);
        return nullptr;
    }
    const std::size_t pointTail = stopped ? mending.matched + 1 : points.size();
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(keptPoints),
                 points.begin() + static_cast<std::ptrdiff_t>(pointTail));
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(keptPoints), fresh.begin(),
                  fresh.end());
    for (std::size_t i = keptPoints + fresh.size(); i < points.size(); ++i)
        points[i].Pos += kept.delta;
    if (kept.pointColumns.size() > keptPoints)
        kept.pointColumns.resize(keptPoints);

    FinishMending(kept, line, length, stopped, endState);
    kept.blocks.clear();
    kept.columns.clear();
    kept.windowFrom = kept.windowTo = 0;
    return &kept;
}

// The index of the last point at or left of `column` (-1: the line start),
// measuring the columns of the points as far as needed.
int CTextView::PointBeforeColumn(LongLineBlocks& kept, int column) {
    if (kept.columnsTabWidth != TabWidth_) {
        kept.pointColumns.clear();
        kept.columnsTabWidth = TabWidth_;
    }
    std::vector<int>& columns = kept.pointColumns;
    while (columns.size() < kept.points.size() && (columns.empty() || columns.back() <= column)) {
        const std::size_t i = columns.size();
        const int at = i == 0 ? 0 : kept.points[i - 1].Pos;
        const int from = i == 0 ? 0 : columns[i - 1];
        columns.push_back(AdvanceColumns(kept.text + at, kept.points[i].Pos - at, from, TabWidth_));
    }
    return static_cast<int>(std::upper_bound(columns.begin(), columns.end(), column) -
                            columns.begin()) -
           1;
}

// Colours the part of a windowed line that shows, from the point before the
// first visible column to past the last, with some room on either side so
// that scrolling a little paints nothing again.
void CTextView::ColourShownWindow(LongLineBlocks& kept, int line) {
    const int index = PointBeforeColumn(kept, FirstVisibleColumn);
    const ParsePoint start =
        index >= 0 ? kept.points[static_cast<std::size_t>(index)] : LineStartPoint(kept.startState);
    const int startColumn = index >= 0 ? kept.pointColumns[static_cast<std::size_t>(index)] : 0;
    // The character past the last visible column, looked for a stretch at a
    // time: the scan for it must not run to the end of the line.
    const int target = FirstVisibleColumn + VisibleColumnCount() + 1;
    int past = start.Pos;
    int pastColumn = startColumn;
    while (past < kept.length) {
        const int stretch = std::min(kept.length - past, std::max(target - pastColumn, 0) + 64);
        int column = 0;
        const int found =
            CharHoldingColumn(kept.text + past, stretch, pastColumn, TabWidth_, target, column);
        if (found < stretch) {
            past += found;
            break;
        }
        pastColumn = AdvanceColumns(kept.text + past, stretch, pastColumn, TabWidth_);
        past += stretch;
    }
    const int needed = std::min(kept.length, past + 1);
    if (!kept.blocks.empty() && kept.windowFrom <= start.Pos && kept.windowTo >= needed)
        return;
    const int to = std::min(kept.length, needed + kPointSpacing);
    const int room = BlockRoomFor(kept.length - start.Pos) + 1;
    GrowBlockRoom(room);
    int count = 0;
    const int end = ColourLineWindowFrom(start, line, to, BlockRoom.get(), count, room);
    kept.blocks.assign(BlockRoom.get(), BlockRoom.get() + std::max(count, 0));
    kept.windowFrom = start.Pos;
    kept.windowTo = std::max(end, start.Pos);
    MeasureBlockColumns(kept, 0, startColumn);
}

// What every mending ends with: the entry stands for the new text.
void CTextView::FinishMending(LongLineBlocks& kept, int line, int length, bool stopped,
                              std::uint32_t endState) {
    kept.text = LineText(line);
    kept.length = length;
    if (!stopped)
        kept.endState = endState;
    kept.stale = false;
    kept.validBefore = kept.suffixFrom = kept.delta = 0;
    kept.lastUse = ++LongLineUses;
}

bool CTextView::KeptLineBlocks(int line, std::vector<ColourBlock>& blocks, std::uint32_t& endState,
                               int* from, int* to) const {
    for (const LongLineBlocks& kept : LongLines) {
        if (kept.line == line && !kept.stale) {
            blocks = kept.blocks;
            endState = kept.endState;
            if (from != nullptr)
                *from = kept.windowed ? kept.windowFrom : 0;
            if (to != nullptr)
                *to = kept.windowed ? kept.windowTo : kept.length;
            return true;
        }
    }
    return false;
}

bool CTextView::KeptBlockColumns(int line, std::vector<int>& columns) const {
    for (const LongLineBlocks& kept : LongLines) {
        if (kept.line == line && !kept.stale) {
            columns = kept.columns;
            return true;
        }
    }
    return false;
}

void CTextView::GrowBlockRoom(int room) {
    if (room > BlockRoomSize) {
        BlockRoom = std::make_unique_for_overwrite<ColourBlock[]>(static_cast<std::size_t>(room));
        BlockRoomSize = room;
    }
}
