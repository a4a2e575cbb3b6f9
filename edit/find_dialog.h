#pragma once
// CFindDialog: finds one occurrence of a text in a view and closes. The
// caller sets the fields, runs it and reads FindWhat after an OK close.

#include <string>

#include "buffer/textpos.h"
#include "platform/framework/dialog.h"

class CTextView;

class CFindDialog : public platform::CDialog {
  public:
    explicit CFindDialog(CTextView* view);

    TextPos StartPos;
    int SearchDirection = 1;  // 0 up, 1 down
    bool MatchCase = false;
    std::u16string FindWhat;
    bool WholeWord = false;
    bool Regex = false;

    // The search flags the fields choose (case, whole word, direction).
    unsigned SearchFlags() const;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnNotify(platform::Window* child, int code) override;
    // Find Next (button 1, and the title bar's OK).
    void OnOK() override;
    void OnCancel() override;

  private:
    CTextView* View;
};
