#pragma once
// A new version of a file, written into a private temporary file beside it and
// put in its place only when complete, so the file on disk is always the whole
// old or the whole new text.
//
// The temporary file "<prefix>XXXX.tmp" is created once (O_EXCL, O_NOFOLLOW)
// and from then on reached only through its descriptor: owner, mode and sync
// are set on the descriptor, and just before the rename the name is checked to
// still be that file, so a name swapped by someone else who can write the
// folder is never renamed over the target; a swap in the instant between that
// check and the rename is found by checking the target's name afterwards, and
// the new version is then put there again from its descriptor. While it is open the temporary file
// holds a lock; at the start of the next save in the folder, temporary files of
// this user that nobody holds (left by a killed save) are removed.
//
//   platform::ReplacingFile out;
//   if (!out.Open(path) || !out.Write(bytes.data(), bytes.size()) || !out.Commit())
//       ... LastError() says why; the old file is unchanged ...
//
// Every failing call returns false and sets LastError(); a ReplacingFile that
// is destroyed without Commit() removes its temporary file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/system/files.h"

namespace platform {

class ReplacingFile {
  public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts a new version of the file at a device path. A symbolic link is
    // followed: its final target gets the new text and the link stays. Fails
    // with 3 when the folder does not exist, 5 when the target is not a regular
    // file or the user cannot write it, 32 when it is open in a Tessel process.
    // `newFileMode` is the mode of a file that does not exist yet (0: 0666 less
    // the umask); an existing file keeps its owner and mode.
    [[nodiscard]] bool Open(std::u16string_view target, std::u16string_view prefix = u"TES",
                            unsigned newFileMode = 0);
    // The same for a host path.
    [[nodiscard]] bool OpenHost(const std::string& hostTarget, std::u16string_view prefix = u"TES",
                                unsigned newFileMode = 0);

    // Appends to the new version; a short write fails with 112 (disk full).
    [[nodiscard]] bool Write(const void* data, std::size_t size);

    // Puts the new version in place and syncs it and its folder. A file with
    // more than one name (a hard link) is rewritten in place, so every name
    // sees the new text; its old text is first copied to a backup file
    // "<prefix><device>_<inode>.bak" beside it (hexadecimal) and written back
    // if the rewrite fails. The copy is made under a locked "<prefix>XXXX.tmp"
    // and named .bak only once complete, so a save killed while copying leaves
    // nothing the next save would not sweep away, and a save killed while
    // rewriting leaves a backup the next open finds (below).
    [[nodiscard]] bool Commit();

    // Drops the new version; the target stays as it was.
    void Discard();

    bool IsOpen() const { return out_.IsOpen(); }
    // Where the new text and the backup of a file in a folder the user may
    // not write are kept meanwhile: "saving" in the profile folder.
    static std::string SpoolFolder();
    // The host path of the file that receives the text (links followed).
    const std::string& FinalHostPath() const { return final_; }

  private:
    [[nodiscard]] bool CommitInPlace();
    bool TempIsStillOurs() const;
    bool NameIsOurs(const std::string& host) const;
    [[nodiscard]] bool PutBackFromDescriptor();
    [[nodiscard]] bool LinkUnderFreshName(int fd, const char* suffix, std::string& outHost) const;
    [[nodiscard]] bool LinkAsBackup(int fd, std::string& outHost) const;
    void RemoveTemp();

    File out_;
    std::string folder_;    // host folder of the final file
    std::string spool_;     // where the temporary and backup files go: folder_, or SpoolFolder()
    bool inPlace_ = false;  // the folder is closed: the file is rewritten in place
    std::string final_;
    std::string temp_;  // host path of the temporary file
    std::uint64_t tempDev_ = 0, tempIno_ = 0;
    bool targetExists_ = false;
    unsigned targetMode_ = 0, targetUid_ = 0, targetGid_ = 0;
    std::uint64_t targetDev_ = 0, targetIno_ = 0, targetLinks_ = 0;
    unsigned newFileMode_ = 0;
    std::u16string prefix_;
    UniqueFd targetLock_;  // keeps other Tessel processes from replacing the target meanwhile
};

// True when a rewrite in place of the file at a device path was cut short:
// the complete backup of its old text is beside it and no save of it runs.
bool HasInterruptedRewrite(std::u16string_view target, std::u16string_view prefix = u"TES");
// Settles such a rewrite: `restore` writes the old text back into the file
// itself (every name sees it); then, or at once, the backup is removed. False
// with LastError() when it could not; a failed restore keeps the backup.
[[nodiscard]] bool SettleInterruptedRewrite(std::u16string_view target, bool restore,
                                            std::u16string_view prefix = u"TES");

// Test seam: called with each step of a replacement and the host path of its
// temporary file, so a test can change the folder between two steps (swap the
// name for a link, say). An empty function switches it off.
// `Renaming` comes after the last check of the name, right before rename(2);
// `BackingUp` once a hard-linked file's backup copy is begun (its path given);
// `Rewriting` once such a file has been emptied for its new text (the file's
// path given).
enum class ReplaceStep { Created, Written, BackingUp, BeforeRename, Renaming, Rewriting };
void SetReplaceStepHook(std::function<void(ReplaceStep, const std::string& tempHost)> hook);

}  // namespace platform
