#pragma once
// The recovery copy on disk, in the two forms the program reads:
//
//   a whole copy ("TESSEL RECOVERY 1"): the owner's process id, the line-end
//     mode, the document's path and every line;
//   a journal ("TESSEL RECOVERY 2"): the same three, the base the text
//     started from, and then records, each a checksummed batch of the edits
//     made since the one before. A record cut short (the program killed in
//     the middle of writing it) ends the journal: the text is recovered as of
//     the last whole record.
//
// A journal's base follows its header: the bytes of the file the text was
// loaded from, read back as that file was (its code page and line-end mode),
// or a whole copy; a text that started empty has none. Then come the
// base's checksum and the records. So the program writes what changed, not
// the whole text, each time it keeps a copy.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/file_stamp.h"

class CTextBuffer;
class ChangeContext;
namespace platform {
class ReplacingFile;
}

// What a recovery copy holds.
struct RecoveryCopy {
    std::u16string path;  // the document's device path; empty for a new document
    int lineEndMode = 0;
    std::vector<std::u16string> lines;
    std::uint32_t owner = 0;  // process id of the program that wrote it
};

namespace recovery {

// A 64-bit checksum of bytes given in any number of pieces (damage
// detection, not a defence against anyone who can write the folder).
class Checksum {
  public:
    void Add(const void* data, std::size_t size);
    std::uint64_t Value() const;

  private:
    std::uint64_t lanes_[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                               0x27D4EB2F165667C5ull};
    unsigned char pending_[32] = {};
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};
std::uint64_t ChecksumOf(std::string_view bytes);

struct JournalBase {
    enum Kind : std::uint32_t { None = 0, FileBytes = 1, WholeCopy = 2 };
    std::uint32_t kind = None;
    std::uint32_t codePage = 0;     // FileBytes: 0 UTF-8, 1 Windows-1252
    std::uint32_t lineEndMode = 0;  // FileBytes: how it is split; None: the empty text's mode
    std::uint64_t size = 0;         // the bytes that follow the header
};

struct JournalHeader {
    std::uint32_t owner = 0;
    int lineEndMode = 0;
    std::u16string path;
    JournalBase base;
};

// The bytes of a whole copy.
std::string EncodeWholeCopy(const RecoveryCopy& copy);
std::string EncodeWholeCopy(const CTextBuffer& buffer, std::u16string_view path,
                            std::uint32_t owner);
bool DecodeWholeCopy(const std::string& bytes, RecoveryCopy& copy);
// The owner, line-end mode and path at the start of either form (lines stay empty).
bool DecodeCopyHeader(const std::string& bytes, RecoveryCopy& copy);
// The most a header can take.
constexpr std::size_t kHeaderMax = 4096 + 2 * 65536;

bool IsJournal(const std::string& bytes);
std::string EncodeJournalHeader(const JournalHeader& header);
bool DecodeJournalHeader(const std::string& bytes, JournalHeader& header, std::size_t& end);

// The edits made to a buffer, in the form a journal's records hold them.
class EditLog {
  public:
    // After each change of the buffer, with the change's context.
    void Record(const CTextBuffer& buffer, const ChangeContext& context);
    bool Empty() const { return chunks_.empty(); }
    std::size_t Bytes() const { return bytes_; }
    // The records of everything logged since the last call, each naming the
    // document's line-end mode and path now; the log is empty afterwards.
    std::string TakeRecords(int lineEndMode, std::u16string_view path);
    void Clear();

  private:
    std::string& Open(std::size_t more);
    std::vector<std::string> chunks_;
    std::size_t bytes_ = 0;
};

enum class ReadOutcome { Read, Unusable, TooLarge };
// A journal's text: its base read as the file it came from was, its records
// applied up to the last whole one. A base of file bytes is read through a
// file of its own in `folder`, removed afterwards. `why` says what made a
// copy unusable.
ReadOutcome ReadJournal(const std::string& folder, const std::string& bytes, RecoveryCopy& copy,
                        std::string& why);
// The same into `text`, with `copy` taking the owner, path and line-end mode
// (its lines stay empty).
ReadOutcome ReplayJournal(const std::string& folder, const std::string& bytes, CTextBuffer& text,
                          RecoveryCopy& copy, std::string& why);
// Writes to `out` (a new file) a journal whose base is a whole copy of
// `text` and which has no records yet.
bool WriteCompactedJournal(platform::ReplacingFile& out, std::uint32_t owner,
                           std::u16string_view path, const CTextBuffer& text);

// True for the name of the file a reading makes ("REC<pid>-XXXX.tmp"), with
// the id of the program that made it: one a killed program left is removed.
bool IsReadingFile(std::string_view name, std::uint32_t& owner);

// Writes a journal's start to `out` (a new file): the header, the base and
// its checksum. For a FileBytes base, `source` is the file the text was
// loaded from, copied while it is still the file with that stamp.
enum class StartResult { Written, Changed, Failed };
StartResult WriteJournalStart(platform::ReplacingFile& out, const JournalHeader& header,
                              std::u16string_view source, const platform::FileStamp& stamp,
                              std::string_view whole);

}  // namespace recovery
