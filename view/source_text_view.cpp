/*
 * Connects the text view's colouring calls to the C-family parser functions, passing the view
 * itself along with the caller's blocks and counters. The view stores no language of its own:
 * ChooseLanguage writes the program-wide SourceLanguage, so a choice made for one view replaces
 * the choice made for another.
 */
#include "view/source_text_view.h"

#include "syntax/c_family_parser.h"

void CSourceTextView::ChooseLanguage(std::u16string_view path) {
    SourceLanguage = SourceLanguageForPath(path);
}

void CSourceTextView::ChooseLanguage(std::u16string_view path, std::u16string_view firstLine) {
    SourceLanguage = SourceLanguageFor(path, firstLine);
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
