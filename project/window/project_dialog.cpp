#include "project/window/project_dialog.h"

#include <algorithm>
#include <any>
#include <vector>

#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/recent_file_list.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"
#include "platform/system/charclass.h"
#include "platform/system/devicepath.h"
#include "platform/system/notify.h"
#include "platform/ui/controls/dialog_template.h"
#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/image_list.h"
#include "platform/ui/keys.h"
#include "project/currentproject.h"
#include "project/projectmanager.h"
#include "project/window/project_tree_ctrl.h"

namespace {

using platform::ControlKind;
using platform::TreeInsert;
using platform::TreeItem;

// Sizes are in pixels; kMargin is also the gap between neighbouring buttons.
constexpr int kImageSize = 13;
constexpr int kMargin = 2;
constexpr int kButtonHeight = 24;

// These positions hold only until OnInitDialog calls Layout, which moves the tree and the four
// buttons to fit the client area.
platform::DialogTemplate ProjectTemplate() {
    platform::DialogTemplate t;
    t.id = IDD_PROJECT;
    t.caption = u"Project";
    t.rect = {0, 0, 240, 268};
    t.controls = {
        {IDC_PROJECT_TREE,
         ControlKind::TreeView,
         u"Tree1",
         {2, 2, 238, 236},
         platform::STYLE_HASBUTTONS | platform::STYLE_HASLINES | platform::STYLE_LINESATROOT},
        {IDC_PROJECT_OPEN, ControlKind::DefaultButton, u"Open", {2, 240, 58, 264}, 0},
        {platform::COMMAND_CANCEL, ControlKind::Button, u"Cancel", {62, 240, 118, 264}, 0},
        {IDC_PROJECT_ADD, ControlKind::Button, u"Add", {122, 240, 178, 264}, 0},
        {IDC_PROJECT_REMOVE, ControlKind::Button, u"Remove", {182, 240, 238, 264}, 0},
    };
    return t;
}

// A group node's data: the key the project's group tables know it by, which
// differs from its text where same-named groups stand in different places.
struct GroupKey {
    std::u16string key;
};

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so a node
// without a GroupKey falls back to its text.
std::u16string GroupKeyOf(const platform::TreeView& tree, TreeItem item) {
    const std::any* data = tree.GetItemData(item);
    const GroupKey* group = data != nullptr ? std::any_cast<GroupKey>(data) : nullptr;
    return group != nullptr ? group->key : tree.GetItemText(item);
}

// Null means that the node is not a file: it has no data, or its data is a GroupKey. The result
// points into the node's own data, so it must not be used after the node is deleted or its data
// replaced.
const std::u16string* PathnameOf(const platform::TreeView& tree, TreeItem item) {
    const std::any* data = tree.GetItemData(item);
    return data != nullptr ? std::any_cast<std::u16string>(data) : nullptr;
}

std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = platform::ToLower(c);
    }
    return out;
}

// Null when there is no application or it has no main window, so callers must check.
platform::CFrameWnd* MainFrame() {
    platform::CWinApp* app = platform::CWinApp::Current();
    return app != nullptr ? app->MainWindow() : nullptr;
}

}  // namespace

void RegisterProjectWindowTemplate() {
    // The static's initializer runs once, so repeated calls register the template a single time.
    static const bool registered = [] {
        platform::RegisterDialogTemplate(ProjectTemplate());
        return true;
    }();
    (void)registered;
}

// The template is passed directly, so creating the dialog does not depend on the registration
// above.
CProjectDialog::CProjectDialog() : CDialog(ProjectTemplate()) {}

CProjectDialog::~CProjectDialog() = default;

void CProjectDialog::SetProject(CurrentProject& current) {
    Project = current.Get();
    Current = &current;
    ShownGeneration = current.Generation();
}

bool CProjectDialog::ProjectStillShown() {
    if (Current == nullptr || Current->Generation() == ShownGeneration) {
        return Project != nullptr;
    }
    Project = nullptr;
    Current = nullptr;
    if (Exists() && !Ended()) {
        OnCancel();
    }
    return false;
}

// Without a chooser the Add command does nothing. The filter string is borrowed and may be null;
// otherwise it must outlive the dialog, because AddCommand reads and writes through it.
void CProjectDialog::SetFileChooser(FileChooser chooser, std::u16string* rememberedFilter) {
    Chooser = std::move(chooser);
    RememberedFilter = rememberedFilter;
}

std::u16string CProjectDialog::ResolveEntryPath(const ProjectManager& project,
                                                std::u16string_view pathname) {
    return project.ResolvePath(pathname);
}

CProjectTreeCtrl* CProjectDialog::Tree() const {
    return ItemAs<CProjectTreeCtrl>(IDC_PROJECT_TREE);
}

std::unique_ptr<platform::Control> CProjectDialog::MakeControl(
    const platform::ControlTemplate& entry) {
    // Tree() looks for a CProjectTreeCtrl, so the tree entry must be created as that type.
    if (entry.id == IDC_PROJECT_TREE && entry.kind == ControlKind::TreeView) {
        return std::make_unique<CProjectTreeCtrl>();
    }
    return CDialog::MakeControl(entry);
}

bool CProjectDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CProjectTreeCtrl* tree = Tree();
    // Without a project or a tree there is nothing to fill, so the dialog ends as cancelled before
    // the frame's caption is touched.
    if (Project == nullptr || tree == nullptr) {
        EndDialog(platform::COMMAND_CANCEL);
        return false;
    }
    Layout();

    platform::CFrameWnd* frame = MainFrame();
    if (frame != nullptr) {
        // Read before the project's name replaces it below; OnCancel puts it back.
        SavedCaption = frame->Caption();
    }
    const std::u16string name = DisplayNameOf(Project->GetProjectPath());
    SetCaption(name);
    if (frame != nullptr) {
        frame->SetCaption(name);
    }

    Images = platform::ImageList::FromResource(IDB_PROJECT_TREE, kImageSize,
                                               platform::Rgb(255, 255, 255));
    // The tree receives a plain pointer, so the Images member has to keep the list alive while the
    // tree uses it.
    tree->SetImageList(Images.get());

    FillTree();
    tree->Select(tree->GetFirstVisible());
    tree->SetFocus();
    // Comes after FillTree because the Remove button depends on the number of nodes.
    SetButtons();
    return false;
}

void CProjectDialog::Layout() {
    // The template is laid out for the device's screen; a full-screen dialog
    // gives the tree whatever room there is and keeps the buttons below it.
    const platform::Rect client = ClientRect();
    // Worked upwards from the bottom edge: with a client height of 268 the buttons start at 242
    // and the tree ends at 238.
    const int buttonTop = client.bottom - kMargin - kButtonHeight;
    if (CProjectTreeCtrl* tree = Tree()) {
        tree->Move({kMargin, kMargin, client.right - kMargin, buttonTop - kMargin * 2});
    }
    const int ids[] = {IDC_PROJECT_OPEN, platform::COMMAND_CANCEL, IDC_PROJECT_ADD,
                       IDC_PROJECT_REMOVE};
    const int count = static_cast<int>(std::size(ids));
    // Four buttons take five margins. A client width of 240 gives (240 - 10) / 4 = 57, with
    // buttons starting at 2, 61, 120 and 179; the remainder of the division stays free at the
    // right.
    const int width = (client.Width() - kMargin * (count + 1)) / count;
    for (int i = 0; i < count; ++i) {
        if (platform::Control* button = Item(ids[i])) {
            const int left = kMargin + i * (width + kMargin);
            button->Move({left, buttonTop, left + width, buttonTop + kButtonHeight});
        }
    }
}

void CProjectDialog::FillTree() {
    CProjectTreeCtrl* tree = Tree();
    tree->SetRedraw(false);

    // One node per group, in the table's order, a nested group under its
    // parent's node (made first when it comes later in the table); the table
    // keeps the node so the group's files can be put beneath it.
    ProjectManager::GroupItemTable& groups = Project->GetGroupItems();
    const ProjectManager::GroupPlaceTable& places = Project->GetGroupPlaces();
    std::vector<std::u16string> names;
    groups.ForEach([&names](const std::u16string& name, void*) { names.push_back(name); });
    std::vector<std::u16string> chain;
    for (const std::u16string& name : names) {
        // The group and those of its ancestors that have no node yet, innermost first.
        chain.clear();
        for (std::u16string key = name; chain.size() <= names.size();) {
            void* node = nullptr;
            if (!groups.Lookup(key, node) || node != nullptr) {
                break;
            }
            chain.push_back(key);
            ProjectManager::GroupPlace place;
            if (!places.Lookup(key, place) || place.parent.empty()) {
                break;
            }
            key = place.parent;
        }
        for (std::size_t i = chain.size(); i-- > 0;) {
            ProjectManager::GroupPlace place;
            const bool placed = places.Lookup(chain[i], place);
            void* parent = nullptr;
            if (placed && !place.parent.empty()) {
                groups.Lookup(place.parent, parent);
            }
            TreeItem node = tree->InsertItem(placed ? place.name : chain[i], PROJECT_IMAGE_FOLDER,
                                             PROJECT_IMAGE_FOLDER, static_cast<TreeItem>(parent));
            tree->SetItemData(node, GroupKey{chain[i]});
            groups.SetAt(chain[i], node);
        }
    }

    // A group's files go in sorted by name, all of a group at once: a project
    // may list millions, and a sorted insert of each scans its siblings. A
    // file shown under another file (a form's designer file) waits until
    // that one has its node.
    const std::size_t count = Project->ItemCount();
    std::vector<TreeItem> nodes(count, nullptr);
    std::vector<std::pair<TreeItem, std::size_t>> grouped;
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < count; ++i) {
        const CProjectItem& item = Project->ItemAt(i);
        void* group = nullptr;
        if (Project->ParentItemOf(i)) {
            waiting.push_back(i);
        } else if (groups.Lookup(item.Groupname(), group) && group != nullptr) {
            grouped.emplace_back(static_cast<TreeItem>(group), i);
        } else {
            nodes[i] =
                tree->InsertItem(item.Filename(), PROJECT_IMAGE_DOCUMENT, PROJECT_IMAGE_DOCUMENT);
            tree->SetItemData(nodes[i], item.Pathname());
        }
    }
    auto insertGrouped = [&] {
        std::stable_sort(grouped.begin(), grouped.end(), [](const auto& a, const auto& b) {
            return std::less<TreeItem>()(a.first, b.first);
        });
        for (std::size_t from = 0; from < grouped.size();) {
            std::size_t to = from;
            std::vector<platform::TreeItemSpec> files;
            for (; to < grouped.size() && grouped[to].first == grouped[from].first; ++to) {
                const CProjectItem& item = Project->ItemAt(grouped[to].second);
                files.push_back({item.Filename(), PROJECT_IMAGE_DOCUMENT, PROJECT_IMAGE_DOCUMENT,
                                 std::any(item.Pathname())});
            }
            const std::vector<TreeItem> made =
                tree->InsertSortedItems(grouped[from].first, std::move(files));
            for (std::size_t k = 0; k < made.size(); ++k) {
                nodes[grouped[from + k].second] = made[k];
            }
            from = to;
        }
        grouped.clear();
    };
    insertGrouped();
    // Level by level; the project refuses circles and deep chains.
    while (!waiting.empty()) {
        std::vector<std::size_t> still;
        for (std::size_t i : waiting) {
            const TreeItem parent = nodes[*Project->ParentItemOf(i)];
            if (parent != nullptr) {
                grouped.emplace_back(parent, i);
            } else {
                still.push_back(i);
            }
        }
        if (grouped.empty()) {
            for (std::size_t i : still) {  // not reached while the chains hold; never lose one
                const CProjectItem& item = Project->ItemAt(i);
                TreeItem node = tree->InsertItem(item.Filename(), PROJECT_IMAGE_DOCUMENT,
                                                 PROJECT_IMAGE_DOCUMENT);
                tree->SetItemData(node, item.Pathname());
            }
            break;
        }
        insertGrouped();
        waiting = std::move(still);
    }

    if (Lower(Project->GetProjectType()) == u"csp") {
        tree->SortChildren(nullptr);
    }
    tree->SetRedraw(true);

    // The groups that were open when the window last closed open again, with
    // the open-folder image their expansion would have given them.
    const ProjectManager::GroupStateTable& states = Project->GetGroupStates();
    for (const std::u16string& name : names) {
        std::u16string state;
        void* group = nullptr;
        if (states.Lookup(name, state) && state == u"1" && groups.Lookup(name, group) &&
            group != nullptr) {
            TreeItem node = static_cast<TreeItem>(group);
            tree->Expand(node, platform::TreeExpand::Expand);
            tree->SetItemImage(node, PROJECT_IMAGE_OPEN_FOLDER, PROJECT_IMAGE_OPEN_FOLDER);
        }
    }
}

void CProjectDialog::SetButtons() {
    ProjectStillShown();
    CProjectTreeCtrl* tree = Tree();
    const bool own = Project != nullptr && Project->GetProjectType() == u"CSP";
    EnableItem(IDC_PROJECT_ADD, own);
    EnableItem(IDC_PROJECT_REMOVE, own && tree != nullptr && tree->Count() > 0);
}

bool CProjectDialog::OnCommand(int command, platform::Window* from) {
    switch (command) {
        case IDC_PROJECT_OPEN:
            OpenSelected();
            return true;
        case IDC_PROJECT_ADD:
            AddCommand();
            return true;
        case IDC_PROJECT_REMOVE:
            RemoveCommand();
            return true;
        default:
            return CDialog::OnCommand(command, from);
    }
}

bool CProjectDialog::OnNotify(platform::Window* child, int code) {
    CProjectTreeCtrl* tree = Tree();
    if (tree == nullptr || child != tree) {
        return CDialog::OnNotify(child, code);
    }
    switch (code) {
        case platform::NOTIFY_SELCHANGE: {
            const std::u16string* pathname = PathnameOf(*tree, tree->NotifyItem());
            SelectedPathname = pathname != nullptr ? *pathname : std::u16string();
            return true;
        }
        case platform::NOTIFY_ITEMEXPANDING: {
            TreeItem node = tree->NotifyItem();
            if (PathnameOf(*tree, node) != nullptr) {
                return true;  // a file with the files that depend on it stays a file
            }
            const bool expand = tree->NotifyAction() == platform::TreeExpand::Expand;
            const int image = expand ? PROJECT_IMAGE_OPEN_FOLDER : PROJECT_IMAGE_FOLDER;
            tree->SetItemImage(node, image, image);
            if (tree->ItemHasChildren(node) && Project != nullptr) {
                Project->GetGroupStates().SetAt(GroupKeyOf(*tree, node), expand ? u"1" : u"0");
            }
            return true;
        }
        case platform::NOTIFY_DBLCLK:
            OpenSelected();
            return true;
        case platform::NOTIFY_KEYDOWN: {
            // Letters and digits only: function keys, the keypad and the
            // punctuation keys have codes of 48 and more too, but they name no
            // character of a file name.
            const int key = tree->NotifyKey();
            if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
                TypeAhead.push_back(static_cast<char16_t>(key));
                if (TreeItem found = tree->FindItem(TypeAhead)) {
                    tree->Select(found);
                }
            }
            // The tree's own key handling runs as well.
            return false;
        }
        default:
            return CDialog::OnNotify(child, code);
    }
}

// With no file selected this leaves the dialog open, because OpenSelected returns early.
void CProjectDialog::OnOK() {
    OpenSelected();
}

void CProjectDialog::OpenSelected() {
    if (SelectedPathname.empty() || Project == nullptr || Ended()) {
        return;
    }
    platform::CWinApp* app = platform::CWinApp::Current();
    platform::CFrameWnd* frame = MainFrame();
    // Out of the way of the open's own boxes (the save prompt, a missing file).
    Show(false);
    if (frame != nullptr) {
        frame->Enable(true);
    }

    const std::u16string path = ResolveEntryPath(*Project, SelectedPathname);
    // The open puts the file at the front of the recent-file list; the three
    // entries from before go back in front of it, so the list stays as it was.
    std::u16string saved[3];
    platform::RecentFileList* recent = app != nullptr ? app->RecentFiles() : nullptr;
    if (recent != nullptr) {
        for (std::size_t i = 0; i < 3; ++i) {
            saved[i] = recent->Entry(i);
        }
    }

    platform::CDocument* document = nullptr;
    if (HasDriveLetter(path)) {
        // Written on another system; the open would only miss a folder.
        platform::ShowUserMessage(platform::ShownPath(path) +
                                  u" cannot be found: a path with a drive letter names a disk "
                                  u"of the computer the project was made on.");
    } else if (app != nullptr) {
        document = app->OpenDocumentFile(path);
    }
    if (document != nullptr && frame != nullptr) {
        frame->SetCaption(document->Title());
    }
    if (app != nullptr) {
        for (std::size_t i = 3; i-- > 0;) {
            if (!saved[i].empty()) {
                app->AddToRecentFileList(saved[i]);
            }
        }
    }

    if (frame != nullptr) {
        if (platform::CView* view = frame->ActiveView()) {
            platform::Message focus;
            focus.call = [view] { view->SetFocus(); };
            view->Post(std::move(focus));
            platform::Message activate;
            activate.call = [view] { view->OnActivateView(true); };
            view->Post(std::move(activate));
        }
    }
    Opened = path;
    OpenedDoc = document;
    EndDialog(platform::COMMAND_OK);
}

// Gives the frame back its earlier caption and enables it. Files added or removed in the meantime
// stay so; cancelling does not undo them.
void CProjectDialog::OnCancel() {
    if (platform::CFrameWnd* frame = MainFrame()) {
        frame->SetCaption(SavedCaption);
        Show(false);
        frame->Enable(true);
    }
    EndDialog(platform::COMMAND_CANCEL);
}

void CProjectDialog::OnDestroy() {
    // The tree's nodes go with the window; the project must not keep
    // pointing at them (a project replaced meanwhile has none of them).
    if (ProjectStillShown()) {
        ProjectManager::GroupItemTable& groups = Project->GetGroupItems();
        std::vector<std::u16string> names;
        groups.ForEach([&names](const std::u16string& name, void*) { names.push_back(name); });
        for (const std::u16string& name : names) {
            groups.SetAt(name, nullptr);
        }
    }
    CDialog::OnDestroy();
}

bool CProjectDialog::SaveProject() {
    if (Project->Save()) {
        return true;
    }
    // The change is kept for this session; the user must know the file lags behind.
    platform::ShowUserMessage(u"The project file " +
                              platform::ShownPath(Project->GetProjectPath()) +
                              u" could not be saved.");
    return false;
}

void CProjectDialog::AddCommand() {
    if (Project == nullptr || Project->GetProjectType() != u"CSP" || !Chooser) {
        return;
    }
    std::u16string path = Project->GetProjectFolder();
    std::u16string filter = RememberedFilter != nullptr ? *RememberedFilter : std::u16string();
    if (!Chooser(path, filter, u"Add File")) {
        return;
    }
    if (RememberedFilter != nullptr) {
        *RememberedFilter = filter;
    }
    if (!ProjectStillShown()) {
        return;  // replaced while the file dialog was up
    }
    Project->AddFile(path);
    Changed = true;
    SaveProject();

    CProjectTreeCtrl* tree = Tree();
    TreeItem node = tree->InsertItem(DisplayNameOf(path), PROJECT_IMAGE_DOCUMENT,
                                     PROJECT_IMAGE_DOCUMENT, nullptr, TreeInsert::Sort);
    tree->SetItemData(node, path);
    tree->Invalidate();
    tree->Select(node);
    tree->SetFocus();
    SetButtons();
}

void CProjectDialog::RemoveCommand() {
    CProjectTreeCtrl* tree = Tree();
    if (Project == nullptr || Project->GetProjectType() != u"CSP" || tree == nullptr) {
        return;
    }
    TreeItem node = tree->GetSelected();
    const std::u16string* pathname = PathnameOf(*tree, node);
    // Only file nodes stand for entries; a group has nothing to remove.
    if (node == nullptr || pathname == nullptr) {
        return;
    }
    // Must come before DeleteItem, since pathname points into the node's data. RemoveFile drops
    // one entry, matching the one node deleted below.
    Project->RemoveFile(*pathname);
    Changed = true;
    SaveProject();

    // The neighbour is looked up while the node still exists. Among a, b, c, removing b selects a,
    // and removing a selects b; an only child leaves nothing to select here.
    TreeItem next = tree->GetPrevSibling(node);
    if (next == nullptr) {
        next = tree->GetNextSibling(node);
    }
    tree->DeleteItem(node);
    if (next != nullptr) {
        tree->Select(next);
        tree->SetFocus();
    }
    SetButtons();
}
