#pragma once
// Inside the drawing library: the FreeType faces of one font and the glyphs
// rasterised from them, each at most once.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/gfx/font.h"

namespace platform {

struct Glyph {
    int left = 0;  // from the pen to the first column of the coverage
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int height = 0;
    int advance = 0;                     // pixels
    bool clipToCell = false;             // a foreign glyph in a fixed-pitch font stays in its cell
    std::vector<std::uint8_t> coverage;  // width x height, 0..255
};

class GlyphStore;

// Code point of the drawn box for characters no face can show.
inline constexpr char32_t kBoxGlyph = 0xFFFFFFFFu;

class GlyphCache {
  public:
    struct Face;
    // Resolves the face and fills the font's metrics; false when impossible.
    static std::unique_ptr<GlyphCache> Open(Font& font);
    // The glyphs of `font` rasterised at `scale` times its size, for a bitmap
    // of that scale: the same face, em and cell of `scale` times the font's.
    static std::unique_ptr<GlyphCache> OpenScaled(const Font& font, int scale);
    ~GlyphCache();

    // The glyph drawn for a code point (control characters as their
    // pictures, anything no face has as a box).
    const Glyph& Get(char32_t cp);
    std::uint64_t Rasterised() const { return rasterised_; }

  private:
    GlyphCache() = default;
    // `base` (with `scale`) gives the sizes of a scaled copy; null for the
    // font's own, whose metrics and family go into `metrics` and `familyOut`.
    static std::unique_ptr<GlyphCache> Open(const FontDescription& d, const GlyphCache* base,
                                            int scale, FontMetrics& metrics,
                                            std::string& familyOut);
    Glyph Render(char32_t cp);
    bool RenderFrom(Face& face, char32_t cp, Glyph& out);
    Glyph Box() const;
    Glyph ControlPicture(char32_t cp) const;
    Face* FallbackFor(char32_t cp);

    // The face, opened when first needed: when its cell and the glyphs asked
    // for were kept by an earlier run it may never be.
    Face* Primary();

    std::unique_ptr<Face> primary_;
    std::string primaryPath_;  // the face to open, and its index in the file; "" once tried
    int primaryIndex_ = 0;
    // The primary face's cell and glyphs kept by earlier runs, and those made now.
    std::unique_ptr<GlyphStore> store_;
    std::unordered_map<std::string, std::unique_ptr<Face>> fallbacks_;
    std::unordered_map<char32_t, Face*> fallbackOf_;
    std::deque<Glyph> glyphs_;
    std::int32_t low_[256];  // index into glyphs_ for code points below 256, -1 = none yet
    std::unordered_map<char32_t, std::uint32_t> high_;
    std::uint64_t rasterised_ = 0;
    int em_ = 0;
    int emX_ = 0;
    int ascent_ = 0;
    int cellWidth_ = 0;
    bool fixed_ = false;
    bool wantBold_ = false;
    bool wantItalic_ = false;
    std::string family_;
};

}  // namespace platform
