/*
 * Picks the source language for a file and colours the view's lines by handing them to the shared
 * parser functions. The colouring overrides pass the view itself as the source of lines, and the
 * state or parse point to start from comes in as an argument, so they store nothing between calls.
 * ChooseLanguage sets the global SourceLanguage, so a choice made for one file holds for every
 * view.
 */
#include "view/source_text_view.h"

#include <algorithm>
#include <array>
#include <span>

#include "syntax/c_family_parser.h"

void CSourceTextView::ChooseLanguage(std::u16string_view path) {
    SourceLanguage = SourceLanguageForPath(path);
}

void CSourceTextView::ChooseLanguage(std::u16string_view path, const CTextBuffer& text) {
    const int count = text.LineCount();
    const int head = std::min(count, kModeLineReach);
    // The tail takes only lines the head left over, so none is given twice: were the reach 5, a
    // text of 7 lines would split into 5 and 2.
    const int tail = std::min(count - head, kModeLineReach);
    std::array<std::u16string_view, 2 * kModeLineReach> lines;
    for (int k = 0; k < head; ++k)
        lines[k] = text.LineView(k);
    for (int k = 0; k < tail; ++k)
        lines[head + k] = text.LineView(count - tail + k);
    // A short text fills only part of the array, so the span ends at the last line written.
    const std::span<const std::u16string_view> all(lines.data(), head + tail);
    SourceLanguage = SourceLanguageFor(path, all.first(head), all.subspan(head));
}

std::uint32_t CSourceTextView::ColourLine(std::uint32_t state, int line, ColourBlock* blocks,
                                          int& blockCount, int room) {
    return ColourCFamilyLine(*this, state, line, blocks, blockCount, room);
}

bool CSourceTextView::ColourLineFrom(const ParsePoint& from, int line, ColourBlock* blocks,
                                     int& blockCount, int room, ParseStops& stops, bool& stopped,
                                     std::uint32_t& endState) {
    return ColourCFamilyLineFrom(*this, from, line, blocks, blockCount, room, stops, stopped,
                                 endState);
}

bool CSourceTextView::LineStatePointsFrom(const ParsePoint& from, int line, ParseStops& stops,
                                          bool& stopped, std::uint32_t& endState) {
    return LineStatePoints(*this, from, line, stops, stopped, endState);
}

int CSourceTextView::ColourLineWindowFrom(const ParsePoint& from, int line, int to,
                                          ColourBlock* blocks, int& blockCount, int room) {
    return ColourLineWindow(*this, from, line, to, blocks, blockCount, room);
}
