/*
 * Keeps a document's path, title and attached views, and decides where a save goes. Path changes
 * run through SetPathName to SetTitle, which tells the template so the caption can follow. The
 * saving calls meet in SaveTo, which settles on a name, asking if needed, and hands it to
 * StoreDocument. Loading and storing here are only the base behaviour: no content is read into the
 * document or written out.
 */
#include "platform/framework/document.h"

#include <algorithm>

#include "platform/framework/doc_template.h"
#include "platform/framework/save_prompt.h"
#include "platform/framework/view.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"

namespace platform {

CDocument::CDocument() = default;

// Views are not owned here; they outlive the document with their pointer to it cleared.
CDocument::~CDocument() {
    for (CView* v : views_) {
        v->SetDocument(nullptr);
    }
}

void CDocument::SetNewPathName(std::u16string_view path) {
    SetPathName(path);
    // Must come after SetPathName, which clears the flag.
    createOnSave_ = true;
}

void CDocument::SetPathName(std::u16string_view path) {
    createOnSave_ = false;
    pathName_ = path;
    // C:\docs\a.txt gives the title a.txt; a path without a backslash is the title as it stands.
    const std::size_t sep = path.find_last_of(u'\\');
    SetTitle(sep == std::u16string_view::npos ? path : path.substr(sep + 1));
}

void CDocument::SetTitle(std::u16string_view title) {
    title_ = title;
    if (template_ != nullptr) {
        template_->OnTitleChanged(*this);
    }
}

void CDocument::AddView(CView& view) {
    // Adding a view twice has no effect, so each is listed, and updated, once.
    if (std::find(views_.begin(), views_.end(), &view) == views_.end()) {
        views_.push_back(&view);
        view.SetDocument(this);
    }
}

void CDocument::RemoveView(CView& view) {
    auto it = std::find(views_.begin(), views_.end(), &view);
    if (it != views_.end()) {
        views_.erase(it);
        view.SetDocument(nullptr);
    }
}

void CDocument::UpdateAllViewsInitial() {
    // A copy: an initial update may attach or detach views.
    const std::vector<CView*> views = views_;
    for (CView* v : views) {
        v->InitialUpdate();
    }
}

bool CDocument::InitNewDocument() {
    ClearContents();
    pathName_.clear();
    createOnSave_ = false;
    SetModifiedFlag(false);
    return true;
}

bool CDocument::LoadDocument(std::u16string_view path) {
    File file = File::Open(path, FileAccess::Read, FileShare::Read, FileCreate::OpenExisting);
    // Tested before anything is cleared, so a file that cannot be opened leaves the present
    // contents alone.
    if (!file.IsOpen()) {
        ShowUserMessage(FileErrorText(LastError(), path));
        return false;
    }
    (void)file.Close();  // read only: everything is read, nothing to lose
    ClearContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::StoreDocument(std::u16string_view path) {
    // A kind of document that does not say how to write itself has nothing
    // to write: emptying the user's file in its name would lose it.
    ShowUserMessage(FormatMessageText(
        u"%1 cannot be saved: this kind of document cannot be written.", {ShownPath(path)}));
    return false;
}

std::u16string CDocument::SavePromptText() const {
    return platform::SavePromptText(pathName_, title_);
}

// True means the caller may go on and replace the document: nothing was changed, the user gave the
// changes up, or the save succeeded. Cancel and a failed or abandoned save give false.
bool CDocument::SaveModified() {
    if (!IsModified()) {
        return true;
    }
    switch (ShowSavePrompt(SavePromptText())) {
        case SavePromptAnswer::Yes:
            return SaveTo(pathName_, false);
        case SavePromptAnswer::SaveAs:
            return SaveTo(pathName_, true);
        case SavePromptAnswer::No:
            return true;
        case SavePromptAnswer::Cancel:
            break;
    }
    return false;
}

bool CDocument::SaveTo(std::u16string path, bool askName) {
    FileAttributes attrs;
    const bool exists = !path.empty() && GetFileAttributes(path, attrs) && attrs.exists;
    // An existing file can be written unless it is a directory or read-only. A missing one is
    // accepted without asking only if it is the path set by SetNewPathName; a document whose file
    // has since vanished asks for a name.
    const bool usable = exists ? !attrs.directory && !attrs.readOnly
                               : createOnSave_ && !path.empty() && path == pathName_;
    if (askName || !usable) {
        // Propose the path, or the title for a document without one.
        std::u16string name = path.empty() ? title_ : path;
        // The dialog gets the proposal in name and leaves the user's choice there.
        if (!AskSaveName(name) || name.empty()) {
            return false;
        }
        path = std::move(name);
    }
    return StoreDocument(path);
}

bool CDocument::SaveCurrent() {
    return SaveTo(pathName_, false);
}

}  // namespace platform
