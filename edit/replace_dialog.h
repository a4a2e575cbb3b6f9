#pragma once
// CReplaceDialog: finds, replaces and replaces all in an editing view while
// it stays open. The Replace command sets StartPos and the four settings
// fields, runs it, and stores the fields again afterwards.

#include <string>

#include "buffer/textpos.h"
#include "platform/framework/dialog.h"

class CEditView;

class CReplaceDialog : public platform::CDialog {
  public:
    explicit CReplaceDialog(CEditView* view);

    bool Found = false;
    TextPos CurrentPos;  // where the last match started
    TextPos StartPos;
    bool MatchCase = false;
    bool WholeWord = false;
    std::u16string FindWhat;
    std::u16string ReplaceWith;
    bool Regex = false;

    const platform::CommandTable& Commands() const override;

    void FindNextCommand();
    void ReplaceCommand();
    void ReplaceAllCommand();

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    bool OnNotify(platform::Window* child, int code) override;
    void OnCancel() override;

    // Searches downwards from CurrentPos without wrapping and selects the
    // match. A miss (with a message unless silent) sends the next search
    // back to the top.
    bool Search(bool silent);
    // Says "Text not found." unless silent, and sends the next search to the top.
    void NotFound(bool silent);
    unsigned SearchFlags() const;
    // Replaces the selected match and moves CurrentPos past the new text.
    bool ReplaceFound();
    // After a Replace All: how many it replaced, and an offer to go on from
    // the top when it started below the first occurrence.
    void ReportReplaced(TextPos started, int count);
    // The last ten texts in the fields' drop-down lists, and the ones just
    // used added to them.
    void FillHistory();
    void Remember(bool replacing);
    // "3 occurrences replaced."
    static std::u16string CountText(int count);

  private:
    CEditView* View;
};
