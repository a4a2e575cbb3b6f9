#pragma once
// Fonts: the 92-byte description the editor stores and copies, and fonts made
// from it (FreeType glyphs of faces found through fontconfig).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/gfx/geometry.h"

namespace platform {

// Field order and sizes are fixed: the editor copies and stores this record
// byte for byte.
struct FontDescription {
    std::int32_t height = 0;  // < 0: character (em) height in pixels; > 0: cell height; 0: default
    std::int32_t width = 0;   // average character width in pixels; 0: natural
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;  // 0 or 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;  // low bits: 1 fixed pitch, 2 variable pitch
    char16_t faceName[32] = {};       // zero-terminated

    // Sets the face name, cut to 31 units so it stays terminated.
    void SetFaceName(std::u16string_view name);
    std::u16string_view FaceName() const;

    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};
static_assert(sizeof(FontDescription) == 92, "the font description is 92 bytes");

inline constexpr std::int32_t kFontWeightNormal = 400;
inline constexpr std::int32_t kFontWeightBold = 700;
inline constexpr std::uint8_t kFixedPitch = 1;
inline constexpr std::uint8_t kVariablePitch = 2;

struct FontMetrics {
    int ascent = 0;           // baseline to the top of the cell
    int descent = 0;          // baseline to the bottom of the cell
    int height = 0;           // ascent + descent: the cell height
    int internalLeading = 0;  // height - em height
    int averageCharWidth = 0;
    int maxCharWidth = 0;
    bool fixedPitch = false;  // every character advances averageCharWidth
};

// Logical screen density used to turn points into pixels (96 unless set).
int LogicalDpi();
void SetLogicalDpi(int dpi);

class GlyphCache;

class Font {
  public:
    // Null when no face can be found or the description is out of range
    // (heights or widths beyond 2048 pixels, weights beyond 1000).
    static std::unique_ptr<Font> Create(const FontDescription& description);
    // The font surfaces start with: the sans face at the default size.
    static const Font& Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontDescription& Description() const { return description_; }
    const FontMetrics& Metrics() const { return metrics_; }
    // Family and style of the face actually used, e.g. "Liberation Mono".
    const std::string& ResolvedFamily() const { return family_; }

    // Width of the text as drawn and the cell height. In a fixed-pitch font
    // every character takes one cell, an East Asian Wide or Fullwidth one two
    // (platform::CharCells); a surrogate pair is one character of its own width.
    Size TextExtent(std::u16string_view text) const;
    // Advance of one UTF-16 unit (index into text, so pairs are seen).
    int AdvanceAt(std::u16string_view text, std::size_t index) const;

    // Number of glyphs rasterised so far; drawing cached glyphs leaves it alone.
    std::uint64_t RasterisedGlyphs() const;

    // The glyphs for a bitmap of `scale`: rasterised at that many times the
    // size, on the same cells (made on first use).
    GlyphCache& Glyphs(int scale = 1) const;

  private:
    Font();
    FontDescription description_;
    FontMetrics metrics_;
    std::string family_;
    std::unique_ptr<GlyphCache> glyphs_;
    mutable std::vector<std::pair<int, std::unique_ptr<GlyphCache>>> scaled_;
    friend class GlyphCache;
};

}  // namespace platform
