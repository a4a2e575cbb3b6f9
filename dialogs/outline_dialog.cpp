// The File Outline dialog.

#include "dialogs/outline_dialog.h"

#include <algorithm>

#include "buffer/textbuffer.h"
#include "dialogs/dialog_templates.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/list_box.h"

namespace {

// Called from the initializer list, so the templates are registered before the base class is given
// the id.
int RegisteredTemplate(int id) {
    RegisterDialogTemplates();
    return id;
}

}  // namespace

COutlineDialog::COutlineDialog() : CDialog(RegisteredTemplate(IDD_OUTLINE)) {}

bool COutlineDialog::OnInitDialog() {
    bool focusFirst = CDialog::OnInitDialog();
    {
        // The inner block limits the wait object to the scan; it is destroyed before the list is
        // filled.
        platform::WaitCursor wait;
        Entries = Buffer != nullptr ? BuildOutline(*Buffer) : std::vector<OutlineEntry>{};
    }
    auto* list = ItemAs<platform::ListBox>(IDC_OUTLINE_LIST);
    if (list == nullptr)
        return focusFirst;
    int widest = 0;
    for (const OutlineEntry& entry : Entries) {
        int index = list->AddString(entry.Text);
        // The line number travels with the row, so OnOK can read it from the list without looking
        // into Entries.
        list->SetItemData(index, entry.Line);
        widest = std::max(widest, list->TextWidth(entry.Text));
    }
    if (!Entries.empty())
        list->SetCurSel(0);
    // The widest text sets the scroll width, so long headers can be scrolled into view.
    list->SetHorizontalExtent(widest);
    return focusFirst;
}

bool COutlineDialog::OnNotify(platform::Window* child, int code) {
    if (child == Item(IDC_OUTLINE_LIST) && code == platform::NOTIFY_DBLCLK) {
        OnOK();
        return true;
    }
    return CDialog::OnNotify(child, code);
}

void COutlineDialog::OnOK() {
    auto* list = ItemAs<platform::ListBox>(IDC_OUTLINE_LIST);
    const int sel = list != nullptr ? list->GetCurSel() : -1;
    // Without a selection the dialog still ends with COMMAND_OK, so the caller cannot tell that 0
    // from a header on the first line.
    ChosenLine = sel >= 0 ? static_cast<int>(list->GetItemData(sel)) : 0;
    EndDialog(platform::COMMAND_OK);
}
