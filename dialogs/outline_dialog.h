#pragma once
// COutlineDialog: lists the functions of a text buffer and hands back the
// line of the one the user picks. SetTextBuffer, DoModal, then SelectedLine
// after COMMAND_OK.

#include <vector>

#include "dialogs/outline.h"
#include "platform/framework/dialog.h"

class CTextBuffer;

class COutlineDialog : public platform::CDialog {
  public:
    COutlineDialog();

    void SetTextBuffer(const CTextBuffer* buffer) { Buffer = buffer; }
    // The zero-based line of the chosen entry; 0 with no selection.
    int SelectedLine() const { return ChosenLine; }
    const std::vector<OutlineEntry>& Outline() const { return Entries; }

  protected:
    bool OnInitDialog() override;
    bool OnNotify(platform::Window* child, int code) override;
    void OnOK() override;

  private:
    const CTextBuffer* Buffer = nullptr;
    std::vector<OutlineEntry> Entries;
    int ChosenLine = 0;
};
