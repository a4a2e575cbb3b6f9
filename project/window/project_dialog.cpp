#include "project/window/project_dialog.h"

#include "platform/ui/gfx/image_list.h"
#include "project/projectmanager.h"
#include "project/window/project_tree_ctrl.h"

// The interface comes first so the application can build against it; the
// behaviour follows.

void RegisterProjectWindowTemplate() {}

CProjectDialog::CProjectDialog() : CDialog(IDD_PROJECT) {}
CProjectDialog::~CProjectDialog() = default;

void CProjectDialog::SetFileChooser(FileChooser chooser, std::u16string* rememberedFilter) {
    Chooser = std::move(chooser);
    RememberedFilter = rememberedFilter;
}

std::u16string CProjectDialog::ResolveEntryPath(const ProjectManager& project,
                                                std::u16string_view pathname) {
    return project.ResolvePath(pathname);
}

bool CProjectDialog::OnInitDialog() { return CDialog::OnInitDialog(); }
bool CProjectDialog::OnCommand(int command, platform::Window* from) {
    return CDialog::OnCommand(command, from);
}
bool CProjectDialog::OnNotify(platform::Window* child, int code) {
    return CDialog::OnNotify(child, code);
}
void CProjectDialog::OnOK() { CDialog::OnOK(); }
void CProjectDialog::OnCancel() { CDialog::OnCancel(); }
std::unique_ptr<platform::Control> CProjectDialog::MakeControl(
    const platform::ControlTemplate& entry) {
    return CDialog::MakeControl(entry);
}
CProjectTreeCtrl* CProjectDialog::Tree() const { return ItemAs<CProjectTreeCtrl>(IDC_PROJECT_TREE); }
void CProjectDialog::FillTree() {}
void CProjectDialog::SetButtons() {}
void CProjectDialog::OpenSelected() {}
void CProjectDialog::AddCommand() {}
void CProjectDialog::RemoveCommand() {}
