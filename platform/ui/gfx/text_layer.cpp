/*
 * Keeps the text visible on a bitmap as a list of runs with one cell boundary per UTF-16 unit, and
 * edits that list as drawing happens. Select marks the units of a run that fall in a column range,
 * and AppendPieces turns the marked stretches into new runs. Add and CopyFrom clear the target
 * area through Erase before they append, so old characters do not stay under new ones. Runs are
 * joined only when Rows is asked for them, and Contains searches the joined rows.
 */
#include "platform/ui/gfx/text_layer.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Splits `run` into the pieces of consecutive units for which keep[i] holds.
void AppendPieces(const TextRun& run, const std::vector<bool>& keep, int dx, int dy,
                  const Rect* clipTo, std::vector<TextRun>& out) {
    const std::size_t n = run.text.size();
    std::size_t i = 0;
    while (i < n) {
        if (!keep[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && keep[j])
            ++j;
        TextRun piece;
        piece.text = run.text.substr(i, j - i);
        piece.x.reserve(j - i + 1);
        // Includes j, because n units have n + 1 boundaries: keeping units 2 to 4 (i = 2, j = 5)
        // takes x[2] to x[5].
        for (std::size_t k = i; k <= j; ++k)
            piece.x.push_back(run.x[k] + dx);
        piece.textColour = run.textColour;
        piece.backColour = run.backColour;
        piece.serial = run.serial;
        piece.cells = {piece.x.front(), run.cells.top + dy, piece.x.back(), run.cells.bottom + dy};
        // Only top and bottom are cut. Sideways a piece keeps whole cells: with cells of 10
        // pixels, clipping to 15..45 leaves 10..50.
        if (clipTo) {
            piece.cells.top = std::max(piece.cells.top, clipTo->top);
            piece.cells.bottom = std::min(piece.cells.bottom, clipTo->bottom);
        }
        out.push_back(std::move(piece));
        i = j;
    }
}

// keep[i] = whether unit i's cell misses (or, with `inside`, touches) the
// columns [left, right). Zero-width units go with the unit before them.
std::vector<bool> Select(const TextRun& run, int left, int right, bool inside) {
    const std::size_t n = run.text.size();
    std::vector<bool> keep(n);
    for (std::size_t i = 0; i < n; ++i) {
        int a = run.x[i], b = run.x[i + 1];
        bool touches;
        if (a == b && i > 0) {
            keep[i] = keep[i - 1];
            continue;
        }
        // A zero-width unit gets here only at index 0 and is tested as a point. Ranges are
        // half-open: the cell 20..30 touches columns 25..26 but not 30..40.
        touches = a == b ? (a >= left && a < right) : (a < right && b > left);
        keep[i] = inside ? touches : !touches;
    }
    return keep;
}

// Select and AppendPieces read x up to index text.size(), so a run with fewer boundaries must not
// get into the list.
bool Valid(const TextRun& run) {
    return run.x.size() == run.text.size() + 1 && !run.text.empty();
}

}  // namespace

void TextLayer::Add(TextRun run, const Rect& visible) {
    if (!Valid(run))
        return;
    Rect area = run.cells.Intersect(visible);
    if (area.IsEmpty())
        return;
    // Must come before the append, or the new run would be erased as well.
    Erase(area);
    std::vector<bool> keep = Select(run, area.left, area.right, true);
    AppendPieces(run, keep, 0, 0, &area, runs_);
}

void TextLayer::Erase(const Rect& area) {
    if (area.IsEmpty())
        return;
    if (std::none_of(runs_.begin(), runs_.end(),
                     [&](const TextRun& run) { return run.cells.Intersects(area); })) {
        return;
    }
    std::vector<TextRun> kept;
    kept.reserve(runs_.size());
    for (TextRun& run : runs_) {
        if (!run.cells.Intersects(area)) {
            kept.push_back(std::move(run));
            continue;
        }
        // Select looks at columns only. That the rows overlap is already known, and a single pixel
        // row is enough to remove a character.
        AppendPieces(run, Select(run, area.left, area.right, false), 0, 0, nullptr, kept);
    }
    runs_ = std::move(kept);
}

void TextLayer::CopyFrom(const TextLayer& from, const Rect& source, int dx, int dy) {
    if (source.IsEmpty())
        return;
    Rect dest = source.Offset(dx, dy);
    // The pieces are collected before anything changes, because `from` can be this very layer, as
    // in Scroll: erasing first would lose text that still has to move.
    std::vector<TextRun> moved;
    for (const TextRun& run : from.runs_) {
        if (!run.cells.Intersects(source))
            continue;
        AppendPieces(run, Select(run, source.left, source.right, true), dx, dy, &dest, moved);
    }
    Erase(dest);
    for (TextRun& run : moved)
        runs_.push_back(std::move(run));
}

void TextLayer::Scroll(const Rect& area, int dx, int dy) {
    // The part of the area that is still inside it after the move. For rows 0..48 and dy = -12
    // that is 12..48, which lands on 0..36.
    Rect source = area.Intersect(area.Offset(-dx, -dy));
    CopyFrom(*this, source, dx, dy);
}

std::vector<TextRow> TextLayer::Rows() const {
    std::vector<const TextRun*> sorted;
    sorted.reserve(runs_.size());
    for (const TextRun& run : runs_)
        sorted.push_back(&run);
    // Brings runs with equal top and bottom next to each other from left to right, so the loop
    // below need only compare a run with the last row.
    std::sort(sorted.begin(), sorted.end(), [](const TextRun* a, const TextRun* b) {
        if (a->cells.top != b->cells.top)
            return a->cells.top < b->cells.top;
        if (a->cells.bottom != b->cells.bottom)
            return a->cells.bottom < b->cells.bottom;
        return a->cells.left < b->cells.left;
    });
    std::vector<TextRow> rows;
    for (const TextRun* run : sorted) {
        if (!rows.empty()) {
            TextRow& last = rows.back();
            if (last.cells.top == run->cells.top && last.cells.bottom == run->cells.bottom &&
                last.cells.right == run->cells.left) {
                last.text += run->text;
                last.cells.right = run->cells.right;
                continue;
            }
        }
        rows.push_back({run->cells, run->text});
    }
    return rows;
}

bool TextLayer::Contains(std::u16string_view text) const {
    for (const TextRow& row : Rows()) {
        if (std::u16string_view(row.text).find(text) != std::u16string_view::npos)
            return true;
    }
    return false;
}

}  // namespace platform
