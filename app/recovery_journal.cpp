/*
 * Turns a text being edited into a recovery copy and back. A whole copy holds every line; a
 * journal holds a header, a base text with its checksum, and then records of edits. EditLog
 * collects edits as they are made and TakeRecords packs them into records that follow the start
 * written by WriteJournalStart or WriteCompactedJournal. ReplayJournal loads the base and applies
 * the records in order, since each edit's positions refer to the text its predecessors left. A
 * damaged header or base makes a journal unusable, while a damaged record merely ends it.
 */
#include "app/recovery_journal.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "buffer/changecontext.h"
#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/files.h"
#include "platform/system/host_files.h"
#include "platform/system/replacing_file.h"

namespace recovery {

namespace {

constexpr std::string_view kWholeMagic = "TESSEL RECOVERY 1\n";
// Has the same length as kWholeMagic, which DecodeCopyHeader relies on when it skips either of
// them by one size.
constexpr std::string_view kJournalMagic = "TESSEL RECOVERY 2\n";
constexpr std::uint32_t kRecordTag = 0x4C4E524A;  // "JRNL"
// A record's own fields before its edits: tag, length, checksum.
constexpr std::size_t kRecordHead = 4 + 8 + 8;
// Edits are put in records of about this size, so a reader never needs one
// record much larger than what it replays.
constexpr std::size_t kChunkBytes = std::size_t{32} << 20;
// Base texts are written in blocks of about this size, so a large one need not be in memory a
// second time.
constexpr std::size_t kCopyBlock = std::size_t{1} << 20;

// These letters stand in the file ahead of each edit, so changing one makes existing journals
// unreadable.
enum Op : char { kInsert = 'I', kDelete = 'D', kReplace = 'R' };

// Both multipliers are odd, so multiplying by them modulo 2^64 maps different values to different
// values. They shape the stored checksums: with other numbers, existing journals would count as
// damaged.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

// r must lie between 1 and 63, because a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

// Copied rather than read through a cast pointer, so p may have any alignment.
std::uint64_t Word(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Takes in 32 bytes, word i going to lane i, so p must have that many.
void Stripe(std::uint64_t (&lanes)[4], const unsigned char* p) {
    for (int i = 0; i < 4; ++i)
        lanes[i] = Rotl(lanes[i] + Word(p + 8 * i) * kPrime2, 31) * kPrime1;
}

// Lowest byte first whatever the machine: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t v) {
    PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

// Two bytes for each unit, the low one first and no length ahead: 'A' becomes 41 00. The string is
// grown once and then filled in place.
void PutRawUnits(std::string& out, std::u16string_view text) {
    std::size_t at = out.size();
    out.resize(at + 2 * text.size());
    for (char16_t c : text) {
        out[at++] = static_cast<char>(c & 0xFF);
        out[at++] = static_cast<char>(c >> 8);
    }
}

// The length counts units, not bytes: "ab" is written as 02 00 00 00 61 00 62 00.
void PutUnits(std::string& out, std::u16string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    PutRawUnits(out, text);
}

// Reads what Put* wrote; every length is checked against what is left.
struct Reader {
    std::string_view bytes;
    std::size_t at = 0;
    std::size_t Left() const { return bytes.size() - at; }
    // Fails without moving when fewer than four bytes are left.
    bool U32(std::uint32_t& v) {
        if (Left() < 4)
            return false;
        v = 0;
        // The cast to unsigned char matters where char is signed: a byte FF would otherwise widen
        // to FFFFFFFF and overwrite the higher bytes.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += 4;
        return true;
    }
    bool U64(std::uint64_t& v) {
        std::uint32_t low = 0, high = 0;
        if (!U32(low) || !U32(high))
            return false;
        v = low | (static_cast<std::uint64_t>(high) << 32);
        return true;
    }
    bool Int(int& v) {
        std::uint32_t u = 0;
        if (!U32(u) || u > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
            return false;
        v = static_cast<int>(u);
        return true;
    }
    // Reads a count and checks that so many items of `unit` bytes can still follow. It divides
    // what is left instead of multiplying the count, so no product can overflow: with 10 bytes
    // left and a unit of 4, at most 2 pass.
    bool Length(std::uint32_t& n, std::size_t unit) { return U32(n) && Left() / unit >= n; }
    // Appends n units to `text`.
    void AppendUnits(std::u16string& text, std::uint32_t n) {
        // Does no checking of its own; the caller must have made sure, as with Length(n, 2), that
        // 2 * n bytes are left.
        const std::size_t from = text.size();
        text.resize(from + n);
        for (std::uint32_t i = 0; i < n; ++i, at += 2)
            text[from + i] =
                static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
    }
    bool Units(std::u16string& text) {
        std::uint32_t n = 0;
        if (!Length(n, 2))
            return false;
        text.clear();
        AppendUnits(text, n);
        return true;
    }
};

// The whole copy's bytes from any sequence of lines, sized before it is filled.
template <typename LineAt>
std::string EncodeLines(std::uint32_t owner, int lineEndMode, std::u16string_view path,
                        std::size_t count, LineAt lineAt) {
    // The 16 bytes are owner, mode, path length and line count; each line adds 4 for its length. A
    // path of 3 units and the lines "ab" and "" take 18 + 16 + 6 + 8 + 4 = 52 bytes. lineAt is
    // called twice for each line and must give the same text both times.
    std::size_t size = kWholeMagic.size() + 16 + 2 * path.size() + 4 * count;
    for (std::size_t i = 0; i < count; ++i)
        size += 2 * lineAt(i).size();
    std::string out;
    out.reserve(size);
    out += kWholeMagic;
    PutU32(out, owner);
    PutU32(out, static_cast<std::uint32_t>(lineEndMode));
    PutUnits(out, path);
    PutU32(out, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        PutUnits(out, lineAt(i));
    return out;
}

bool StartsWith(const std::string& bytes, std::string_view magic) {
    return bytes.compare(0, magic.size(), magic) == 0;
}

// Every number other than 1 is taken as UTF-8.
platform::CodePage PageFromNumber(std::uint32_t n) {
    return n == 1 ? platform::CodePage::Windows1252 : platform::CodePage::Utf8;
}

// Applies one record's edits to the text in `buffer`; false for an edit
// that does not fit the text (the copy does not describe this base).
bool ApplyEdits(Reader& in, CTextBuffer& buffer) {
    // Declared outside the loop so that their storage is used again for the next edit. When an
    // edit fails, those before it stay applied, so the caller must give up the buffer's text.
    std::u16string text;
    std::vector<std::u16string> lines;
    std::vector<std::int32_t> starts;
    while (in.Left() > 0) {
        const char op = in.bytes[in.at++];
        std::uint32_t a = 0, b = 0, c = 0, d = 0;
        int endLine = 0, endChar = 0;
        switch (op) {
            case kInsert: {
                std::uint32_t n = 0;
                // An insertion has at least one part, even within a single line, so a count of 0
                // is damage. Each part takes 4 bytes or more for its length, which bounds the
                // count.
                if (!in.U32(a) || !in.U32(b) || !in.Length(n, 4) || n == 0)
                    return false;
                // Lines with no CR in them go in as one text broken at CR LF;
                // a CR inside a line is a character, which only the line-wise
                // insertion keeps.
                const std::size_t linesAt = in.at;
                // The first pass checks each part's length and looks for a CR; the second can then
                // read without checks.
                bool hasCr = false;
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::uint32_t units = 0;
                    if (!in.Length(units, 2))
                        return false;
                    // Both bytes of the unit are compared: CR is stored as 0D 00, while U+010D is
                    // stored as 0D 01 and must not count as one.
                    for (std::uint32_t k = 0; k < units && !hasCr; ++k)
                        hasCr = in.bytes[in.at + 2 * k] == '\r' && in.bytes[in.at + 2 * k + 1] == 0;
                    in.at += 2 * static_cast<std::size_t>(units);
                }
                in.at = linesAt;
                text.clear();
                lines.clear();
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::uint32_t units = 0;
                    (void)in.U32(units);
                    if (hasCr) {
                        lines.emplace_back();
                        in.AppendUnits(lines.back(), units);
                        continue;
                    }
                    // The break goes between parts and not after the last: "ab", "" and "c" become
                    // "ab", CR LF, CR LF, "c".
                    if (i > 0)
                        text += u"\r\n";
                    in.AppendUnits(text, units);
                }
                const bool inserted =
                    hasCr ? buffer.InsertLinesAt(nullptr, static_cast<int>(a), static_cast<int>(b),
                                                 lines, endLine, endChar)
                          : buffer.InsertRaw(nullptr, static_cast<int>(a), static_cast<int>(b),
                                             text, endLine, endChar);
                if (!inserted)
                    return false;
                break;
            }
            // Start line, start character, end line and end character, in the order
            // EditLog::Record writes them.
            case kDelete:
                if (!in.U32(a) || !in.U32(b) || !in.U32(c) || !in.U32(d) ||
                    !buffer.DeleteRaw(nullptr, static_cast<int>(a), static_cast<int>(b),
                                      static_cast<int>(c), static_cast<int>(d)))
                    return false;
                break;
            case kReplace: {
                // Here a is the line, b the length of the text replaced, `text` the new text and n
                // the number of places in the line where it goes.
                std::uint32_t n = 0;
                if (!in.U32(a) || !in.U32(b) || !in.Units(text) || !in.Length(n, 4))
                    return false;
                starts.resize(n);
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::uint32_t s = 0;
                    (void)in.U32(s);
                    // A larger number would turn negative in the cast.
                    if (s > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
                        return false;
                    starts[i] = static_cast<std::int32_t>(s);
                }
                if (b > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
                    !buffer.ReplaceInLine(nullptr, static_cast<int>(a), starts,
                                          static_cast<std::int32_t>(b), text))
                    return false;
                break;
            }
            // The length of an unknown edit cannot be told, so nothing after it could be read
            // either.
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

// The result does not depend on how the data is split between calls: 40 bytes and then 30 make one
// stripe with 8 bytes kept, then 24 more that complete a second stripe, with 6 kept. The writers
// add a base block by block, while ReplayJournal sums it in one call, so the two must agree.
void Checksum::Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    total_ += size;
    if (pendingSize_ > 0) {
        const std::size_t take = std::min(size, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        size -= take;
        // Still not full means that all of the data went into pending_.
        if (pendingSize_ < sizeof pending_)
            return;
        Stripe(lanes_, pending_);
        pendingSize_ = 0;
    }
    for (; size >= sizeof pending_; p += sizeof pending_, size -= sizeof pending_)
        Stripe(lanes_, p);
    // Less than one stripe is left here, so it fits; it waits for the next call or for Value.
    std::memcpy(pending_, p, size);
    pendingSize_ = size;
}

std::uint64_t Checksum::Value() const {
    // The lanes are rotated by different amounts before they are added, so swapping the contents
    // of two lanes changes the sum. Nothing is modified, so more data may be added after a call.
    std::uint64_t h =
        Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
    h ^= total_ * kPrime1;
    // The bytes that did not fill a stripe go in one at a time.
    for (std::size_t i = 0; i < pendingSize_; ++i)
        h = Rotl(h ^ (pending_[i] * kPrime2), 23) * kPrime1;
    // The shifts carry high bits down into the low ones, which multiplication alone does not do.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
}

std::uint64_t ChecksumOf(std::string_view bytes) {
    Checksum sum;
    sum.Add(bytes.data(), bytes.size());
    return sum.Value();
}

std::string EncodeWholeCopy(const RecoveryCopy& copy) {
    return EncodeLines(copy.owner, copy.lineEndMode, copy.path, copy.lines.size(),
                       [&copy](std::size_t i) { return std::u16string_view(copy.lines[i]); });
}

std::string EncodeWholeCopy(const CTextBuffer& buffer, std::u16string_view path,
                            std::uint32_t owner) {
    // Takes the lines straight from the buffer, with no RecoveryCopy in between, and gives the
    // same bytes as the other overload for the same content.
    return EncodeLines(owner, buffer.LineEndMode(), path,
                       static_cast<std::size_t>(buffer.LineCount()),
                       [&buffer](std::size_t i) { return buffer.LineView(static_cast<int>(i)); });
}

bool DecodeWholeCopy(const std::string& bytes, RecoveryCopy& copy) {
    copy = RecoveryCopy();
    if (!StartsWith(bytes, kWholeMagic))
        return false;
    Reader in{bytes, kWholeMagic.size()};
    std::uint32_t mode = 0, count = 0;
    if (!in.U32(copy.owner) || !in.U32(mode) || !in.Units(copy.path) || !in.U32(count))
        return false;
    copy.lineEndMode = static_cast<int>(mode);
    // Each line takes at least its length field: a count beyond that is damage.
    if (count == 0 || in.Left() / 4 < count)
        return false;
    copy.lines.resize(count);
    for (std::u16string& line : copy.lines)
        if (!in.Units(line))
            return false;
    // Bytes after the last line count as damage, just as missing ones do. On failure `copy` may be
    // partly filled.
    return in.at == bytes.size();
}

// Fills in owner, mode and path and leaves the lines empty. For a journal these are the values it
// started with; later records may carry a newer path and mode. The header's checksum is not looked
// at.
bool DecodeCopyHeader(const std::string& bytes, RecoveryCopy& copy) {
    copy = RecoveryCopy();
    // Both forms start alike after their magic line.
    if (!StartsWith(bytes, kWholeMagic) && !StartsWith(bytes, kJournalMagic))
        return false;
    Reader in{bytes, kWholeMagic.size()};
    std::uint32_t mode = 0;
    if (!in.U32(copy.owner) || !in.U32(mode) || !in.Units(copy.path))
        return false;
    copy.lineEndMode = static_cast<int>(mode);
    return true;
}

bool IsJournal(const std::string& bytes) {
    return StartsWith(bytes, kJournalMagic);
}

std::string EncodeJournalHeader(const JournalHeader& header) {
    std::string out(kJournalMagic);
    PutU32(out, header.owner);
    PutU32(out, static_cast<std::uint32_t>(header.lineEndMode));
    PutUnits(out, header.path);
    PutU32(out, header.base.kind);
    PutU32(out, header.base.codePage);
    PutU32(out, header.base.lineEndMode);
    PutU64(out, header.base.size);
    // Covers all fields between the magic line and the sum itself. The magic is left out because
    // IsJournal compares it on its own.
    PutU64(out, ChecksumOf(std::string_view(out).substr(kJournalMagic.size())));
    return out;
}

bool DecodeJournalHeader(const std::string& bytes, JournalHeader& header, std::size_t& end) {
    header = JournalHeader();
    if (!IsJournal(bytes))
        return false;
    Reader in{bytes, kJournalMagic.size()};
    std::uint32_t mode = 0;
    std::uint64_t sum = 0;
    if (!in.U32(header.owner) || !in.U32(mode) || !in.Units(header.path) ||
        !in.U32(header.base.kind) || !in.U32(header.base.codePage) ||
        !in.U32(header.base.lineEndMode) || !in.U64(header.base.size))
        return false;
    // Marks where the summed fields end, before the sum is read and moves the position on.
    const std::size_t summed = in.at;
    if (!in.U64(sum) || sum != ChecksumOf(std::string_view(bytes).substr(
                                   kJournalMagic.size(), summed - kJournalMagic.size())))
        return false;
    header.lineEndMode = static_cast<int>(mode);
    // A kind above the highest known one cannot be replayed, and a journal without a base has no
    // base bytes.
    if (header.base.kind > JournalBase::WholeCopy ||
        (header.base.kind == JournalBase::None && header.base.size != 0))
        return false;
    // Set on success only: the offset at which the base's bytes begin.
    end = in.at;
    return true;
}

// Gives the chunk to which the caller appends one edit. A new chunk is begun when the edit would
// take the last one past the limit, so no edit is split, and one larger than the limit gets a
// chunk to itself. `more` has to be the exact number of bytes appended, as bytes_ counts it.
std::string& EditLog::Open(std::size_t more) {
    if (chunks_.empty() || chunks_.back().size() + more > kChunkBytes)
        chunks_.emplace_back();
    bytes_ += more;
    return chunks_.back();
}

// Must be called after the edit is made and before the next one, because inserted and replacing
// text is read from the buffer rather than from the context. A context that is none of the three
// kinds leaves no entry.
void EditLog::Record(const CTextBuffer& buffer, const ChangeContext& context) {
    const TextPos start = context.Start;
    const TextPos end = context.End;
    if (const auto* replacement = dynamic_cast<const ReplacementContext*>(&context)) {
        const std::span<const std::int32_t> starts = replacement->RangeStarts();
        if (starts.empty())
            return;
        // The first range's new text starts where the old one did.
        const std::u16string_view with = buffer.LineView(start.y).substr(
            static_cast<std::size_t>(starts.front()),
            static_cast<std::size_t>(replacement->ReplacementLength()));
        // One byte for the letter and four numbers: line, old length, new length and count of
        // starts. The new text is stored once, however many places it went to.
        std::string& out = Open(1 + 16 + 2 * with.size() + 4 * starts.size());
        out.push_back(kReplace);
        PutU32(out, static_cast<std::uint32_t>(start.y));
        PutU32(out, static_cast<std::uint32_t>(replacement->ReplacedLength()));
        PutUnits(out, with);
        PutU32(out, static_cast<std::uint32_t>(starts.size()));
        for (std::int32_t s : starts)
            PutU32(out, static_cast<std::uint32_t>(s));
    } else if (dynamic_cast<const DeletionContext*>(&context) != nullptr) {
        // The letter and four numbers. The deleted text is not stored, since the replayed text
        // still has it at that point.
        std::string& out = Open(17);
        out.push_back(kDelete);
        PutU32(out, static_cast<std::uint32_t>(start.y));
        PutU32(out, static_cast<std::uint32_t>(start.x));
        PutU32(out, static_cast<std::uint32_t>(end.y));
        PutU32(out, static_cast<std::uint32_t>(end.x));
    } else if (dynamic_cast<const InsertionContext*>(&context) != nullptr) {
        // The inserted text is in the buffer now, from start to end, line by line.
        const int count = end.y - start.y + 1;
        auto part = [&](int i) {
            const int y = start.y + i;
            const std::u16string_view line = buffer.LineView(y);
            const std::size_t from = i == 0 ? static_cast<std::size_t>(start.x) : 0;
            const std::size_t to = y == end.y ? static_cast<std::size_t>(end.x) : line.size();
            return line.substr(from, to - from);
        };
        // The letter, line, character and count of parts; each part then adds its length field and
        // its units.
        std::size_t size = 13;
        for (int i = 0; i < count; ++i)
            size += 4 + 2 * part(i).size();
        std::string& out = Open(size);
        out.push_back(kInsert);
        PutU32(out, static_cast<std::uint32_t>(start.y));
        PutU32(out, static_cast<std::uint32_t>(start.x));
        PutU32(out, static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i)
            PutUnits(out, part(i));
    }
}

std::string EditLog::TakeRecords(int lineEndMode, std::u16string_view path) {
    std::string out;
    // The log is empty from here on, so the returned bytes are the only copy of these edits.
    std::vector<std::string> chunks = std::move(chunks_);
    chunks_.clear();
    bytes_ = 0;
    if (chunks.empty())
        chunks.emplace_back();  // a record of the path and mode alone
    std::size_t size = 0;
    // The 8 bytes are the mode and the path's length, repeated in each record so that each tells
    // the latest path and mode.
    for (const std::string& chunk : chunks)
        size += kRecordHead + 8 + 2 * path.size() + chunk.size();
    out.reserve(size);
    for (std::string& chunk : chunks) {
        std::string payload;
        payload.reserve(8 + 2 * path.size() + chunk.size());
        PutU32(payload, static_cast<std::uint32_t>(lineEndMode));
        PutUnits(payload, path);
        payload += chunk;
        // Swapping with an empty string gives the chunk's memory back now, so the edits already
        // copied are not held twice until the end.
        std::string().swap(chunk);
        // ReplayJournal reads these fields in the same order: tag, payload length, checksum,
        // payload.
        PutU32(out, kRecordTag);
        PutU64(out, payload.size());
        PutU64(out, ChecksumOf(payload));
        out += payload;
    }
    return out;
}

void EditLog::Clear() {
    chunks_.clear();
    bytes_ = 0;
}

// Recognises the names LoadFileBase makes and takes the process number from them: "REC1234-x.tmp"
// gives 1234. `owner` is set only when the whole name fits.
bool IsReadingFile(std::string_view name, std::uint32_t& owner) {
    constexpr std::string_view kPrefix = "REC", kTmp = ".tmp";
    if (name.size() <= kPrefix.size() + kTmp.size() || name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kTmp.size()) != kTmp)
        return false;
    std::size_t at = kPrefix.size();
    std::uint64_t pid = 0;
    // Stops as soon as the number exceeds 32 bits, so a long row of digits cannot overflow the
    // 64-bit one.
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && pid <= 0xFFFFFFFFu; ++at)
        pid = pid * 10 + static_cast<std::uint64_t>(name[at] - '0');
    if (at == kPrefix.size() || at >= name.size() || name[at] != '-' || pid > 0xFFFFFFFFu)
        return false;
    owner = static_cast<std::uint32_t>(pid);
    return true;
}

namespace {

// The text of a base of file bytes, read as the file it was copied from:
// through a file of its own, since the buffer's reading is of files.
bool LoadFileBase(const std::string& folder, std::string_view bytes, const JournalBase& base,
                  CTextBuffer& text) {
    // The process number in the name lets IsReadingFile tell which process a leftover file belongs
    // to.
    const std::u16string prefix =
        platform::FromUtf8("REC" + std::to_string(platform::ProcessId()) + "-");
    std::u16string temp;
    if (!platform::MakeTempFile(platform::HostToDevice(folder), prefix, temp))
        return false;
    bool loaded = false;
    {
        // Opened without sharing, so it must be closed before the text is loaded from it. The
        // result of Close counts too, as a write may fail only then.
        platform::File out =
            platform::File::Open(temp, platform::FileAccess::Write, platform::FileShare::None,
                                 platform::FileCreate::CreateAlways);
        std::size_t written = 0;
        loaded = out.IsOpen() && out.Write(bytes.data(), bytes.size(), written) &&
                 written == bytes.size() && out.Close();
    }
    // Read with the line ends and code page noted in the header; any other reading could place
    // characters elsewhere than where the edits expect them.
    loaded = loaded && text.LoadTextFile(temp, static_cast<int>(base.lineEndMode),
                                         PageFromNumber(base.codePage));
    // One left behind is removed at the next start (see IsReadingFile).
    (void)platform::DeleteFile(temp);
    return loaded;
}

}  // namespace

ReadOutcome ReadJournal(const std::string& folder, const std::string& bytes, RecoveryCopy& copy,
                        std::string& why) {
    copy = RecoveryCopy();
    CTextBuffer text;
    const ReadOutcome outcome = ReplayJournal(folder, bytes, text, copy, why);
    if (outcome != ReadOutcome::Read)
        return outcome;
    // The buffer lives only in this function, so the lines are copied out of it.
    copy.lines.reserve(static_cast<std::size_t>(text.LineCount()));
    for (int i = 0; i < text.LineCount(); ++i)
        copy.lines.emplace_back(text.LineView(i));
    return ReadOutcome::Read;
}

ReadOutcome ReplayJournal(const std::string& folder, const std::string& bytes, CTextBuffer& text,
                          RecoveryCopy& copy, std::string& why) {
    // The caller gets a usable `text` only with ReadOutcome::Read; after a failure it may hold the
    // base or part of the edits. `why` is set on failure alone.
    copy = RecoveryCopy();
    JournalHeader header;
    std::size_t at = 0;
    if (!DecodeJournalHeader(bytes, header, at)) {
        why = "its header is damaged";
        return ReadOutcome::Unusable;
    }
    Reader in{bytes, at};
    std::uint64_t sum = 0;
    // The size is checked before the position moves past the base to read the sum behind it. `at`
    // stays where the base starts, because the reader has a position of its own.
    if (in.Left() < header.base.size ||
        (in.at += static_cast<std::size_t>(header.base.size), !in.U64(sum)) ||
        sum != ChecksumOf(std::string_view(bytes).substr(
                   at, static_cast<std::size_t>(header.base.size)))) {
        why = "the text it starts from is cut short or damaged";
        return ReadOutcome::Unusable;
    }
    const std::string_view base =
        std::string_view(bytes).substr(at, static_cast<std::size_t>(header.base.size));
    bool started = true;
    switch (header.base.kind) {
        case JournalBase::None:
            started = text.InitEmpty(static_cast<int>(header.base.lineEndMode));
            break;
        case JournalBase::FileBytes:
            started = LoadFileBase(folder, base, header.base, text);
            break;
        case JournalBase::WholeCopy: {
            RecoveryCopy whole;
            started =
                DecodeWholeCopy(std::string(base), whole) && text.InitEmpty(whole.lineEndMode);
            int endLine = 0, endChar = 0;
            // Inserted line by line, so a CR inside a line stays a character instead of becoming a
            // break.
            started = started && text.InsertLinesAt(nullptr, 0, 0, whole.lines, endLine, endChar);
            break;
        }
    }
    if (!started) {
        why = "the text it starts from cannot be read";
        return ReadOutcome::Unusable;
    }
    // Done after the base is loaded, so that a read-only mark on the text does not stand in the
    // way of the edits.
    text.SetReadOnlyFlag(false);
    // The header's path and mode hold until a record replaces them.
    copy.owner = header.owner;
    copy.path = header.path;
    copy.lineEndMode = header.lineEndMode;
    // Record by record; the first one that is not whole ends the journal.
    while (in.Left() >= kRecordHead) {
        // The loop's condition leaves at least 20 bytes, so these three reads cannot fail.
        std::uint32_t tag = 0;
        std::uint64_t size = 0;
        (void)in.U32(tag);
        (void)in.U64(size);
        (void)in.U64(sum);
        // A length beyond the end is what a record cut off while being written looks like; the
        // text up to the record before it is kept.
        if (tag != kRecordTag || size > in.Left())
            break;
        const std::string_view payload = in.bytes.substr(in.at, static_cast<std::size_t>(size));
        if (ChecksumOf(payload) != sum)
            break;
        in.at += static_cast<std::size_t>(size);
        // This reader sees the payload alone, so a wrong length inside an edit cannot run into the
        // next record.
        Reader record{payload};
        std::uint32_t mode = 0;
        std::u16string path;
        // The checksum has shown the record to be as written, so an edit that fails here means the
        // text is not the one it was made to. The whole journal is then refused instead of being
        // cut off at this point.
        if (!record.U32(mode) || !record.Units(path) || !ApplyEdits(record, text)) {
            why = "its edits do not fit the text they were made to";
            return ReadOutcome::Unusable;
        }
        copy.lineEndMode = static_cast<int>(mode);
        copy.path = std::move(path);
    }
    // The buffer was opened with the base's mode; the last record's may differ.
    text.SetLineEndMode(copy.lineEndMode);
    return ReadOutcome::Read;
}

bool WriteCompactedJournal(platform::ReplacingFile& out, std::uint32_t owner,
                           std::u16string_view path, const CTextBuffer& text) {
    // A whole copy as the base, written line by line as it is made.
    const auto count = static_cast<std::size_t>(text.LineCount());
    // The same layout as EncodeLines writes, because DecodeWholeCopy reads it back; the two must
    // change together.
    std::string head;
    head += kWholeMagic;
    PutU32(head, owner);
    PutU32(head, static_cast<std::uint32_t>(text.LineEndMode()));
    PutUnits(head, path);
    PutU32(head, static_cast<std::uint32_t>(count));
    // The journal's header comes first in the file and holds the base's size, so the size is
    // worked out before a line is written. The lines "ab" and "" add 4 * 2 + 2 * 2 = 12 bytes to
    // the head. The text must not change until the last line is out.
    std::uint64_t size = head.size() + 4 * count;
    for (std::size_t i = 0; i < count; ++i)
        size += 2 * static_cast<std::uint64_t>(text.LineLength(static_cast<int>(i)));
    JournalHeader header;
    header.owner = owner;
    header.lineEndMode = text.LineEndMode();
    header.path = std::u16string(path);
    header.base.kind = JournalBase::WholeCopy;
    header.base.size = size;
    const std::string start = EncodeJournalHeader(header);
    Checksum sum;
    sum.Add(head.data(), head.size());
    if (!out.Write(start.data(), start.size()) || !out.Write(head.data(), head.size()))
        return false;
    std::string block;
    for (std::size_t i = 0; i < count; ++i) {
        PutUnits(block, text.LineView(static_cast<int>(i)));
        // The last line flushes what is left. A block may exceed the limit by the line that filled
        // it.
        if (block.size() >= kCopyBlock || i + 1 == count) {
            sum.Add(block.data(), block.size());
            if (!out.Write(block.data(), block.size()))
                return false;
            block.clear();
        }
    }
    std::string tail;
    PutU64(tail, sum.Value());
    return out.Write(tail.data(), tail.size());
}

StartResult WriteJournalStart(platform::ReplacingFile& out, const JournalHeader& header,
                              std::u16string_view source, const platform::FileStamp& stamp,
                              std::string_view whole) {
    const std::string head = EncodeJournalHeader(header);
    if (!out.Write(head.data(), head.size()))
        return StartResult::Failed;
    Checksum sum;
    if (header.base.kind == JournalBase::WholeCopy) {
        sum.Add(whole.data(), whole.size());
        if (!out.Write(whole.data(), whole.size()))
            return StartResult::Failed;
    } else if (header.base.kind == JournalBase::FileBytes) {
        // A file that cannot be read as it was loaded (changed, replaced by a
        // save, gone, locked) is no base; only the journal's own writes fail.
        platform::FileStamp now;
        // The size is compared too, because the header with that size has already been written.
        if (!stamp.exists || !platform::GetFileStamp(source, now) || now != stamp ||
            static_cast<std::uint64_t>(stamp.size) != header.base.size)
            return StartResult::Changed;
        platform::File in =
            platform::File::Open(source, platform::FileAccess::Read, platform::FileShare::Read,
                                 platform::FileCreate::OpenExisting);
        if (!in.IsOpen())
            return StartResult::Changed;
        auto block = std::make_unique_for_overwrite<char[]>(kCopyBlock);
        std::uint64_t at = 0;
        while (true) {
            std::size_t got = 0;
            if (!in.ReadAt(static_cast<std::int64_t>(at), block.get(), kCopyBlock, got))
                return StartResult::Changed;
            // A successful read of no bytes marks the end of the file.
            if (got == 0)
                break;
            sum.Add(block.get(), got);
            if (!out.Write(block.get(), got))
                return StartResult::Failed;
            at += got;
        }
        // Still the file that was loaded, after the copy as before it: what
        // was copied is what the text was read from.
        if (at != header.base.size || !platform::GetFileStamp(source, now) || now != stamp)
            return StartResult::Changed;
    }
    // Written for every kind, even without a base, when it is the checksum of no bytes:
    // ReplayJournal expects a sum after the base in each case.
    std::string tail;
    PutU64(tail, sum.Value());
    return out.Write(tail.data(), tail.size()) ? StartResult::Written : StartResult::Failed;
}

}  // namespace recovery
