#pragma once
// The application's current project: at most one, none until a project
// command runs. The application object holds one CurrentProject; the project
// commands replace or refill it, the project window works on what Get()
// returns.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "project/projectmanager.h"

// What a path's extension (after its last '.', in any case) makes of it.
enum class ProjectKind {
    None,    // not a project
    Csp,     // csp: the program's own project file
    Dsp,     // dsp, vcp
    Xml,     // csproj, vbproj, vcproj
    Vcx,     // vcxproj
    Shproj,  // shproj: a shared project
    Vbp,     // vbp
    Ebp,     // ebp
};

ProjectKind ProjectKindOf(std::u16string_view path);
// The project type text set for a kind: "CSP", "DSP", "CSPROJ", "VCXPROJ", "VBP", "EBP";
// empty for None.
std::u16string_view ProjectTypeOf(ProjectKind kind);

enum class ProjectOpenResult {
    NotAProject,  // the extension names no project kind; nothing changed
    Opened,       // the project is current
    Failed,       // the user has been told; the current project holds what could be read
};

class CurrentProject {
  public:
    CurrentProject();
    ~CurrentProject();
    CurrentProject(const CurrentProject&) = delete;
    CurrentProject& operator=(const CurrentProject&) = delete;

    // The current project, or null.
    ProjectManager* Get() { return project_.get(); }
    const ProjectManager* Get() const { return project_.get(); }
    bool Exists() const { return project_ != nullptr; }
    // Changes whenever the current project is replaced, discarded or cleared
    // for another file: who holds Get() across a wait checks it to know the
    // pointer still means the project it took.
    std::uint64_t Generation() const { return generation_; }

    void Discard() {
        project_.reset();
        ++generation_;
    }
    // Discards the current project and makes an empty one (no type, no path) current.
    ProjectManager& MakeNew();
    // The current project, made empty first if there is none.
    ProjectManager& Ensure();

    // Reads a .csp file and makes it current. A file that cannot be decoded
    // shows "Load failed." and gives false; a file that cannot be opened gives
    // true silently. In both cases an empty project is current afterwards.
    // The stored path and folder are kept, even for a moved file. The type is
    // left for the caller to set.
    [[nodiscard]] bool LoadProjectFile(std::u16string_view path);

    // Opens `path` as a project by its extension: a .csp through
    // LoadProjectFile (typed "CSP" on success); a desktop project file by
    // clearing, typing and re-pathing the current project (made if there is
    // none) and running its importer, showing "Error loading project file."
    // when that fails. Wait cursor, recent files and the project window are
    // the caller's.
    ProjectOpenResult OpenProject(std::u16string_view path);

  private:
    std::unique_ptr<ProjectManager> project_;
    std::uint64_t generation_ = 0;
};
