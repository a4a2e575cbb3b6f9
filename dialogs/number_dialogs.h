#pragma once
// CJumpToLineDialog and COptionsDialog: each asks for one number in a field
// with a spin control beside it. The caller sets the start value, runs the
// dialog with DoModal and reads the number after COMMAND_OK.

#include <string>

#include "platform/framework/dialog.h"

class CJumpToLineDialog : public platform::CDialog {
  public:
    CJumpToLineDialog();

    // Shows "Current Line:  n"; the caller passes the caret's line counted from 1.
    void SetCurrentLine(int line);
    // The number typed (any integer, also negative or beyond the spin's range).
    int GetLineNumber() const { return LineNumber; }

    int LineNumber = 0;
    std::u16string CurrentLineText;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
};

class COptionsDialog : public platform::CDialog {
  public:
    COptionsDialog();

    void SetInitialFontSize(int size) { FontSize = size; }
    // After COMMAND_OK always 2 to 20.
    int GetChosenFontSize() const { return FontSize; }

    static constexpr int MIN_FONT_SIZE = 2;
    static constexpr int MAX_FONT_SIZE = 20;
    int FontSize = 0;
    // The desktop editor's switches, kept apart from the font size.
    bool LineNumbers = false;
    bool HighlightLine = false;
    bool AutoIndent = false;
    bool MatchBrackets = false;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
};
