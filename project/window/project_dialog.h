#pragma once
// CProjectDialog: the project window. A modal dialog that shows the current
// project as a tree (groups with their files, files at top level), opens the
// selected file in the editor and, in "CSP" projects, adds and removes files.
// It works on the project it is given and does not own it.
//
// Use:
//     CProjectDialog dialog;
//     dialog.SetProject(currentProject.Get());
//     dialog.SetFileChooser(chooser, &rememberedFilter);  // for Add
//     if (dialog.DoModal(mainFrame) == platform::COMMAND_OK) { ... dialog.OpenedPath() ... }
//
// The dialog reaches the application through platform::CWinApp::Current():
// its main window (whose caption it sets), OpenDocumentFile and the
// recent-file list.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/framework/dialog.h"

class CurrentProject;
class ProjectManager;
class CProjectTreeCtrl;

namespace platform {
class CDocument;
class ImageList;
}  // namespace platform

// Resources of the project window.
inline constexpr int IDD_PROJECT = 139;
inline constexpr int IDB_PROJECT_TREE = 140;  // three 13x13 images, white transparent
inline constexpr int IDC_PROJECT_ADD = 1001;
inline constexpr int IDC_PROJECT_REMOVE = 1002;
inline constexpr int IDC_PROJECT_OPEN = 1003;
inline constexpr int IDC_PROJECT_TREE = 1016;

// Images of bitmap 140.
inline constexpr int PROJECT_IMAGE_FOLDER = 0;
inline constexpr int PROJECT_IMAGE_OPEN_FOLDER = 1;
inline constexpr int PROJECT_IMAGE_DOCUMENT = 2;

// Registers dialog template 139; idempotent. Bitmap 140 comes with RegisterResources().
void RegisterProjectWindowTemplate();

class CProjectDialog : public platform::CDialog {
  public:
    // The program's file dialog (the application's ShowFileDialog). In: the
    // start folder in `path`, the filter pattern in `filter`. On confirmation
    // it sets both to the chosen file and the filter in force and returns
    // true; on cancel it leaves them and returns false.
    using FileChooser = std::function<bool(std::u16string& path, std::u16string& filter,
                                           std::u16string_view title)>;

    CProjectDialog();
    ~CProjectDialog() override;

    // The project to show (not owned); set before DoModal.
    void SetProject(ProjectManager* project) { Project = project; }
    // The current project, held by a handle: when a command replaces, clears
    // or discards it while the dialog is up, the dialog lets go of it and ends.
    void SetProject(CurrentProject& current);
    ProjectManager* GetProject() const { return Project; }
    // The chooser Add shows, and the application's remembered filter, which Add
    // starts with and replaces with the one the chooser hands back. Without a
    // chooser Add does nothing.
    void SetFileChooser(FileChooser chooser, std::u16string* rememberedFilter);

    // After DoModal: the full path the user asked to open (empty when the
    // dialog was cancelled), the document the application opened for it (null
    // when the open failed), and whether Add or Remove changed the project.
    const std::u16string& OpenedPath() const { return Opened; }
    platform::CDocument* OpenedDocument() const { return OpenedDoc; }
    bool ProjectChanged() const { return Changed; }

    // The full path of an entry's Pathname in `project`: the Pathname itself
    // in a "CSP" project, else taken relative to the project folder.
    static std::u16string ResolveEntryPath(const ProjectManager& project,
                                           std::u16string_view pathname);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int command, platform::Window* from) override;
    bool OnNotify(platform::Window* child, int code) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    std::unique_ptr<platform::Control> MakeControl(const platform::ControlTemplate& entry) override;
    void LayoutControls() override { Layout(); }

  private:
    CProjectTreeCtrl* Tree() const;
    void Layout();
    void FillTree();
    void SetButtons();
    void OpenSelected();
    void AddCommand();
    void RemoveCommand();
    // Save, telling the user when the file could not be written.
    bool SaveProject();

    // False, with the project let go of and the dialog cancelled, when the
    // current project is no longer the one the dialog was given.
    bool ProjectStillShown();

    ProjectManager* Project = nullptr;
    const CurrentProject* Current = nullptr;
    std::uint64_t ShownGeneration = 0;
    FileChooser Chooser;
    std::u16string* RememberedFilter = nullptr;
    std::u16string SelectedPathname;
    std::u16string TypeAhead;
    std::unique_ptr<platform::ImageList> Images;
    std::u16string SavedCaption;
    std::u16string Opened;
    platform::CDocument* OpenedDoc = nullptr;
    bool Changed = false;
};
