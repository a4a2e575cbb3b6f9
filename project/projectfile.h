#pragma once
// Whole project files in memory or on disk, without exceptions: the archive's
// failures end here as a false result or a null project.

#include <memory>
#include <string>
#include <string_view>

#include "project/archive.h"
#include "project/projectmanager.h"

// The project file's bytes for `project`.
[[nodiscard]] bool StoreProjectBytes(const ProjectManager& project, std::string& out);

// Reads one project from `bytes` (or from `stream`); null on any failure, with
// its kind in *failure when given.
std::unique_ptr<ProjectManager> LoadProjectBytes(std::string_view bytes,
                                                 ArchiveFailure* failure = nullptr);
std::unique_ptr<ProjectManager> LoadProjectStream(ArchiveStream& stream,
                                                  ArchiveFailure* failure = nullptr);
