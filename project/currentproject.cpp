/*
 * Opens a path as the current project. The extension gives a kind, and the kind picks the route:
 * the program's own format is decoded into a new ProjectManager, while the other formats clear the
 * current one and run an importer on it. Both routes raise generation_, which tells holders of an
 * earlier pointer that it no longer means the same project. Failures are shown to the user here
 * and leave a ProjectManager in place.
 */
#include "project/currentproject.h"

#include "platform/system/charclass.h"
#include "platform/system/devicepath.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"
#include "platform/system/splitpath.h"
#include "project/archive.h"
#include "project/projectfile.h"

namespace {

// Reads a project file through the archive's buffer, straight from the file.
class FileArchiveStream : public ArchiveStream {
  public:
    // The size is taken once, and zero or less counts as an empty file. `file` must outlive the
    // stream.
    explicit FileArchiveStream(platform::File& file) : file_(file) {
        std::int64_t size = file.Size();
        size_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }

    bool Read(void* data, std::size_t size, std::size_t& got) override {
        got = 0;
        if (!file_.Read(data, size, got)) {
            return false;
        }
        read_ += got;
        return true;
    }
    // The comparison keeps the unsigned difference from wrapping if the file grew after its size
    // was taken.
    std::uint64_t Remaining() const override { return read_ < size_ ? size_ - read_ : 0; }
    bool Write(const void*, std::size_t) override { return false; }

  private:
    platform::File& file_;
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0;
};

}  // namespace

ProjectKind ProjectKindOf(std::u16string_view path) {
    std::u16string ext(platform::ExtensionOf(path));
    for (char16_t& c : ext) {
        // Matching uses a lower-case copy, so "App.VBProj" gives "vbproj" and the Xml kind.
        c = platform::ToLower(c);
    }
    if (ext == u"csp")
        return ProjectKind::Csp;
    if (ext == u"dsp" || ext == u"vcp")
        return ProjectKind::Dsp;
    if (ext == u"csproj" || ext == u"vbproj" || ext == u"vcproj")
        return ProjectKind::Xml;
    if (ext == u"vcxproj")
        return ProjectKind::Vcx;
    if (ext == u"shproj")
        return ProjectKind::Shproj;
    if (ext == u"vbp")
        return ProjectKind::Vbp;
    if (ext == u"ebp")
        return ProjectKind::Ebp;
    return ProjectKind::None;
}

std::u16string_view ProjectTypeOf(ProjectKind kind) {
    switch (kind) {
        case ProjectKind::None:
            return u"";
        case ProjectKind::Csp:
            return u"CSP";
        case ProjectKind::Dsp:
            return u"DSP";
        case ProjectKind::Xml:
            // Shared by the whole Xml kind: an opened .vbproj or .vcproj is typed "CSPROJ" too.
            return u"CSPROJ";
        case ProjectKind::Vcx:
            return u"VCXPROJ";
        case ProjectKind::Shproj:
            return u"SHPROJ";
        case ProjectKind::Vbp:
            return u"VBP";
        case ProjectKind::Ebp:
            return u"EBP";
    }
    // Reached only by a value outside the enum. Having no default above lets the compiler warn of
    // an unhandled kind.
    return u"";
}

CurrentProject::CurrentProject() = default;
CurrentProject::~CurrentProject() = default;

ProjectManager& CurrentProject::MakeNew() {
    // The old project is destroyed before the new one is built, so the two never exist together.
    project_.reset();
    ++generation_;
    project_ = std::make_unique<ProjectManager>();
    return *project_;
}

ProjectManager& CurrentProject::Ensure() {
    return project_ ? *project_ : MakeNew();
}

bool CurrentProject::LoadProjectFile(std::u16string_view path) {
    // The old project goes before the file is opened, so `path` must not view text that it owns. A
    // successful load raises generation_ once, a failed one twice, the second time in MakeNew.
    project_.reset();
    ++generation_;
    platform::File file =
        platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::Read,
                             platform::FileCreate::OpenExisting);
    if (!file.IsOpen()) {
        // A project that does not exist yet is made there by its first save.
        MakeNew().SetProjectPath(path);
        return true;
    }
    FileArchiveStream stream(file);
    std::unique_ptr<ProjectManager> loaded = LoadProjectStream(stream);
    (void)file.Close();  // read only: everything is read, nothing to lose
    if (!loaded) {
        platform::ShowUserMessage(u"Load failed.");
        MakeNew();
        return false;
    }
    project_ = std::move(loaded);
    // The file opened is the project: the path stored inside may name a copy's
    // original or any other file, which a save must never replace.
    project_->SetProjectPath(path);
    return true;
}

ProjectOpenResult CurrentProject::OpenProject(std::u16string_view path) {
    ProjectKind kind = ProjectKindOf(path);
    if (kind == ProjectKind::None) {
        return ProjectOpenResult::NotAProject;
    }
    if (kind == ProjectKind::Csp) {
        if (!LoadProjectFile(path)) {
            return ProjectOpenResult::Failed;
        }
        // Set after the load, which puts a new object in place.
        project_->SetProjectType(ProjectTypeOf(kind));
        return ProjectOpenResult::Opened;
    }
    ProjectManager& project = Ensure();
    project.Clear();
    ++generation_;  // the same object, but another project from here on
    project.SetProjectType(ProjectTypeOf(kind));
    // The importers take no arguments, so the path must be in the project before they run.
    project.SetProjectPath(path);
    bool ok = kind == ProjectKind::Dsp ? project.ImportDspProject()
              : kind == ProjectKind::Xml || kind == ProjectKind::Vcx || kind == ProjectKind::Shproj
                  ? project.ImportXmlProject()
                  : project.ImportVbProject();
    if (!ok) {
        platform::ShowUserMessage(u"Error loading project file.");
        // The project stays current with its new type and path; what Clear removed is not brought
        // back.
        return ProjectOpenResult::Failed;
    }
    // A project that names no file would otherwise show a silent empty tree.
    if (project.ItemCount() == 0) {
        platform::ShowUserMessage(u"No source files were found in " + platform::ShownPath(path) +
                                  u".");
    }
    return ProjectOpenResult::Opened;
}
