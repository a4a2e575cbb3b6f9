// The file browser dialog.

#include "dialogs/file_browser_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include <pwd.h>

#include "dialogs/dialog_templates.h"
#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/files.h"
#include "platform/system/host_files.h"
#include "platform/system/lexical_path.h"
#include "platform/system/local_time.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/controls/message_box.h"
#include "platform/ui/gfx/image_list.h"

namespace {

constexpr int kMargin = 4;
constexpr int kColName = 0, kColSize = 1, kColDate = 2, kColType = 3;

int RegisteredTemplate(int id) {
    RegisterDialogTemplates();
    return id;
}

std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::u16string TrimBlanks(std::u16string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return std::u16string(s.substr(b, e - b));
}

// The device refuses these in a file name; '\' and '/' separate folders.
bool HasForbiddenCharacter(std::u16string_view name) {
    for (char16_t c : name)
        if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' ||
            c == u'*' || c == u'?')
            return true;
    return false;
}

const platform::ImageList* ListImages() {
    static const std::unique_ptr<platform::ImageList> images =
        platform::ImageList::FromResource(IDB_FILE_LIST_IMAGES, 16, platform::Rgb(0, 0, 255));
    return images.get();
}

const CFileEntry* EntryOf(std::intptr_t data) {
    return reinterpret_cast<const CFileEntry*>(data);
}

constexpr std::u16string_view kMyDocuments = u"My Documents";

// True when `name` is a user of this machine, as "~name" would name their home folder.
bool IsUserName(std::u16string_view name) {
    return getpwnam(platform::ToUtf8(name).c_str()) != nullptr;
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// "\a\.\b\..\c" -> "\a\c"; the root is the empty text, as the dialog keeps it.
// The host folder that holds the documents folder, as a device path: where
// Up from \My Documents goes.
std::u16string MyDocumentsParent();

// Drops "." and empty parts and resolves ".." as Up does; `pastRoot`, when
// given, is set if a ".." would go above the root (which stays put).
std::u16string NormalizeDevice(std::u16string_view path, bool* pastRoot = nullptr) {
    std::vector<std::u16string> parts;
    const bool above = platform::PushPathParts(
        path, std::u16string_view(u"\\/"), parts, [](std::vector<std::u16string>& so) {
            if (so.size() != 1 || !platform::EqualNoCase(so[0], kMyDocuments))
                return false;
            so.clear();
            platform::PushPathParts(std::u16string_view(MyDocumentsParent()),
                                    std::u16string_view(u"\\"), so);
            return true;
        });
    if (above && pastRoot != nullptr)
        *pastRoot = true;
    return platform::JoinPathParts(parts, u'\\');
}

// The device form of a host folder, with the root as the empty text.
std::u16string DeviceFolderOf(const std::string& host) {
    return NormalizeDevice(platform::HostToDevice(host));
}

// Up from the user's folder is its host parent, so every folder can be reached.
std::u16string MyDocumentsParent() {
    std::string docs = platform::DocumentsFolder();
    const std::size_t slash = docs.rfind('/');
    docs.resize(slash == std::string::npos || slash == 0 ? 1 : slash);
    return DeviceFolderOf(docs);
}

bool IsMyDocuments(std::u16string_view folder) {
    return folder.size() == kMyDocuments.size() + 1 && folder[0] == u'\\' &&
           platform::EqualNoCase(folder.substr(1), kMyDocuments);
}

bool IsFolder(const std::u16string& path) {
    platform::FileAttributes attributes;
    return platform::GetFileAttributes(path.empty() ? std::u16string(u"\\") : path, attributes) &&
           attributes.directory;
}

}  // namespace

CFileBrowserDialog::CFileBrowserDialog() : CDialog(RegisteredTemplate(IDD_FILE_BROWSER)) {}

CFileBrowserDialog::~CFileBrowserDialog() = default;

void CFileBrowserDialog::AddFilter(std::u16string_view description, std::u16string_view pattern) {
    Filters.push_back({std::u16string(description), std::u16string(pattern)});
}

void CFileBrowserDialog::SetInitialFolder(std::u16string_view path) {
    // A trailing backslash would double in every search path and in the result.
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/'))
        path.remove_suffix(1);
    Folder = std::u16string(path);
}

void CFileBrowserDialog::SetInitialFilter(std::u16string_view pattern) {
    FilterIndex = 0;
    for (std::size_t i = 0; i < Filters.size(); ++i)
        if (Filters[i].Pattern == pattern)
            FilterIndex = static_cast<int>(i);
}

void CFileBrowserDialog::SetTitle(std::u16string_view title) {
    Title = std::u16string(title);
}

bool CFileBrowserDialog::GetChosenPath(std::u16string& path) const {
    if (ChosenName.empty())
        return false;
    path = Folder + u"\\" + ChosenName;
    return true;
}

std::u16string CFileBrowserDialog::FolderText() const {
    return platform::ShownPath(Folder.empty() ? std::u16string(u"\\") : Folder);
}

std::u16string CFileBrowserDialog::FilterLabel(const CFileFilter& filter) {
    std::u16string pattern = filter.Pattern;
    if (pattern.size() > 10)
        pattern = pattern.substr(0, pattern.find(u';')) + u", etc.";
    return filter.Description + u" (" + pattern + u")";
}

std::u16string CFileBrowserDialog::SizeText(std::int64_t size) {
    std::string digits = std::to_string(size < 0 ? 0 : size);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return Ascii(out);
}

std::u16string CFileBrowserDialog::TypeText(std::u16string_view name) {
    std::size_t dot = name.rfind(u'.');
    std::u16string ext(dot == std::u16string_view::npos ? name : name.substr(dot + 1));
    for (char16_t& c : ext)
        c = platform::ToUpper(c);
    static const std::pair<std::u16string_view, std::u16string_view> kTypes[] = {
        {u"CPP", u"C++ Source File"},
        {u"CSP", u"Tessel Project File"},
        {u"DLL", u"Application Extension"},
        {u"DSP", u"Visual C++ Project File"},
        {u"EXE", u"Application"},
        {u"H", u"C++ Header File"},
        {u"HTM", u"HTML File"},
    };
    for (const auto& [key, text] : kTypes)
        if (ext == key)
            return std::u16string(text);
    return ext + u" File";
}

std::u16string CFileBrowserDialog::DateText(std::int64_t time) {
    if (std::u16string text; platform::LocaleDateTimeText(time, text))
        return text;
    // In the C locale: the device's short date and its time format without seconds.
    std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return {};
    int hour = local.tm_hour % 12;
    if (hour == 0)
        hour = 12;
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%02d %d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100, hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return Ascii(text);
}

int CFileBrowserDialog::CompareEntries(const CFileEntry& a, const CFileEntry& b, int column) {
    if (a.Folder != b.Folder)
        return a.Folder ? -1 : 1;
    switch (column) {
        case kColSize:
            return a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0;
        case kColDate:
            return a.Time < b.Time ? -1 : a.Time > b.Time ? 1 : 0;
        case kColType:
            return platform::CompareNoCase(a.Type.empty() ? TypeText(a.Name) : a.Type,
                                           b.Type.empty() ? TypeText(b.Name) : b.Type);
        default:
            return platform::CompareNoCase(a.Name, b.Name);
    }
}

bool CFileBrowserDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST)) {
        list->SetImageList(ListImages());
        for (const char16_t* header : {u"Name", u"Size", u"Date", u"Type"})
            list->InsertColumn(list->ColumnCount(), header, 0);
        FitColumns();
    }
    Layout();
    if (auto* combo = ItemAs<platform::ComboBox>(IDC_BROWSER_TYPE)) {
        for (std::size_t i = 0; i < Filters.size(); ++i) {
            int index = combo->AddString(FilterLabel(Filters[i]));
            combo->SetItemData(index, static_cast<std::intptr_t>(i));
        }
        combo->SetCurSel(FilterIndex);
    }
    ApplyFilter();
    if (auto* name = ItemAs<platform::Edit>(IDC_BROWSER_NAME)) {
        name->SetFocus();
        name->SelectAll();
    }
    if (!Title.empty())  // without a title the template's "Open" stays
        SetCaption(Title);
    return false;  // the focus is set
}

void CFileBrowserDialog::Layout() {
    // From the client area alone, so that it can run again on every resize.
    const platform::Rect client = ClientRect();
    auto* up = Item(IDC_BROWSER_UP);
    if (up == nullptr)
        return;
    platform::Rect r = up->WindowRect();
    const int shift = client.right - kMargin - r.right;
    up->Move({r.left + shift, r.top, r.right + shift, r.bottom});
    for (int id : {IDC_BROWSER_TYPE, IDC_BROWSER_NAME, IDC_BROWSER_FOLDER}) {
        if (auto* c = Item(id)) {
            platform::Rect cr = c->WindowRect();
            c->Move({cr.left, cr.top, cr.right + shift, cr.bottom});
        }
    }
    // New Folder at the right margin, as wide as its text; the place line ends before it.
    auto* add = Item(IDC_BROWSER_NEW_FOLDER);
    auto* place = Item(IDC_BROWSER_FOLDER);
    if (add != nullptr && place != nullptr) {
        const platform::Rect a = add->WindowRect();
        const int width = std::max(
            66, add->GetFont().TextExtent(platform::StripAccessMarks(add->Text())).width + 12);
        add->Move({client.right - kMargin - width, a.top, client.right - kMargin, a.bottom});
        const platform::Rect p = place->WindowRect();
        place->Move(
            {p.left, p.top, std::max(p.left + 1, client.right - kMargin - width - 4), p.bottom});
    }
    if (auto* list = Item(IDC_BROWSER_LIST)) {
        platform::Rect lr = list->WindowRect();
        list->Move(
            {client.left + kMargin, lr.top, client.right - kMargin, client.bottom - kMargin});
    }
    FitColumns();
}

void CFileBrowserDialog::FitColumns() {
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (list == nullptr)
        return;
    // The device's widths as the least; wider where a text or a header needs it.
    static const int kWidths[] = {114, 52, 100, 115};
    int widths[4], total = 0;
    for (int column = kColName; column <= kColType; ++column) {
        widths[column] = list->FittingColumnWidth(column, kWidths[column]);
        total += widths[column];
    }
    // Room left over goes to the names, the column most often cut.
    widths[kColName] += std::max(0, list->ClientRect().Width() - total);
    for (int column = kColName; column <= kColType; ++column)
        list->SetColumnWidth(column, widths[column]);
}

void CFileBrowserDialog::ApplyFilter() {
    if (FilterIndex >= 0 && FilterIndex < static_cast<int>(Filters.size()))
        CurrentPattern = Filters[FilterIndex].Pattern;
    Refresh();
}

bool CFileBrowserDialog::Refresh() {
    platform::WaitCursor wait;
    Current = nullptr;
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (list != nullptr) {
        list->SetRedraw(false);
        list->DeleteAllItems();
    }
    Entries.clear();

    const std::u16string prefix = Folder + u"\\";
    bool readable = true;
    std::vector<platform::FolderEntry> found;
    auto add = [&](const platform::FolderEntry& f, bool withDetails) {
        auto entry = std::make_unique<CFileEntry>();
        entry->Name = f.name;
        entry->FullPath = prefix + f.name;
        entry->Folder = f.directory;
        entry->Usable = f.usable;
        if (withDetails && f.detailsKnown) {
            entry->Time = f.modifiedSeconds;
            entry->Size = f.size;
            entry->Details = true;
        }
        Entries.push_back(std::move(entry));
    };
    std::size_t start = 0;
    while (start <= CurrentPattern.size()) {
        std::size_t end = CurrentPattern.find(u';', start);
        if (end == std::u16string::npos)
            end = CurrentPattern.size();
        // "*.bas; *.frm": the blank after the semicolon is not part of the pattern.
        std::u16string single =
            TrimBlanks(std::u16string_view(CurrentPattern).substr(start, end - start));
        start = end + 1;
        if (single.empty())
            continue;
        if (!platform::ListFolder(prefix + single, found)) {
            readable = false;
            break;
        }
        for (const auto& f : found)
            if (!f.hidden)  // dot-files and dot-folders, as every host file manager hides them
                add(f, true);
    }
    if (readable && CurrentPattern != u"*.*") {
        if (platform::ListFolder(prefix + u"*.*", found)) {
            for (const auto& f : found)
                if (f.directory && !f.hidden)
                    add(f, false);
        } else {
            readable = false;
        }
    }
    if (!readable)
        Entries.clear();
    if (readable && Folder.empty()) {
        // The root always leads back to the user's folder, whatever the host root holds.
        std::erase_if(Entries, [](const std::unique_ptr<CFileEntry>& e) {
            return platform::EqualNoCase(e->Name, kMyDocuments);
        });
        auto docs = std::make_unique<CFileEntry>();
        docs->Name = kMyDocuments;
        docs->FullPath = u"\\" + docs->Name;
        docs->Folder = true;
        Entries.push_back(std::move(docs));
    }
    SetItemText(IDC_BROWSER_FOLDER, FolderText());

    if (list == nullptr)
        return readable;
    for (const auto& entry : Entries) {
        // Once per entry: a sort by type compares it n log n times.
        entry->Type = TypeText(entry->Name);
        int row = list->InsertItem(-1, entry->Name, entry->Folder ? 0 : 1);
        list->SetItemData(row, reinterpret_cast<std::intptr_t>(entry.get()));
        if (!entry->Usable) {
            list->SetItemText(row, kColType, u"Name not usable");
        } else if (entry->Folder) {
            list->SetItemText(row, kColType, u"Folder");
        } else {
            list->SetItemText(row, kColType, entry->Type);
        }
        // Values that could not be read show as nothing, not as 0 and 1/1/70.
        if (!entry->Folder && entry->Details) {
            list->SetItemText(row, kColSize, SizeText(entry->Size));
            list->SetItemText(row, kColDate, DateText(entry->Time));
        }
    }
    SortRows();
    FitColumns();
    list->SetRedraw(true);

    // A given name stands in the field on its own; its file, when listed, is marked.
    const std::u16string wanted = std::move(InitialName);
    InitialName.clear();
    if (!wanted.empty())
        SetItemText(IDC_BROWSER_NAME, wanted);
    else if (!NameFromFirstFile)
        return readable;
    for (int row = 0; row < list->ItemCount(); ++row) {
        const CFileEntry* entry = EntryOf(list->GetItemData(row));
        if (!entry->Folder && entry->Usable &&
            (wanted.empty() || platform::CompareNoCase(entry->Name, wanted) == 0)) {
            list->SetSelectionMark(row);
            list->Select(row);
            list->EnsureVisible(row);
            Current = const_cast<CFileEntry*>(entry);
            SetItemText(IDC_BROWSER_NAME, entry->Name);
            if (auto* name = ItemAs<platform::Edit>(IDC_BROWSER_NAME)) {
                name->SetFocus();
                name->SelectAll();
            }
            break;
        }
    }
    return readable;
}

void CFileBrowserDialog::SortRows() {
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (list == nullptr)
        return;
    list->SortItems(
        [](std::intptr_t a, std::intptr_t b, std::intptr_t column) {
            return CompareEntries(*EntryOf(a), *EntryOf(b), static_cast<int>(column));
        },
        SortCol);
}

void CFileBrowserDialog::ChangeFolder(std::u16string folder) {
    std::u16string previous = std::move(Folder);
    // Kept in its device form as the host sees it: "\home\me\Documents" is "\My Documents".
    folder = NormalizeDevice(folder);
    Folder = folder.empty() ? folder : DeviceFolderOf(platform::DeviceToHost(folder));
    if (Refresh())
        return;
    // An empty list would look like an empty folder; say so and stay where we were.
    platform::ShowMessageBox(this, FolderText() + u"\r\nThe folder cannot be read.", u"",
                             platform::MessageButtons::Ok, platform::MessageIcon::Exclamation);
    Folder = std::move(previous);
    Refresh();
}

void CFileBrowserDialog::GoUp() {
    if (IsMyDocuments(Folder)) {
        ChangeFolder(MyDocumentsParent());
        return;
    }
    std::u16string folder = Folder;
    while (!folder.empty() && folder.back() == u'\\')
        folder.pop_back();
    std::size_t cut = folder.rfind(u'\\');
    if (cut == std::u16string::npos || cut == 0)
        folder.clear();
    else
        folder.resize(cut);
    ChangeFolder(std::move(folder));
}

CFileEntry* CFileBrowserDialog::EntryAtMark() const {
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (list == nullptr)
        return nullptr;
    const int mark = list->GetSelectionMark();
    if (mark < 0 || mark >= list->ItemCount())
        return nullptr;
    return const_cast<CFileEntry*>(EntryOf(list->GetItemData(mark)));
}

bool CFileBrowserDialog::OnCommand(int command, platform::Window* from) {
    if (command == IDC_BROWSER_UP) {
        GoUp();
        return true;
    }
    if (command == IDC_BROWSER_NEW_FOLDER) {
        StartNamingFolder();
        return true;
    }
    return CDialog::OnCommand(command, from);
}

bool CFileBrowserDialog::OnNotify(platform::Window* child, int code) {
    if (child == Item(IDC_BROWSER_TYPE) && code == platform::NOTIFY_SELCHANGE) {
        auto* combo = ItemAs<platform::ComboBox>(IDC_BROWSER_TYPE);
        const int sel = combo->GetCurSel();
        if (sel >= 0) {
            FilterIndex = static_cast<int>(combo->GetItemData(sel));
            ApplyFilter();
        }
        return true;
    }
    if (child == Item(IDC_BROWSER_LIST)) {
        auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
        switch (code) {
            case platform::NOTIFY_COLUMNCLICK: {
                platform::WaitCursor wait;
                if (list->NotifyColumn() >= 0 && list->NotifyColumn() <= kColType)
                    SortCol = list->NotifyColumn();
                SortRows();
                return true;
            }
            case platform::NOTIFY_CLICK:
            case platform::NOTIFY_SELCHANGE:
                Current = EntryAtMark();
                if (Current != nullptr && !Current->Folder)
                    SetItemText(IDC_BROWSER_NAME, Current->Name);
                return true;
            case platform::NOTIFY_DBLCLK:
                OnOK();
                return true;
            default:
                break;
        }
    }
    return CDialog::OnNotify(child, code);
}

void CFileBrowserDialog::Refuse(std::u16string_view message) {
    platform::ShowMessageBox(this, message, u"", platform::MessageButtons::Ok,
                             platform::MessageIcon::Exclamation);
    FocusItem(IDC_BROWSER_NAME);
}

CFileBrowserDialog::Typed CFileBrowserDialog::ResolveTypedName(const std::u16string& name,
                                                               std::u16string& folder,
                                                               std::u16string& leaf) {
    static constexpr std::u16string_view kUnusable = kUnusableNameText;
    folder = Folder;
    leaf = name;
    // A listed name is the row itself: never read again as a path.
    for (const auto& entry : Entries) {
        if (entry->Name != name)
            continue;
        if (!entry->Usable) {
            Refuse(name + std::u16string(kUnusable));
            return Typed::Refused;
        }
        if (!entry->Folder)
            return Typed::File;
    }
    // Not listed (the filter hides it) but there on the host under this very
    // name: read as a path, the backslash would name another file.
    if (name.find(u'\\') != std::u16string::npos && platform::HoldsHostName(Folder, name)) {
        Refuse(name + std::u16string(kUnusable));
        return Typed::Refused;
    }
    if (name == u"..") {
        GoUp();
        return Typed::Folder;
    }
    std::u16string device;
    if (name[0] == u'~' && name.size() > 1 && !IsSeparator(name[1]) &&
        (name.find_first_of(u"/\\") != std::u16string::npos || IsUserName(name.substr(1)))) {
        // A shell would read another user's home folder here; naming it a file
        // of this folder instead would save somewhere the user did not mean.
        Refuse(name +
               u"\r\nOnly your own home folder can be named with ~ (type ~/ or the whole "
               u"path).");
        return Typed::Refused;
    }
    if (name[0] == u'/' || name == u"~" || name.starts_with(u"~/")) {
        // A host path, as a shell would take it.
        std::string host = platform::ToUtf8(name);
        if (host[0] == '~') {
            const char* home = std::getenv("HOME");
            host = std::string(home != nullptr && *home != '\0' ? home : "/") + host.substr(1);
        }
        if (name.find(u'\\') != std::u16string::npos) {
            Refuse(name + std::u16string(kUnusable));
            return Typed::Refused;
        }
        device = platform::HostToDevice(host);
    } else if (IsSeparator(name[0])) {
        device = name;
    } else {
        device = Folder + u"\\" + name;
    }
    bool pastRoot = false;
    device = NormalizeDevice(device, &pastRoot);
    if (pastRoot) {
        Refuse(name + u"\r\nThis path goes above the root folder.");
        return Typed::Refused;
    }
    if (IsFolder(device)) {
        ChangeFolder(device);
        SetItemText(IDC_BROWSER_NAME, Current != nullptr ? Current->Name : std::u16string());
        return Typed::Folder;
    }
    if (IsSeparator(name.back()) || name.ends_with(u"/.") || name.ends_with(u"\\.")) {
        // Typed as a folder: never the file of that name.
        Refuse(name + u"\r\nThis folder was not found.");
        return Typed::Refused;
    }
    const std::size_t cut = device.rfind(u'\\');
    folder = device.substr(0, cut == std::u16string::npos ? 0 : cut);
    leaf = cut == std::u16string::npos ? device : device.substr(cut + 1);
    if (leaf.empty()) {
        Refuse(u"Please enter a file name.");
        return Typed::Refused;
    }
    return Typed::File;
}

// New Folder asks for the name in the name field; OK makes the folder there
// and Escape goes back to choosing a file.
void CFileBrowserDialog::StartNamingFolder() {
    if (!NamingFolder) {
        SavedName = ItemText(IDC_BROWSER_NAME);
        SetItemText(IDC_BROWSER_NAME_LABEL, u"Folder");
    }
    NamingFolder = true;
    SetItemText(IDC_BROWSER_NAME, u"New Folder");
    FocusItem(IDC_BROWSER_NAME);
    if (auto* edit = ItemAs<platform::Edit>(IDC_BROWSER_NAME))
        edit->SelectAll();
}

void CFileBrowserDialog::StopNamingFolder() {
    NamingFolder = false;
    SetItemText(IDC_BROWSER_NAME_LABEL, u"Name:");
    SetItemText(IDC_BROWSER_NAME, SavedName);
    FocusItem(IDC_BROWSER_NAME);
}

void CFileBrowserDialog::MakeNamedFolder() {
    const std::u16string name = ItemText(IDC_BROWSER_NAME);
    const std::u16string path = Folder + u"\\" + name;
    platform::FileAttributes there;
    const char16_t* problem = nullptr;
    if (name.empty() || name == u"." || name == u"..")
        problem = u"Please enter a name for the new folder.";
    else if (HasForbiddenCharacter(name) || name.find_first_of(u"\\/") != std::u16string::npos)
        problem = u"A folder name cannot contain any of these characters:\r\n\\ / : * ? \" < > |";
    else if (path.size() > MAX_CHOSEN_PATH)
        problem = u"The folder name is too long.";
    else if (platform::GetFileAttributes(path, there))
        problem = there.directory ? u"A folder with this name is already here."
                                  : u"A file with this name is already here.";
    if (problem != nullptr) {
        Refuse(name.empty() ? std::u16string(problem) : name + u"\r\n" + problem);
        return;
    }
    if (!platform::CreateFolder(path)) {
        Refuse(platform::ShownPath(path) + u"\r\nThe folder could not be made: " +
               platform::ErrorText(platform::LastError()));
        return;
    }
    StopNamingFolder();
    Refresh();
    // The new folder stands selected, to be gone into with OK.
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    for (int row = 0; list != nullptr && row < list->ItemCount(); ++row) {
        const CFileEntry* entry = EntryOf(list->GetItemData(row));
        if (entry != nullptr && entry->Folder && entry->Name == name) {
            list->SetSelectionMark(row);
            list->Select(row);
            list->EnsureVisible(row);
            Current = const_cast<CFileEntry*>(entry);
            break;
        }
    }
}

void CFileBrowserDialog::OnCancel() {
    if (NamingFolder) {
        StopNamingFolder();
        return;
    }
    CDialog::OnCancel();
}

void CFileBrowserDialog::OnOK() {
    if (NamingFolder) {
        MakeNamedFolder();
        return;
    }
    Current = EntryAtMark();
    if (Current != nullptr && Current->Folder) {
        if (!Current->Usable) {
            Refuse(Current->Name +
                   u"\r\nThis folder's name holds a backslash or characters that cannot be "
                   u"read, so it cannot be opened here.");
            return;
        }
        ChangeFolder(Current->FullPath);
        return;
    }
    const std::u16string typed = ItemText(IDC_BROWSER_NAME);
    if (typed.empty()) {
        ChosenName.clear();
        EndDialog(platform::COMMAND_CANCEL);
        return;
    }
    std::u16string folder, name;
    if (ResolveTypedName(typed, folder, name) != Typed::File)
        return;
    // The name is joined to the folder as typed; what the device could never
    // open or create is refused here rather than failing later in the caller.
    const char16_t* problem = nullptr;
    if (HasForbiddenCharacter(name))
        problem = u"A file name cannot contain any of these characters:\r\n: * ? \" < > |";
    else if (folder.size() + 1 + name.size() > MAX_CHOSEN_PATH)
        problem = u"The file name is too long.";
    if (problem != nullptr) {
        Refuse(problem);
        return;
    }
    const std::u16string path = folder + u"\\" + name;
    if (OverwritePrompt && !folder.empty() && !IsFolder(folder)) {
        // A save into a folder that is not there yet: made on request, whole.
        if (platform::ShowMessageBox(
                this,
                platform::FormatMessageText(
                    u"The folder %1 does not exist.\r\nDo you want to create it?",
                    {platform::ShownPath(folder)}),
                u"", platform::MessageButtons::YesNo,
                platform::MessageIcon::Question) != platform::ANSWER_YES) {
            FocusItem(IDC_BROWSER_NAME);
            return;
        }
        const std::string host = platform::DeviceToHost(folder);
        if (host.empty() || !platform::MakeFolderTree(host, 0777)) {
            Refuse(platform::ShownPath(folder) + u"\r\nThe folder could not be made: " +
                   platform::ErrorText(platform::LastError()));
            return;
        }
    }
    if (OverwritePrompt) {
        platform::FileAttributes attributes;
        if (platform::GetFileAttributes(path, attributes) && !attributes.directory &&
            platform::ShowMessageBox(
                this, platform::ShownPath(path) + u" already exists.\r\nDo you want to replace it?",
                u"", platform::MessageButtons::YesNo,
                platform::MessageIcon::Exclamation) != platform::ANSWER_YES) {
            FocusItem(IDC_BROWSER_NAME);
            return;
        }
    }
    Folder = std::move(folder);
    ChosenName = std::move(name);
    EndDialog(platform::COMMAND_OK);
}
