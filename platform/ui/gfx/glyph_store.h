#pragma once
// Inside the drawing library: glyphs rasterised before, kept in the user's
// cache folder with the cell the face gave them, one file for each font
// description and face file. A start-up then shows its text without opening
// the face or running the font's hinting again. A file made
// for something else (another face file or version of it, size, style,
// FreeType) or damaged is not used, and is written anew.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/gfx/glyph_cache.h"

namespace platform {

// The program's folder in the user's cache ($XDG_CACHE_HOME/tessel, else
// ~/.cache/tessel); "" when neither is an absolute path.
std::string ProgramCacheFolder();
// The size and modification time of a regular file, "" when it is none.
std::string FileStamp(const std::string& path);

// What a font takes from its face: its metrics and its glyphs' cell.
struct KeptFace {
    FontMetrics metrics;
    int em = 0;
    int emX = 0;
    int ascent = 0;
    int cellWidth = 0;
    bool fixed = false;
};

class GlyphStore {
  public:
    // `key` names everything the glyphs depend on; the file made for it is
    // read at once. Without a cache folder nothing is read or written.
    explicit GlyphStore(std::string key);
    // Writes what was kept since the file was read.
    ~GlyphStore();
    GlyphStore(const GlyphStore&) = delete;
    GlyphStore& operator=(const GlyphStore&) = delete;

    const Glyph* Find(char32_t cp) const;
    void Keep(char32_t cp, const Glyph& glyph);
    const KeptFace* Face() const { return face_ ? &*face_ : nullptr; }
    void KeepFace(const KeptFace& face);
    // False when there was something to write and it could not be written.
    bool Save();

    // The file's form, for reading and writing it (and for tests).
    static std::string Encode(std::string_view key, const std::optional<KeptFace>& face,
                              const std::unordered_map<char32_t, Glyph>& glyphs);
    // False (and nothing in `face` or `glyphs`) unless the bytes are a whole
    // file for `key`.
    static bool Decode(std::string_view bytes, std::string_view key, std::optional<KeptFace>& face,
                       std::unordered_map<char32_t, Glyph>& glyphs);

  private:
    std::string key_;
    std::string path_;
    std::optional<KeptFace> face_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    bool changed_ = false;
};

}  // namespace platform
