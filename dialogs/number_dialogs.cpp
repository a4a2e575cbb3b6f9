// The jump-to-line and Options dialogs.

#include "dialogs/number_dialogs.h"

#include <string>

#include "dialogs/dialog_templates.h"
#include "platform/ui/controls/up_down.h"

namespace {

// Connects the two dialogs to their templates and moves values between their members and controls.
// Each constructor passes its template id through a helper that registers the templates first,
// because the base class receives the id before the constructor body runs. DoDataExchange then
// carries the values in whichever direction dx is working.
int RegisteredTemplate(int id) {
    RegisterDialogTemplates();
    return id;
}

// Digits and the minus sign are ASCII, so widening char by char gives the right UTF-16.
std::u16string Decimal(int value) {
    std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

CJumpToLineDialog::CJumpToLineDialog() : CDialog(RegisteredTemplate(IDD_JUMP_TO_LINE)) {}

void CJumpToLineDialog::SetCurrentLine(int line) {
    CurrentLineText = u"Current Line:  " + Decimal(line);
}

bool CJumpToLineDialog::OnInitDialog() {
    bool focusFirst = CDialog::OnInitDialog();
    if (auto* spin = ItemAs<platform::UpDown>(IDC_SPIN))
        spin->SetRange(0, 32767);
    return focusFirst;
}

void CJumpToLineDialog::DoDataExchange(platform::DataExchange& dx) {
    // Passed without limits, so the spin's range doesn't bound a typed number.
    dx.Int(IDC_NUMBER, LineNumber);
    // The label only shows the text; reading it back would change nothing.
    if (!dx.Saving())
        dx.Text(IDC_CURRENT_LINE, CurrentLineText);
}

COptionsDialog::COptionsDialog() : CDialog(RegisteredTemplate(IDD_OPTIONS)) {}

bool COptionsDialog::OnInitDialog() {
    bool focusFirst = CDialog::OnInitDialog();
    if (auto* spin = ItemAs<platform::UpDown>(IDC_SPIN))
        spin->SetRange(MIN_FONT_SIZE, MAX_FONT_SIZE);
    return focusFirst;
}

void COptionsDialog::DoDataExchange(platform::DataExchange& dx) {
    // Repeats the spin's bounds for numbers typed straight into the field.
    dx.Int(IDC_NUMBER, FontSize, MIN_FONT_SIZE, MAX_FONT_SIZE);
    dx.Check(IDC_LINE_NUMBERS, LineNumbers);
    dx.Check(IDC_HIGHLIGHT_LINE, HighlightLine);
    dx.Check(IDC_AUTO_INDENT, AutoIndent);
    dx.Check(IDC_MATCH_BRACKETS, MatchBrackets);
}
