#pragma once
// A text view that colours its lines with the parser the file's extension
// chooses: the view that shows a file until the application's own editor
// view takes over.

#include <string_view>

#include "syntax/language_table.h"
#include "view/text_view.h"

class CSourceTextView : public CTextView {
  public:
    // Sets the program-wide SourceLanguage from the path's extension or name.
    static void ChooseLanguage(std::u16string_view path);
    // The same, with a "#!" first line or a mode line near either end of the
    // text deciding for a path that names no language.
    static void ChooseLanguage(std::u16string_view path, const CTextBuffer& text);

    std::uint32_t ColourLine(std::uint32_t state, int line, ColourBlock* blocks, int& blockCount,
                             int room) override;
    bool ColourLineFrom(const ParsePoint& from, int line, ColourBlock* blocks, int& blockCount,
                        int room, ParseStops& stops, bool& stopped,
                        std::uint32_t& endState) override;
    bool LineStatePointsFrom(const ParsePoint& from, int line, ParseStops& stops, bool& stopped,
                             std::uint32_t& endState) override;
    int ColourLineWindowFrom(const ParsePoint& from, int line, int to, ColourBlock* blocks,
                             int& blockCount, int room) override;
};
