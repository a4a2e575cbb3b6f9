/*
 * Wraps the archive so that its exceptions become return values. Both loaders share one path:
 * bytes are put in a memory stream and passed to the stream loader, which reports the cause.
 */
#include "project/projectfile.h"

bool StoreProjectBytes(const ProjectManager& project, std::string& out) {
    MemoryArchiveStream stream;
    try {
        CArchive archive(CArchive::Direction::Storing, stream);
        archive.StoreObject(&project);
        // Closed inside the try, so an archive exception thrown here also gives false, with the
        // caller's text unchanged.
        archive.Close();
    } catch (const CArchiveException&) {
        return false;
    }
    out = stream.Bytes();
    return true;
}

std::unique_ptr<ProjectManager> LoadProjectStream(ArchiveStream& stream, ArchiveFailure* failure) {
    ArchiveFailure cause = ArchiveFailure::None;
    std::unique_ptr<ProjectManager> project;
    try {
        CArchive archive(CArchive::Direction::Loading, stream);
        project = archive.LoadObjectOf<ProjectManager>();
        // A null root leaves nothing to make current.
        if (!project) {
            cause = ArchiveFailure::BadClass;
        }
    } catch (const CArchiveException& e) {
        cause = e.Cause();
        project.reset();
    }
    // Written on success too, as None, so a value left from an earlier load does not linger.
    if (failure != nullptr) {
        *failure = cause;
    }
    return project;
}

std::unique_ptr<ProjectManager> LoadProjectBytes(std::string_view bytes, ArchiveFailure* failure) {
    MemoryArchiveStream stream(bytes);
    return LoadProjectStream(stream, failure);
}
