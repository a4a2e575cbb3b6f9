#pragma once
// CFileBrowserDialog: the program's own file dialog. A folder listing in four
// sortable columns with a type filter, an up button and a name field. The
// caller adds the filters, sets the start folder, filter and title, runs it
// with DoModal and, after COMMAND_OK, reads GetChosenPath and GetChosenFilter.
// The dialog neither opens nor creates files. A big folder is listed and
// sorted a slice at a time: the rows read so far show at once, progress
// shows under the list, and Escape stops the reading.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dialogs/folder_listing.h"
#include "platform/framework/dialog.h"
#include "platform/ui/controls/list_view.h"

// Said after a name that no device path can stand for (it holds a backslash,
// or bytes that are not text): such a file is never opened or written.
inline constexpr std::u16string_view kUnusableNameText =
    u"\r\nThis name holds a backslash or characters that cannot be read, so it cannot be "
    u"used here. Rename it with another program first.";

struct CFileFilter {
    std::u16string Description;
    std::u16string Pattern;  // "*.cpp;*.h"
};

struct CFileEntry {
    std::u16string FullPath;
    std::u16string Name;
    bool Folder = false;
    std::int64_t Time = 0;  // last write, seconds since 1970 UTC; 0 for a folder-pass entry
    std::int64_t Size = 0;  // bytes, whole (files of 4 GiB and more too); 0 for a folder
    bool Details = false;   // Time and Size were read (a folder that cannot be searched hides them)
    bool Usable = true;     // false: the host name cannot be named by a device path
    std::u16string Type;    // TypeText(Name), made once as it is listed ("" not yet)
};

class CFileBrowserDialog : public platform::CDialog, private platform::ListRowSource {
  public:
    CFileBrowserDialog();
    static constexpr std::size_t MAX_CHOSEN_PATH =
        259;  // the device's path limit, less the terminator
    ~CFileBrowserDialog() override;

    void AddFilter(std::u16string_view description, std::u16string_view pattern);
    // "\" is the root; anything else is used as given (a trailing backslash is dropped).
    void SetInitialFolder(std::u16string_view path);
    // Selects the last filter with exactly this pattern; the first when none has it.
    void SetInitialFilter(std::u16string_view pattern);
    void SetTitle(std::u16string_view title);
    // The name field's first text (Save As: the document's own name). Without
    // one the field starts on the folder's first file.
    void SetInitialName(std::u16string_view name) { InitialName = std::u16string(name); }
    // Off by default (a dialog to open files). On, for a dialog that names a
    // file to write: confirming the name of a file that exists asks whether to
    // replace it, and a name in a folder that is not there asks whether to
    // make the folder; No keeps the dialog open.
    void SetOverwritePrompt(bool on) { OverwritePrompt = on; }
    // Off: without an initial name the name field stays empty instead of
    // taking the first file listed, so a name only comes from the user.
    void SetNameFromFirstFile(bool on) { NameFromFirstFile = on; }

    // The current folder, a backslash and the chosen name; false with an empty name.
    // A confirmed name never holds a character the device forbids in file names
    // and never makes a path longer than MAX_CHOSEN_PATH.
    bool GetChosenPath(std::u16string& path) const;
    std::u16string GetChosenFilter() const { return CurrentPattern; }

    // For the caller and tests: what the dialog shows now.
    const std::u16string& CurrentFolder() const { return Folder; }
    // The folder as the label above the list shows it: as the host writes it.
    std::u16string FolderText() const;
    const CFolderListing& Listing() const { return *Entries; }
    // True while the folder is still being read or its rows sorted.
    bool Working() const { return Entries->Reading() || Entries->Ordering(); }
    int SortColumn() const { return SortCol; }
    int SelectedFilter() const { return FilterIndex; }

    // Helpers of the columns, shared with the tests.
    static std::u16string FilterLabel(const CFileFilter& filter);
    static std::u16string SizeText(std::int64_t size);
    static std::u16string TypeText(std::u16string_view name);
    static std::u16string DateText(std::int64_t time);
    // Folders first, then by the column; <0, 0, >0. The listing's sorts give
    // the order a stable sort with this comparison gives.
    static int CompareEntries(const CFileEntry& a, const CFileEntry& b, int column);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int command, platform::Window* from) override;
    bool OnNotify(platform::Window* child, int code) override;
    void OnOK() override;
    void OnCancel() override;
    void LayoutControls() override { Layout(); }
    void OnTimer(int timerId) override;

  private:
    // What a typed name stands for: a file (Folder, Leaf), a folder gone into, or a refusal shown.
    enum class Typed { File, Folder, Refused };
    Typed ResolveTypedName(const std::u16string& name, std::u16string& folder,
                           std::u16string& leaf);
    void Refuse(std::u16string_view message);
    void StartNamingFolder();
    void StopNamingFolder();
    void MakeNamedFolder();
    void FitColumns();
    void ApplyFilter();
    // Lists the current folder; false (and nothing listed) when it cannot be read.
    bool Refresh();
    // Goes to another folder; one that cannot be read is reported and left.
    void ChangeFolder(std::u16string folder);
    // The rows by SortCol; at once for a short list, else in slices.
    void SortRows();
    // Reads and sorts until `deadline`, then shows what is done; true when all is.
    bool Work(CFolderListing::Clock::time_point deadline);
    // Goes on with the work in slices the loop runs between its input.
    void WorkLater();
    void ShowRows();
    void ShowProgress();
    void Finished();
    void MeasureRows(std::size_t from);
    int RowOfEntry(std::int64_t entry) const;
    void MarkRow(int row);
    std::u16string RowText(int row, int column) const override;
    int RowImage(int row) const override;
    std::intptr_t RowData(int row) const override;
    void GoUp();
    void Layout();
    // The entry of the marked row; -1 for none.
    std::int64_t EntryAtMark() const;
    bool CurrentIsFolder() const { return Current >= 0 && Entries->IsFolder(Entry(Current)); }
    static std::uint32_t Entry(std::int64_t e) { return static_cast<std::uint32_t>(e); }

    std::vector<CFileFilter> Filters;
    int FilterIndex = 0;
    std::u16string Folder;  // no trailing backslash; empty is the root
    std::u16string CurrentPattern = u"*.*";
    std::u16string Title;
    std::unique_ptr<CFolderListing> Entries = std::make_unique<CFolderListing>();
    std::int64_t Current = -1;      // the entry whose name the field took
    std::vector<int> PendingSorts;  // columns clicked while a sort ran, in order
    bool MarkFirstFile = false;     // when the listing is done (nothing chosen meanwhile)
    std::u16string WantedName;      // the initial name's file, to be marked then
    std::u16string NameAtStart;     // the name field then: typing meanwhile keeps it
    std::size_t Measured = 0;       // entries whose texts' widths are in TextWidths
    int TextWidths[4] = {};
    std::unordered_set<std::int64_t> MeasuredMinutes;  // the dates' widths go by the minute
    std::vector<bool> MeasuredTypes;
    int SortCol = 0;
    std::u16string ChosenName;
    std::u16string InitialName;  // used by the first listing only
    bool OverwritePrompt = false;
    bool NamingFolder = false;  // the name field asks for a new folder's name
    std::u16string SavedName;   // the name field's text before that
    bool NameFromFirstFile = true;
};
