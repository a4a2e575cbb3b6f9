/*
 * Turns a font's cell and rasterised glyphs into one binary file and back, so that a later run can
 * reuse them. The constructor derives the path from a hash of the key and decodes the file found
 * there; Find then answers from memory, while Keep and KeepFace change that memory and set
 * changed_, which tells Save, run by the destructor, that there is something to write. Encode and
 * Decode must agree on the order: magic, key length, key, face flag, face if any, glyph count,
 * glyph records. An empty path_ leaves the store empty and writes nothing.
 */
#include "platform/ui/gfx/glyph_store.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/system/host_files.h"
#include "platform/system/replacing_file.h"

namespace platform {
namespace {

// Decode compares this first, so changing the number makes it refuse files in an earlier layout.
constexpr std::string_view kMagic = "TESSEL GLYPHS 2\n";
// Far above what a font's glyphs at any drawn size take; a bigger file is not ours.
constexpr std::size_t kMaxFileBytes = 16u << 20;
// Keep and Decode share this limit, so a glyph that was kept is not refused for its size when read
// back.
constexpr int kMaxSide = 2048;
// The fixed 15 bytes of a glyph record: code point, left, top, width, height, advance, clip flag.
// The coverage bytes follow directly.
constexpr std::size_t kRecordHead = 4 + 2 + 2 + 2 + 2 + 2 + 1;
constexpr std::size_t kFaceFields = 11;  // FontMetrics' six sizes and pitch, em, emX, ascent, cell
constexpr int kMaxFaceSize = 1 << 16;

// FNV-1a: the file's name from its key; the key itself is inside the file.
std::uint64_t NameHash(std::string_view text) {
    // Two keys with one hash would share a file; Decode's comparison of the whole key keeps one
    // from getting the other's glyphs.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

template <typename T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Copies rather than casts, because a field may start at any address after a key of arbitrary
// length. The caller checks first that enough bytes are left.
template <typename T>
T Take(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

}  // namespace

std::string ProgramCacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/tessel";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/tessel";
    return {};
}

std::string FileStamp(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // The nanoseconds are not zero-padded (5 ns gives ".5"), so the stamp is good for telling
    // equal from different, not for ordering times.
    return std::to_string(st.st_size) + "\t" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// Numbers go out in the machine's own byte order, as Take reads them. Glyphs follow the map's
// iteration order, so equal contents need not give equal bytes.
std::string GlyphStore::Encode(std::string_view key, const std::optional<KeptFace>& face,
                               const std::unordered_map<char32_t, Glyph>& glyphs) {
    std::string out(kMagic);
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(key.size()));
    out.append(key);
    Put<std::uint8_t>(out, face ? 1 : 0);
    if (face) {
        const FontMetrics& m = face->metrics;
        for (int v :
             {m.ascent, m.descent, m.height, m.internalLeading, m.averageCharWidth, m.maxCharWidth,
              m.fixedPitch ? 1 : 0, face->em, face->emX, face->ascent, face->cellWidth})
            Put<std::int32_t>(out, v);
        Put<std::uint8_t>(out, face->fixed ? 1 : 0);
    }
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(glyphs.size()));
    for (const auto& [cp, g] : glyphs) {
        Put<std::uint32_t>(out, cp);
        Put<std::int16_t>(out, static_cast<std::int16_t>(g.left));
        Put<std::int16_t>(out, static_cast<std::int16_t>(g.top));
        Put<std::uint16_t>(out, static_cast<std::uint16_t>(g.width));
        Put<std::uint16_t>(out, static_cast<std::uint16_t>(g.height));
        Put<std::int16_t>(out, static_cast<std::int16_t>(g.advance));
        Put<std::uint8_t>(out, g.clipToCell ? 1 : 0);
        out.append(reinterpret_cast<const char*>(g.coverage.data()), g.coverage.size());
    }
    return out;
}

// Reads into locals and hands them over only after the last check, so a failure at any point
// leaves both outputs empty.
bool GlyphStore::Decode(std::string_view bytes, std::string_view key, std::optional<KeptFace>& face,
                        std::unordered_map<char32_t, Glyph>& glyphs) {
    face.reset();
    glyphs.clear();
    if (bytes.substr(0, kMagic.size()) != kMagic)
        return false;
    std::size_t at = kMagic.size();
    // Each advance of `at` follows a check that the bytes are there, so `at` never passes the end
    // and this unsigned subtraction cannot wrap.
    auto left = [&] { return bytes.size() - at; };
    if (left() < 4 || Take<std::uint32_t>(bytes.data() + at) != key.size())
        return false;
    at += 4;
    if (left() < key.size() || bytes.substr(at, key.size()) != key)
        return false;
    at += key.size();
    if (left() < 1 || static_cast<std::uint8_t>(bytes[at]) > 1)
        return false;
    std::optional<KeptFace> kept;
    if (bytes[at++] == 1) {
        if (left() < kFaceFields * 4 + 1)
            return false;
        std::int32_t v[kFaceFields];
        for (std::size_t i = 0; i < kFaceFields; ++i) {
            v[i] = Take<std::int32_t>(bytes.data() + at + i * 4);
            if (v[i] < -kMaxFaceSize || v[i] > kMaxFaceSize)
                return false;
        }
        at += kFaceFields * 4;
        const auto fixed = static_cast<std::uint8_t>(bytes[at++]);
        // Indexes follow Encode's list: v[6] is the pitch flag, v[7] and v[8] are em and emX,
        // which must be positive.
        if (v[6] < 0 || v[6] > 1 || fixed > 1 || v[7] <= 0 || v[8] <= 0)
            return false;
        kept = KeptFace{
            {v[0], v[1], v[2], v[3], v[4], v[5], v[6] == 1}, v[7], v[8], v[9], v[10], fixed == 1};
    }
    if (left() < 4)
        return false;
    const std::uint32_t count = Take<std::uint32_t>(bytes.data() + at);
    at += 4;
    std::unordered_map<char32_t, Glyph> read;
    // The count is not used to reserve memory: one that is too large simply fails when the bytes
    // run out.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (left() < kRecordHead)
            return false;
        const char* p = bytes.data() + at;
        const auto cp = Take<std::uint32_t>(p);
        Glyph g;
        g.left = Take<std::int16_t>(p + 4);
        g.top = Take<std::int16_t>(p + 6);
        g.width = Take<std::uint16_t>(p + 8);
        g.height = Take<std::uint16_t>(p + 10);
        g.advance = Take<std::int16_t>(p + 12);
        const auto clip = Take<std::uint8_t>(p + 14);
        at += kRecordHead;
        if (g.width > kMaxSide || g.height > kMaxSide || clip > 1 || cp > 0x10FFFF)
            return false;
        // With both sides at most 2048 this is at most 4 MiB, so the product cannot overflow.
        const std::size_t size = static_cast<std::size_t>(g.width) * g.height;
        if (left() < size)
            return false;
        g.clipToCell = clip == 1;
        g.coverage.assign(bytes.data() + at, bytes.data() + at + size);
        at += size;
        // A code point listed twice means the file is damaged.
        if (!read.emplace(static_cast<char32_t>(cp), std::move(g)).second)
            return false;
    }
    if (left() != 0)
        return false;
    face = kept;
    glyphs = std::move(read);
    return true;
}

GlyphStore::GlyphStore(std::string key) : key_(std::move(key)) {
    const std::string folder = ProgramCacheFolder();
    if (folder.empty())
        return;
    // The name takes 8 characters plus 16 hex digits and the terminator, 25 of the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "/glyphs/%016llx",
                  static_cast<unsigned long long>(NameHash(key_)));
    path_ = folder + name;
    ReadLimits limits;
    limits.maxBytes = kMaxFileBytes;
    limits.trustedOnly = true;  // drawn on the screen: only the user's own file
    std::string bytes;
    // A missing or refused file leaves the store empty; the next Keep or KeepFace then causes a
    // new one to be written.
    if (ReadRegularFile(path_, limits, bytes) == ReadResult::Read)
        (void)Decode(bytes, key_, face_, glyphs_);
}

GlyphStore::~GlyphStore() {
    (void)Save();
}

// The pointer stays valid while other glyphs are kept, since the map does not move its elements
// when it grows; keeping the same code point again overwrites what it points to.
const Glyph* GlyphStore::Find(char32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? nullptr : &it->second;
}

void GlyphStore::Keep(char32_t cp, const Glyph& glyph) {
    if (path_.empty() || glyph.width > kMaxSide || glyph.height > kMaxSide)
        return;
    glyphs_[cp] = glyph;
    changed_ = true;
}

void GlyphStore::KeepFace(const KeptFace& face) {
    if (path_.empty())
        return;
    face_ = face;
    changed_ = true;
}

bool GlyphStore::Save() {
    if (!changed_ || path_.empty())
        return true;
    // Cleared before the attempt, so a failed write is not repeated until something more is kept.
    changed_ = false;
    const std::string bytes = Encode(key_, face_, glyphs_);
    // A cache that cannot be written only costs the next start its time.
    ReplacingFile out;
    // The folder has to exist before the file is opened, and the chain stops at the first failure,
    // so Commit is reached only after a full write. The modes limit folder and file to their
    // owner.
    return MakeFolderTree(path_.substr(0, path_.rfind('/')), 0700) &&
           out.OpenHost(path_, u"TES", 0600) && out.Write(bytes.data(), bytes.size()) &&
           out.Commit();
}

}  // namespace platform
