#pragma once
// A text view that colours its lines with the parser the file's extension
// chooses: the view that shows a file until the application's own editor
// view takes over.

#include <string_view>

#include "view/text_view.h"

// The source language of a path: the text after the last '.' anywhere in the
// path, in lower case, looked up in the extension table; CFamily otherwise.
int SourceLanguageForPath(std::u16string_view path);

class CSourceTextView : public CTextView {
  public:
    // Sets the program-wide SourceLanguage from the path's extension.
    static void ChooseLanguage(std::u16string_view path);

    std::uint32_t ColourLine(std::uint32_t state, int line, ColourBlock* blocks, int& blockCount,
                             int room) override;
};
