#pragma once
// A project: its file entries, where its file lives, and the group tables the
// importers fill for the project window. "CSP" projects are the program's own
// and are saved; the other types are read from desktop project files and stay
// read-only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/object.h"
#include "project/oblist.h"
#include "project/projectitem.h"
#include "project/stringmap.h"

class ProjectManager : public CObject {
  public:
    // Group name -> the project window's tree node for it (null until shown).
    using GroupItemTable = CStringMap<void*>;
    // Group name -> "1" when its node is expanded, else "0".
    using GroupStateTable = CStringMap<std::u16string>;
    // Where a group stands: the text its node shows and the key of the group
    // it is nested in (empty at top level).
    struct GroupPlace {
        std::u16string name;
        std::u16string parent;
    };
    using GroupPlaceTable = CStringMap<GroupPlace>;

    ProjectManager();
    ~ProjectManager() override;
    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
    // Content of the project file: the items list, the project path and folder.
    void Transfer(CArchive& archive) override;
    static const CRuntimeClass* Class();

    void SetProjectType(std::u16string_view type) { type_ = type; }
    const std::u16string& GetProjectType() const { return type_; }
    // Sets the path and derives the folder (with its trailing backslash) from it.
    void SetProjectPath(std::u16string_view path);
    const std::u16string& GetProjectPath() const { return path_; }
    const std::u16string& GetProjectFolder() const { return folder_; }

    // Every element is a CProjectItem.
    const CObList& GetItems() const { return *items_; }
    std::size_t ItemCount() const { return items_->GetCount(); }
    const CProjectItem& ItemAt(std::size_t index) const;

    GroupItemTable& GetGroupItems() { return groupItems_; }
    const GroupItemTable& GetGroupItems() const { return groupItems_; }
    GroupStateTable& GetGroupStates() { return groupStates_; }
    const GroupStateTable& GetGroupStates() const { return groupStates_; }
    const GroupPlaceTable& GetGroupPlaces() const { return groupPlaces_; }
    // Names of the groups open during an import, innermost last; empty otherwise.
    const std::vector<std::u16string>& GetGroupStack() const { return groupStack_; }

    // Removes all items and empties the group tables.
    void Clear();

    // For the importers: opens the group `name` nested in the group keyed
    // `parent` (empty for top level) and returns its key, under which the
    // group tables and the entries' Groupname know it. The key is the name
    // itself, unless a group of that name already stands under another
    // parent: then it is the parent's name, a backslash and the name
    // ("Header Files\\Win32"), numbered when that is taken too, so same-named
    // groups in different places stay apart.
    std::u16string OpenGroup(std::u16string_view name, std::u16string_view parent);
    // Appends an imported entry: its path, the name shown for it and its group key.
    void AddEntry(std::u16string path, std::u16string filename, std::u16string_view group);
    // For the importers: item `item` is shown under item `parent` (a form's
    // designer file under the form). Refused when it would make a circle or
    // a chain deeper than any project has.
    void SetParentItem(std::size_t item, std::size_t parent);
    // The item an item is shown under, if any.
    std::optional<std::size_t> ParentItemOf(std::size_t item) const;
    // Appends an item for the full path at top level.
    void AddFile(std::u16string_view path);
    // Removes the first item whose Pathname is `path` (case-sensitive); false if none.
    bool RemoveFile(std::u16string_view path);

    // The full path of an entry's Pathname: itself in a "CSP" project; in an
    // imported one relative to the project folder, each "..\\" going up a
    // level. A rooted path is taken as it is; so is a path with a drive
    // letter, which cannot exist here (HasDriveLetter).
    std::u16string ResolvePath(std::u16string_view pathname) const;

    // Writes the project file at the project path. A file that cannot be
    // created fails silently; a write error is shown to the user. The old file
    // is replaced only once the new one is complete.
    [[nodiscard]] bool Save() const;

    // Read the desktop project file at the project path into this project.
    // False when it does not exist, cannot be opened or a read fails; entries
    // read before a failed read stay.
    [[nodiscard]] bool ImportDspProject();
    [[nodiscard]] bool ImportXmlProject();
    [[nodiscard]] bool ImportVbProject();

  private:
    void AddItem(std::u16string_view path, std::u16string_view group);
    void AddGroup(std::u16string_view key, std::u16string_view name, std::u16string_view parent);
    // The text formats' groups stand side by side at top level, as they always
    // have, whatever they were nested in.
    void ShowGroupsAtTopLevel();
    void TakeSourceEntry(std::u16string_view line);
    void OpenDspGroup(std::u16string_view line);
    void HandleDspLine(std::u16string_view line);
    void HandleVbLine(std::u16string_view line);

    std::u16string type_;
    std::unique_ptr<CObList> items_;
    std::u16string path_;
    std::u16string folder_;
    std::vector<std::u16string> groupStack_;
    bool inFile_ = false;
    GroupItemTable groupItems_;
    GroupStateTable groupStates_;
    GroupPlaceTable groupPlaces_;
    // Item number -> the number of the item it is shown under, or kNoParent.
    std::vector<std::size_t> parentItems_;
    // Import only: the last number given to a group key that came up again.
    std::unordered_map<std::u16string, unsigned> groupNumbers_;
};

// Pictures, icons and cursors are resources, not sources to edit: true when
// the text holds ".bmp", ".ico" or ".cur" anywhere (case-sensitive).
bool IsPictureResource(std::u16string_view text);

// "C:\\..." and the like: a path of another system's disks.
bool HasDriveLetter(std::u16string_view path);

// The name shown for a path: its last component (after the last backslash,
// slash or colon), extension included.
std::u16string DisplayNameOf(std::u16string_view path);

// The folder of a project path: with every "..\" and then every ".\" removed,
// less the file name, so it keeps its trailing backslash.
std::u16string ProjectFolderOf(std::u16string_view path);
