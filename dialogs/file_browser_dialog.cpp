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
constexpr std::u16string_view kFolderText = u"Folder", kNotUsableText = u"Name not usable";
// A folder of up to this many entries is read before the dialog shows; a
// list of up to this many rows is sorted at once. Longer work goes on in
// slices of kSliceMs the loop runs between its input and painting.
constexpr std::size_t kReadAtOnce = 2000, kSortAtOnce = 20000;
constexpr int kSliceMs = 30;
constexpr int kWorkTimer = 1;

// Called while the constructor prepares the base class argument, so the template is registered
// before CDialog is given its number.
int RegisteredTemplate(int id) {
    RegisterDialogTemplates();
    return id;
}

// Widens char by char, which is right for 7-bit text alone. The callers pass digits, punctuation
// and AM or PM.
std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The device refuses these in a file name; '\' and '/' separate folders.
bool HasForbiddenCharacter(std::u16string_view name) {
    for (char16_t c : name)
        if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' ||
            c == u'*' || c == u'?')
            return true;
    return false;
}

// Loaded on the first call and shared by later dialogs. The static keeps ownership, so callers
// must not delete the result.
const platform::ImageList* ListImages() {
    static const std::unique_ptr<platform::ImageList> images =
        platform::ImageList::FromResource(IDB_FILE_LIST_IMAGES, 16, platform::Rgb(0, 0, 255));
    return images.get();
}

constexpr std::u16string_view kMyDocuments = u"My Documents";

// True when `name` is a user of this machine, as "~name" would name their home folder.
bool IsUserName(std::u16string_view name) {
    // A lookup that fails for another reason also gives null and counts as no such user.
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
    // "/home/me/Documents" is cut at index 8 to "/home/me". For a folder directly under the host
    // root the slash is at 0, and one character is kept so that "/" remains.
    std::string docs = platform::DocumentsFolder();
    const std::size_t slash = docs.rfind('/');
    docs.resize(slash == std::string::npos || slash == 0 ? 1 : slash);
    return DeviceFolderOf(docs);
}

// True for the folder itself, in any letter case, and not for folders below it: the size must
// match exactly.
bool IsMyDocuments(std::u16string_view folder) {
    return folder.size() == kMyDocuments.size() + 1 && folder[0] == u'\\' &&
           platform::EqualNoCase(folder.substr(1), kMyDocuments);
}

// The empty text is turned into "\" for the query. A path whose attributes cannot be read counts
// as no folder.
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

// Must follow the AddFilter calls. Without a match the first filter is used; among equal patterns
// the last one wins, as the loop runs on.
void CFileBrowserDialog::SetInitialFilter(std::u16string_view pattern) {
    FilterIndex = 0;
    for (std::size_t i = 0; i < Filters.size(); ++i)
        if (Filters[i].Pattern == pattern)
            FilterIndex = static_cast<int>(i);
}

void CFileBrowserDialog::SetTitle(std::u16string_view title) {
    Title = std::u16string(title);
}

// ChosenName stays empty until OnOK accepts a file, and path is left untouched on false. In the
// root the empty Folder gives "\name" with a single backslash.
bool CFileBrowserDialog::GetChosenPath(std::u16string& path) const {
    if (ChosenName.empty())
        return false;
    path = Folder + u"\\" + ChosenName;
    return true;
}

std::u16string CFileBrowserDialog::FolderText() const {
    return platform::ShownPath(Folder.empty() ? std::u16string(u"\\") : Folder);
}

// "*.bas;*.frm" has 11 characters, one over the limit, and is shown as "*.bas, etc."; shorter
// lists appear whole.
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
        // A comma goes in where the number of digits still to come is a multiple of three: 1234567
        // gets one before index 1 and one before index 4, giving 1,234,567. The test i > 0 keeps
        // 123 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return Ascii(out);
}

// The last dot counts, so "a.tar.gz" is a "GZ File"; a name without a dot is used whole, so
// "readme" is a "README File".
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
    // The comparison is exact and the extension is already in capitals, so new keys must be
    // written in capitals.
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
        // Appending at the current count gives the headers the numbers 0 to 3. The width of 0 is
        // replaced by FitColumns.
        for (const char16_t* header : {u"Name", u"Size", u"Date", u"Type"})
            list->InsertColumn(list->ColumnCount(), header, 0);
        FitColumns();
    }
    Layout();
    if (auto* combo = ItemAs<platform::ComboBox>(IDC_BROWSER_TYPE)) {
        for (std::size_t i = 0; i < Filters.size(); ++i) {
            int index = combo->AddString(FilterLabel(Filters[i]));
            // The item data ties a row to its index in Filters, so OnNotify need not rely on the
            // row's position.
            combo->SetItemData(index, static_cast<std::intptr_t>(i));
        }
        combo->SetCurSel(FilterIndex);
    }
    // Refresh may put a file name into the name field, so this comes before the focus and
    // SelectAll below; typing then replaces that name.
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
    // While a long listing or sort runs, its progress takes a row under the list.
    int bottom = client.bottom - kMargin;
    if (auto* progress = Item(IDC_BROWSER_PROGRESS); progress != nullptr && progress->IsVisible()) {
        const int height = progress->GetFont().Metrics().height + 2;
        progress->Move({client.left + kMargin, bottom - height, client.right - kMargin, bottom});
        bottom -= height + 2;
    }
    if (auto* list = Item(IDC_BROWSER_LIST)) {
        platform::Rect lr = list->WindowRect();
        list->Move({client.left + kMargin, lr.top, client.right - kMargin, bottom});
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
        widths[column] =
            std::max(list->FittingColumnWidth(column, kWidths[column]),
                     TextWidths[column] > 0 ? TextWidths[column] + list->RowTextExtra(column) : 0);
        total += widths[column];
    }
    // Room left over goes to the names, the column most often cut.
    widths[kColName] += std::max(0, list->ClientRect().Width() - total);
    for (int column = kColName; column <= kColType; ++column)
        list->SetColumnWidth(column, widths[column]);
}

// An index outside Filters, as when none were added, keeps the pattern there was; the folder is
// read again either way.
void CFileBrowserDialog::ApplyFilter() {
    if (FilterIndex >= 0 && FilterIndex < static_cast<int>(Filters.size()))
        CurrentPattern = Filters[FilterIndex].Pattern;
    Refresh();
}

bool CFileBrowserDialog::Refresh() {
    KillTimer(kWorkTimer);
    PendingSorts.clear();
    Current = -1;
    Entries = std::make_unique<CFolderListing>();
    Measured = 0;
    std::fill(std::begin(TextWidths), std::end(TextWidths), 0);
    MeasuredMinutes.clear();
    MeasuredTypes.clear();
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (list != nullptr)
        list->SetRowSource(this, 0);
    const bool readable = Entries->Begin(Folder, CurrentPattern);
    if (!readable)
        Entries = std::make_unique<CFolderListing>();
    SetItemText(IDC_BROWSER_FOLDER, FolderText());

    // A given name stands in the field on its own; its file, when listed, is marked.
    WantedName = std::move(InitialName);
    InitialName.clear();
    if (!WantedName.empty())
        SetItemText(IDC_BROWSER_NAME, WantedName);
    MarkFirstFile = !WantedName.empty() || NameFromFirstFile;
    NameAtStart = ItemText(IDC_BROWSER_NAME);
    if (!readable || list == nullptr) {
        Finished();
        return readable;
    }
    // A folder of up to a few thousand entries is listed before the dialog
    // shows it, as it always was; a bigger one goes on in slices.
    Entries->Read(CFolderListing::Clock::time_point::max(), kReadAtOnce);
    if (Entries->Reading()) {
        ShowRows();
        WorkLater();
        return true;
    }
    Entries->StartOrdering(SortCol);
    if (Entries->Count() > kSortAtOnce) {
        ShowRows();
        WorkLater();
        return true;
    }
    Work(CFolderListing::Clock::time_point::max());
    return true;
}

bool CFileBrowserDialog::Work(CFolderListing::Clock::time_point deadline) {
    while (true) {
        if (Entries->Reading()) {
            const bool read = Entries->Read(deadline);
            if (read && Folder.empty()) {
                // The root's listing ends with "My Documents" in the place of the host's.
                Measured = 0;
                std::fill(std::begin(TextWidths), std::end(TextWidths), 0);
            }
            ShowRows();
            if (!read)
                return false;
            Entries->StartOrdering(SortCol);
        }
        if (Entries->Ordering()) {
            auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
            const int selected = list != nullptr ? list->GetSelected() : -1;
            const int mark = list != nullptr ? list->GetSelectionMark() : -1;
            const std::int64_t selectedEntry = selected >= 0 ? Entries->Row(selected) : -1;
            const std::int64_t markEntry = mark >= 0 ? Entries->Row(mark) : -1;
            if (!Entries->Order(deadline))
                return false;
            // The selection and the mark stay with their entries.
            if (list != nullptr) {
                list->SetSourceRowCount(static_cast<int>(Entries->Count()));
                if (selectedEntry >= 0)
                    list->Select(RowOfEntry(selectedEntry));
                list->SetSelectionMark(markEntry >= 0 ? RowOfEntry(markEntry) : -1);
            }
        }
        if (PendingSorts.empty())
            break;
        Entries->StartOrdering(PendingSorts.front());
        PendingSorts.erase(PendingSorts.begin());
    }
    Finished();
    return true;
}

void CFileBrowserDialog::WorkLater() {
    ShowProgress();
    SetTimer(kWorkTimer, 1);
}

void CFileBrowserDialog::OnTimer(int timerId) {
    if (timerId != kWorkTimer) {
        CDialog::OnTimer(timerId);
        return;
    }
    // A slice short enough that keys, clicks and painting go on between two.
    if (Work(CFolderListing::Clock::now() + std::chrono::milliseconds(kSliceMs)))
        return;
    ShowProgress();
    SetTimer(kWorkTimer, 1);  // from now: the loop paints and reads its input first
}

void CFileBrowserDialog::ShowRows() {
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (list == nullptr)
        return;
    list->SetSourceRowCount(static_cast<int>(Entries->Count()));
    MeasureRows(Measured);
    FitColumns();
}

void CFileBrowserDialog::ShowProgress() {
    std::u16string text;
    if (Entries->Reading()) {
        text = u"Listing... " + SizeText(static_cast<std::int64_t>(Entries->Count())) + u" items";
    } else if (Entries->Ordering()) {
        const int percent = static_cast<int>(Entries->OrderProgress() * 100);
        text = u"Sorting " + SizeText(static_cast<std::int64_t>(Entries->Count())) + u" items... " +
               Ascii(std::to_string(percent)) + u"%";
    }
    auto* progress = Item(IDC_BROWSER_PROGRESS);
    if (progress == nullptr)
        return;
    const bool shown = !text.empty();
    if (progress->IsVisible() != shown) {
        progress->Show(shown);
        Layout();
    }
    if (shown)
        SetItemText(IDC_BROWSER_PROGRESS, text);
}

void CFileBrowserDialog::Finished() {
    KillTimer(kWorkTimer);
    ShowRows();
    ShowProgress();
    MeasuredMinutes = {};
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (!MarkFirstFile || list == nullptr)
        return;
    MarkFirstFile = false;
    if (Current >= 0 || list->GetSelected() >= 0 || ItemText(IDC_BROWSER_NAME) != NameAtStart)
        return;  // chosen or typed meanwhile
    const std::u16string wanted = std::move(WantedName);
    WantedName.clear();
    for (std::size_t row = 0; row < Entries->Count(); ++row) {
        const std::uint32_t entry = Entries->Row(row);
        if (!Entries->IsFolder(entry) && Entries->IsUsable(entry) &&
            (wanted.empty() || platform::CompareNoCase(Entries->Name(entry), wanted) == 0)) {
            MarkRow(static_cast<int>(row));
            Current = entry;
            SetItemText(IDC_BROWSER_NAME, std::u16string(Entries->Name(entry)));
            if (auto* name = ItemAs<platform::Edit>(IDC_BROWSER_NAME)) {
                name->SetFocus();
                name->SelectAll();
            }
            break;
        }
    }
}

void CFileBrowserDialog::MarkRow(int row) {
    if (auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST)) {
        list->SetSelectionMark(row);
        list->Select(row);
        list->EnsureVisible(row);
    }
}

int CFileBrowserDialog::RowOfEntry(std::int64_t entry) const {
    for (std::size_t row = 0; row < Entries->Count(); ++row)
        if (Entries->Row(row) == entry)
            return static_cast<int>(row);
    return -1;
}

void CFileBrowserDialog::MeasureRows(std::size_t from) {
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (list == nullptr)
        return;
    const platform::Font& font = list->GetFont();
    auto widen = [&](int column, std::u16string_view text) {
        TextWidths[column] = std::max(TextWidths[column], font.TextExtent(text).width);
    };
    // The type column shows one of few texts; each is measured once (0 and
    // 1 stand for "Name not usable" and "Folder", the rest for the types).
    MeasuredTypes.resize(Entries->TypeCount() + 2);
    auto widenOnce = [&](std::size_t which, std::u16string_view text) {
        if (!MeasuredTypes[which])
            widen(kColType, text);
        MeasuredTypes[which] = true;
    };
    std::int64_t widestSize = -1;
    for (std::uint32_t e = static_cast<std::uint32_t>(from); e < Entries->Count(); ++e) {
        widen(kColName, Entries->Name(e));
        if (!Entries->IsUsable(e))
            widenOnce(0, kNotUsableText);
        else if (Entries->IsFolder(e))
            widenOnce(1, kFolderText);
        else
            widenOnce(Entries->TypeId(e) + 2u, Entries->TypeText(e));
        if (Entries->IsFolder(e) || !Entries->HasDetails(e))
            continue;
        if (Entries->Size(e) > widestSize) {
            widestSize = Entries->Size(e);
            widen(kColSize, SizeText(widestSize));
        }
        // Dates show to the minute: one text a minute is enough.
        const std::int64_t t = Entries->Time(e);
        if (MeasuredMinutes.insert(t / 60 - (t % 60 < 0 ? 1 : 0)).second)
            widen(kColDate, DateText(t));
    }
    Measured = Entries->Count();
}

std::u16string CFileBrowserDialog::RowText(int row, int column) const {
    const std::uint32_t e = Entries->Row(static_cast<std::size_t>(row));
    switch (column) {
        case kColName:
            return std::u16string(Entries->Name(e));
        case kColSize:
        case kColDate:
            // Values that could not be read show as nothing, not as 0 and 1/1/70.
            if (Entries->IsFolder(e) || !Entries->HasDetails(e))
                return {};
            return column == kColSize ? SizeText(Entries->Size(e)) : DateText(Entries->Time(e));
        case kColType:
            if (!Entries->IsUsable(e))
                return std::u16string(kNotUsableText);
            return Entries->IsFolder(e) ? std::u16string(kFolderText) : Entries->TypeText(e);
        default:
            return {};
    }
}

int CFileBrowserDialog::RowImage(int row) const {
    return Entries->IsFolder(Entries->Row(static_cast<std::size_t>(row))) ? 0 : 1;
}

std::intptr_t CFileBrowserDialog::RowData(int row) const {
    return Entries->Row(static_cast<std::size_t>(row));
}

void CFileBrowserDialog::SortRows() {
    if (Working()) {
        // After the reading, or the sort that runs now.
        if (Entries->Ordering())
            PendingSorts.push_back(SortCol);
        return;
    }
    Entries->StartOrdering(SortCol);
    if (Entries->Count() > kSortAtOnce) {
        WorkLater();
        return;
    }
    Work(CFolderListing::Clock::time_point::max());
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
    // "\a\b" is cut at index 2 to "\a"; "\a" is cut at 0 and becomes the root. In the root itself
    // no backslash is found, and the root is listed again.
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

std::int64_t CFileBrowserDialog::EntryAtMark() const {
    auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
    if (list == nullptr)
        return -1;
    const int mark = list->GetSelectionMark();
    if (mark < 0 || mark >= list->ItemCount())
        return -1;
    return static_cast<std::int64_t>(list->GetItemData(mark));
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
                if (Current >= 0 && !CurrentIsFolder())
                    SetItemText(IDC_BROWSER_NAME, std::u16string(Entries->Name(Entry(Current))));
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
    for (std::uint32_t entry = 0; entry < Entries->Count(); ++entry) {
        if (Entries->Name(entry) != name)
            continue;
        if (!Entries->IsUsable(entry)) {
            Refuse(name + std::u16string(kUnusable));
            return Typed::Refused;
        }
        if (!Entries->IsFolder(entry))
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
        SetItemText(IDC_BROWSER_NAME, Current >= 0 ? std::u16string(Entries->Name(Entry(Current)))
                                                   : std::u16string());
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
    for (std::size_t row = 0; row < Entries->Count(); ++row) {
        const std::uint32_t entry = Entries->Row(row);
        if (Entries->IsFolder(entry) && Entries->Name(entry) == name) {
            MarkRow(static_cast<int>(row));
            Current = entry;
            break;
        }
    }
}

void CFileBrowserDialog::OnCancel() {
    if (NamingFolder) {
        StopNamingFolder();
        return;
    }
    // A long listing or sort ends with the dialog, at once.
    KillTimer(kWorkTimer);
    Entries->StopReading();
    CDialog::OnCancel();
}

void CFileBrowserDialog::OnOK() {
    if (NamingFolder) {
        MakeNamedFolder();
        return;
    }
    Current = EntryAtMark();
    if (CurrentIsFolder()) {
        if (!Entries->IsUsable(Entry(Current))) {
            Refuse(std::u16string(Entries->Name(Entry(Current))) +
                   u"\r\nThis folder's name holds a backslash or characters that cannot be "
                   u"read, so it cannot be opened here.");
            return;
        }
        ChangeFolder(Folder + u"\\" + std::u16string(Entries->Name(Entry(Current))));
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
