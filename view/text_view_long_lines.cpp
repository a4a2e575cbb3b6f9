// CTextView: the colour blocks of very long lines, kept between paints with
// points inside the line where the parse can go on, so that an edit parses
// only from the point before it until the parse meets the old one again.

#include <algorithm>

#include "buffer/changecontext.h"
#include "view/text_rules.h"
#include "view/text_view.h"

void CTextView::MoveLongLines(const ChangeContext* context, unsigned hints, int line) {
    if (LongLines.empty() || (hints & HINT_LINEFLAGS))
        return;  // flags colour nothing
    // Lines `line` to `lastChanged` changed or went; the lines after them
    // move by `shift`.
    int lastChanged = line;
    int shift = 0;
    if (!(hints & HINT_SINGLELINE)) {
        if (const auto* insertion = dynamic_cast<const InsertionContext*>(context)) {
            shift = insertion->End.y - insertion->Start.y;
        } else if (const auto* deletion = dynamic_cast<const DeletionContext*>(context)) {
            lastChanged = deletion->End.y;
            shift = deletion->Start.y - deletion->End.y;
        } else {
            LongLines.clear();
            return;
        }
    }
    // An edit within one line leaves its blocks to be mended from the last
    // point before the edit when the line is painted next.
    const auto* insertion = dynamic_cast<const InsertionContext*>(context);
    const auto* deletion = dynamic_cast<const DeletionContext*>(context);
    const bool withinLine = (hints & HINT_SINGLELINE) &&
                            (insertion != nullptr || deletion != nullptr) &&
                            context->Start.y == line && context->End.y == line;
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

const CTextView::LongLineBlocks* CTextView::KeepLongLine(int line, const char16_t* chars,
                                                         int length, std::uint32_t startState,
                                                         std::uint32_t endState,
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

// The column each block from `first` on starts at.
void CTextView::MeasureBlockColumns(LongLineBlocks& kept, std::size_t first) {
    const std::size_t count = kept.blocks.size();
    kept.columns.resize(count);
    int at = 0;
    int column = 0;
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
// where the parse is the same as before, everything after it is too.
class Mending final : public ParseStops {
  public:
    Mending(int from, std::vector<ParsePoint>& fresh, const std::vector<ParsePoint>& old,
            std::size_t firstOld, int delta, int suffixFrom)
        : from_(from),
          fresh_(fresh),
          old_(old),
          next_(firstOld),
          delta_(delta),
          suffixFrom_(suffixFrom) {}
    int NextStop() const override {
        const int grid = (fresh_.empty() ? from_ : fresh_.back().Pos) + kPointSpacing;
        return next_ < old_.size() ? std::min(grid, old_[next_].Pos + delta_) : grid;
    }
    bool Stop(const ParsePoint& point) override {
        fresh_.push_back(point);
        for (; next_ < old_.size() && old_[next_].Pos + delta_ <= point.Pos; ++next_) {
            const ParsePoint& old = old_[next_];
            // An open word must have started in the unchanged text.
            const bool sameWord = old.WordStart < 0 ? point.WordStart < 0
                                                    : old.WordStart >= suffixFrom_ &&
                                                          point.WordStart == old.WordStart + delta_;
            if (old.Pos + delta_ == point.Pos && old.State == point.State &&
                old.AtStart == point.AtStart && sameWord) {
                matched = next_;
                return true;
            }
        }
        return false;
    }
    std::size_t matched = 0;

  private:
    int from_;
    std::vector<ParsePoint>& fresh_;
    const std::vector<ParsePoint>& old_;
    std::size_t next_;
    int delta_;
    int suffixFrom_;
};

}  // namespace

bool CTextView::ColourLineFrom(const ParsePoint& /*from*/, int /*line*/, ColourBlock* /*blocks*/,
                               int& /*blockCount*/, int /*room*/, ParseStops& /*stops*/,
                               bool& /*stopped*/, std::uint32_t& /*endState*/) {
    return false;
}

const CTextView::LongLineBlocks* CTextView::ParseLongLine(int line, int length,
                                                          std::uint32_t startState) {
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

const CTextView::LongLineBlocks* CTextView::ResumeLongLine(int line, int length,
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
    // The last point whose parse saw only unchanged text (the parser looks
    // up to two characters ahead), and the first old point of the unchanged
    // tail whose look back is unchanged too.
    std::vector<ParsePoint>& points = kept.points;
    const std::size_t kept_points = static_cast<std::size_t>(
        std::upper_bound(points.begin(), points.end(), kept.validBefore - 2,
                         [](int pos, const ParsePoint& p) { return pos < p.Pos; }) -
        points.begin());
    const ParsePoint from = kept_points > 0 ? points[kept_points - 1] : LineStartPoint(startState);
    const std::size_t firstOld = static_cast<std::size_t>(
        std::lower_bound(points.begin(), points.end(), kept.suffixFrom + 1,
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
                    kept.suffixFrom);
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

    kept.text = LineText(line);
    kept.length = length;
    if (!stopped)
        kept.endState = endState;
    kept.stale = false;
    kept.validBefore = kept.suffixFrom = kept.delta = 0;
    kept.lastUse = ++LongLineUses;
    MeasureBlockColumns(kept, head);
    return &kept;
}

bool CTextView::KeptLineBlocks(int line, std::vector<ColourBlock>& blocks,
                               std::uint32_t& endState) const {
    for (const LongLineBlocks& kept : LongLines) {
        if (kept.line == line && !kept.stale) {
            blocks = kept.blocks;
            endState = kept.endState;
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
