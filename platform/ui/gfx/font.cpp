/*
 * Turns a font description into metrics and rendered glyphs with fontconfig and FreeType.
 * Font::Create checks the description and opens a GlyphCache, which takes a face from the choices
 * kept on disk or asks fontconfig, then works out the cell and fills in the font's metrics and
 * family. Glyphs are made on demand through Get(), coming from the glyph store, the primary face,
 * a fallback face or a hand-drawn shape. Caches for larger scales derive their sizes from the
 * font's own cache. The FreeType library, the logical DPI and the kept choices are shared by the
 * whole program.
 */
#include "platform/ui/gfx/font.h"

#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/host_files.h"
#include "platform/system/replacing_file.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <sstream>

#include "platform/ui/gfx/glyph_cache.h"
#include "platform/ui/gfx/glyph_store.h"

namespace platform {

// ---------------------------------------------------------------- description

void FontDescription::SetFaceName(std::u16string_view name) {
    // Clearing first leaves a zero after the copied name. A name of more than 31 units is cut.
    std::fill(std::begin(faceName), std::end(faceName), u'\0');
    const std::size_t n = std::min<std::size_t>(name.size(), 31);
    std::copy_n(name.begin(), n, faceName);
}

// The view points into this description, so it must not outlive it. The bound of 32 ends the scan
// even when there is no zero.
std::u16string_view FontDescription::FaceName() const {
    std::size_t n = 0;
    while (n < 32 && faceName[n] != 0)
        ++n;
    return {faceName, n};
}

namespace {

int g_dpi = 96;

// FreeType for the whole program, made on first use and never freed: fonts
// held by static objects may close their faces at any point of the exit.
FT_Library Library() {
    // A failed initialisation is remembered as null and not tried again; OpenFace then opens
    // nothing.
    static FT_Library lib = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return lib;
}

// Fontconfig's configuration is released at exit, so leak checkers see a
// clean end; no pattern outlives a lookup.
bool FontconfigReady() {
    static bool ok = [] {
        if (FcInit() != FcTrue)
            return false;
        std::atexit(FcFini);
        return true;
    }();
    return ok;
}

// Folds ASCII letters only, whatever the locale, so the bytes of a UTF-8 sequence pass through
// untouched.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Where a face lives: the index picks one face in a font file that holds several.
struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
};

bool ReadMatch(FcPattern* match, FaceFile& out) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file)
        return false;
    out.path = reinterpret_cast<const char*>(file);
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    out.index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
        out.family = reinterpret_cast<const char*>(family);
    }
    return true;
}

// The caller destroys the pattern. The two substitutions apply the configured rules and fill in
// defaults, which FcFontMatch and FcFontSort expect to be done beforehand.
FcPattern* MakePattern(const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

// The face fontconfig offers for a family; with `exact`, only that family.
bool Lookup(const std::string& family, bool bold, bool italic, bool exact, FaceFile& out) {
    if (!FontconfigReady())
        return false;
    FcPattern* pattern = MakePattern(family, bold, italic);
    if (!pattern)
        return false;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    bool ok = ReadMatch(match, out);
    FcPatternDestroy(match);
    // FcFontMatch answers with its nearest family when the one asked for is absent, so an exact
    // lookup has to compare the names itself. A rejected match has still overwritten `out`.
    if (ok && exact)
        ok = Lower(out.family) == Lower(family);
    return ok;
}

// A face near `family` that has the code point.
bool LookupFor(const std::string& family, char32_t cp, FaceFile& out) {
    if (!FontconfigReady())
        return false;
    FcPattern* pattern = MakePattern(family, false, false);
    if (!pattern)
        return false;
    FcResult result = FcResultNoMatch;
    // The set comes sorted by closeness to the pattern, and FcTrue drops fonts that add no new
    // characters, so the first one with the code point is the nearest. A plain style is enough, as
    // RenderFrom adds bold and slant itself.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!set)
        return false;
    bool found = false;
    for (int i = 0; i < set->nfont && !found; ++i) {
        FcCharSet* chars = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch)
            continue;
        if (FcCharSetHasChar(chars, cp) && ReadMatch(set->fonts[i], out))
            found = true;
    }
    FcFontSetDestroy(set);
    return found;
}

// The faces fontconfig chose for the descriptions asked before, kept in the
// user's cache folder, so that a start-up reads no fontconfig configuration
// while the files chosen are as they were (same size, same time): one line
// per description, "key<TAB>path<TAB>index<TAB>family<TAB>size<TAB>mtime".
class FaceChoices {
  public:
    static FaceChoices& Instance() {
        static FaceChoices choices;
        return choices;
    }
    // An entry counts only while the file's present stamp equals the one kept with it; otherwise
    // the caller goes back to fontconfig.
    bool Find(const std::string& key, FaceFile& out) {
        Load();
        auto it = entries_.find(key);
        if (it == entries_.end() || Stamp(it->second.file.path) != it->second.stamp)
            return false;
        out = it->second.file;
        return true;
    }
    // Adds one entry and rewrites the whole list, so Load() must run first or the lines already on
    // disk would be lost. Paths and families with a tab or newline are refused because those
    // characters separate the fields and lines.
    void Keep(const std::string& key, const FaceFile& file) {
        Load();
        const std::string stamp = Stamp(file.path);
        if (path_.empty() || stamp.empty() ||
            file.path.find_first_of("\t\n") != std::string::npos ||
            file.family.find_first_of("\t\n") != std::string::npos)
            return;
        entries_[key] = {file, stamp};
        std::ostringstream text;
        for (const auto& [k, e] : entries_)
            text << k << '\t' << e.file.path << '\t' << e.file.index << '\t' << e.file.family
                 << '\t' << e.stamp << '\n';
        const std::string bytes = text.str();
        // A cache that cannot be written only costs the next start its time.
        ReplacingFile out;
        if (MakeFolderTree(path_.substr(0, path_.rfind('/')), 0700) && out.OpenHost(path_) &&
            out.Write(bytes.data(), bytes.size()))
            (void)out.Commit();
    }

  private:
    struct Entry {
        FaceFile file;
        std::string stamp;
    };
    // Without a cache folder path_ stays empty: Load() and Keep() then do nothing, and Find()
    // misses.
    FaceChoices() {
        if (const std::string folder = ProgramCacheFolder(); !folder.empty())
            path_ = folder + "/faces";
    }
    static std::string Stamp(const std::string& path) { return FileStamp(path); }
    void Load() {
        if (loaded_ || path_.empty())
            return;
        // Set before reading, so a missing or refused file is not tried again at the next call.
        loaded_ = true;
        ReadLimits limits;
        limits.maxBytes = 1 << 16;
        limits.trustedOnly = true;
        std::string bytes;
        if (ReadRegularFile(path_, limits, bytes) != ReadResult::Read)
            return;
        std::istringstream lines(bytes);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string key, index, size, time;
            Entry e;
            // A line that lacks a field, or whose index is not made of digits, is skipped, and the
            // rest of the file is still used.
            if (std::getline(fields, key, '\t') && std::getline(fields, e.file.path, '\t') &&
                std::getline(fields, index, '\t') && std::getline(fields, e.file.family, '\t') &&
                std::getline(fields, size, '\t') && std::getline(fields, time) && !index.empty() &&
                index.find_first_not_of("0123456789") == std::string::npos) {
                // Six digits at most keep std::stoi within the range of int, so it cannot throw:
                // 12345678 is read as 123456.
                e.file.index = std::stoi(index.substr(0, 6));
                // The stamp fills two fields, so the tab that getline removed is put back to make
                // it comparable with Stamp().
                e.stamp = size + "\t" + time;
                entries_[key] = std::move(e);
            }
        }
    }
    std::string path_;
    bool loaded_ = false;
    std::map<std::string, Entry> entries_;
};

// Faces the editor names, in order of preference, then a generic family.
std::vector<std::pair<std::string, bool>> Candidates(const FontDescription& d) {
    // The flag of each pair says whether only that very family will do. "Tahoma" without fixed
    // pitch gives DejaVu Sans and Liberation Sans, both exact, then sans-serif, for which whatever
    // fontconfig offers is taken.
    std::string name = ToUtf8(d.FaceName());
    std::string lower = Lower(name);
    bool fixed = (d.pitchAndFamily & 3) == kFixedPitch;
    std::vector<std::pair<std::string, bool>> list;
    if (lower == "courier new" || lower == "courier") {
        list = {{"Liberation Mono", true}, {"DejaVu Sans Mono", true}};
        fixed = true;
    } else if (lower == "tahoma") {
        list = {{"DejaVu Sans", true}, {"Liberation Sans", true}};
    } else if (!name.empty()) {
        list = {{name, true}};
    }
    list.push_back({fixed ? "monospace" : "sans-serif", false});
    return list;
}

// Rounds to the nearest whole number, halves upwards, for values that are not negative: 7 / 2
// becomes (14 + 2) / 4 = 4. A zero divisor gives 0.
int RoundDiv(long long num, long long den) {
    if (den == 0)
        return 0;
    return static_cast<int>((num * 2 + den) / (den * 2));
}

}  // namespace

int LogicalDpi() {
    return g_dpi;
}
// Values outside 1..1200 are ignored. The setting is read when a cache is opened, so fonts that
// are already open keep their size.
void SetLogicalDpi(int dpi) {
    if (dpi > 0 && dpi <= 1200)
        g_dpi = dpi;
}

// ---------------------------------------------------------------- faces

struct GlyphCache::Face {
    // Owned, and closed by the destructor. The two flags tell RenderFrom which styles the file
    // already has, so that it does not embolden or slant twice.
    FT_Face face = nullptr;
    bool bold = false;
    bool italic = false;
    ~Face() {
        if (face)
            FT_Done_Face(face);
    }
};

namespace {

std::unique_ptr<GlyphCache::Face> OpenFace(const FaceFile& file) {
    FT_Library lib = Library();
    if (!lib)
        return nullptr;
    auto face = std::make_unique<GlyphCache::Face>();
    if (FT_New_Face(lib, file.path.c_str(), file.index, &face->face) != 0) {
        // There is no face to close after a failed open, so the destructor must find null here.
        face->face = nullptr;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face->face))
        return nullptr;
    // The file's own style, not fontconfig's answer: its synthetic rules
    // call a regular face bold when bold was asked for.
    FT_Face f = face->face;
    // Null for a font without an OS/2 table; the style flag then decides alone. The limit of 600
    // is the same one that Open() uses for wantBold_.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    face->bold = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0 || (os2 && os2->usWeightClass >= 600);
    face->italic = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    return face;
}

}  // namespace

GlyphCache::~GlyphCache() = default;

// The font's own metrics and family are passed as outputs, so opening its glyphs is also what
// fills them in.
std::unique_ptr<GlyphCache> GlyphCache::Open(Font& font) {
    return Open(font.description_, nullptr, 1, font.metrics_, font.family_);
}

// The scaled metrics and family go into locals and are dropped: the font keeps reporting the sizes
// of scale 1.
std::unique_ptr<GlyphCache> GlyphCache::OpenScaled(const Font& font, int scale) {
    FontMetrics metrics;
    std::string family;
    return Open(font.description_, font.glyphs_.get(), scale, metrics, family);
}

// Tries the kept choice, then the candidates, and settles for boxes when no face opens. `base` is
// null for a font's own glyphs and points to them for a scaled copy. The result is null only when
// FreeType refuses the pixel size.
std::unique_ptr<GlyphCache> GlyphCache::Open(const FontDescription& d, const GlyphCache* base,
                                             int scale, FontMetrics& m, std::string& familyOut) {
    std::unique_ptr<GlyphCache> cache(new GlyphCache());
    // -1 marks a character below 256 that has not been rendered yet; Get() tests for it.
    std::fill(std::begin(cache->low_), std::end(cache->low_), -1);
    cache->wantBold_ = d.weight >= 600;
    cache->wantItalic_ = d.italic != 0;

    FaceFile file;
    // The choice made before, while its file is unchanged; else fontconfig's.
    const std::string choice = ToUtf8(d.FaceName()) + "|" + std::to_string(d.pitchAndFamily & 3) +
                               "|" + (cache->wantBold_ ? "b" : "") +
                               (cache->wantItalic_ ? "i" : "");
    // What the face gives this font (its cell and its glyphs) depends on
    // these alone; the file they are kept in is named by them.
    auto storeFor = [&](const FaceFile& f) {
        // FreeType's version belongs in the key because another version may hint or render the
        // same outline differently.
        FT_Int major = 0, minor = 0, patch = 0;
        FT_Library_Version(Library(), &major, &minor, &patch);
        std::string key = choice + "\t" + f.path + "#" + std::to_string(f.index) + "\t" +
                          FileStamp(f.path) + "\theight " + std::to_string(d.height) + " width " +
                          std::to_string(d.width) + " dpi " + std::to_string(g_dpi);
        // A scaled copy takes its size from the base's em, not from the description alone, so both
        // belong in its key.
        if (base)
            key += " scaled " + std::to_string(scale) + " of " + std::to_string(base->em_) + "x" +
                   std::to_string(base->emX_);
        key += "\tfreetype " + std::to_string(major) + "." + std::to_string(minor) + "." +
               std::to_string(patch) + "\tdefault hinting, normal rendering";
        return std::make_unique<GlyphStore>(std::move(key));
    };
    if (FaceChoices::Instance().Find(choice, file)) {
        // Kept from an earlier run: the face is opened only for a glyph not kept.
        cache->store_ = storeFor(file);
        // Everything the long way below would compute is restored here. The path and index are
        // noted so that Primary() can open the file later.
        if (const KeptFace* kept = cache->store_->Face()) {
            m = kept->metrics;
            cache->em_ = kept->em;
            cache->emX_ = kept->emX;
            cache->ascent_ = kept->ascent;
            cache->cellWidth_ = kept->cellWidth;
            cache->fixed_ = kept->fixed;
            cache->family_ = file.family;
            familyOut = file.family;
            cache->primaryPath_ = file.path;
            cache->primaryIndex_ = file.index;
            return cache;
        }
        cache->primary_ = OpenFace(file);
    }
    // The file just read is the one for the face chosen unless fontconfig chooses now.
    const bool storeIsForFile = cache->primary_ != nullptr;
    // Stops at the first face that opens, which leaves `file` describing that face for the code
    // below. Only a face that really opened is kept as a choice.
    for (const auto& [family, exact] : Candidates(d)) {
        if (cache->primary_)
            break;
        if (!Lookup(family, cache->wantBold_, cache->wantItalic_, exact, file))
            continue;
        cache->primary_ = OpenFace(file);
        if (cache->primary_)
            FaceChoices::Instance().Keep(choice, file);
    }
    // Rounded to the nearest pixel by adding half of 72: at 120 dpi (1080 + 36) / 72 gives 15.
    const int defaultEm = (9 * g_dpi + 36) / 72;  // 9 points
    // A scaled copy keeps the cell of the font's own glyphs exactly, so
    // columns and baselines land on the same places at every scale.
    auto keepBaseCell = [&] {
        if (base) {
            cache->ascent_ = base->ascent_ * scale;
            cache->cellWidth_ = base->cellWidth_ * scale;
            cache->fixed_ = base->fixed_;
        }
    };
    if (!cache->primary_) {
        // No face at all: boxes in a plausible cell, so drawing still shows
        // where the characters are.
        cache->em_ = base           ? base->em_ * scale
                     : d.height < 0 ? -d.height
                     : d.height > 0 ? d.height
                                    : defaultEm;
        // An em of 12 gives ascent 10, descent 12 - 10 + 2 + 1 = 5, height 15 and a width of 7.
        m.ascent = cache->em_ * 4 / 5 + 1;
        m.descent = cache->em_ - m.ascent + cache->em_ / 5 + 1;
        m.height = m.ascent + m.descent;
        m.internalLeading = m.height - cache->em_;
        m.averageCharWidth = m.maxCharWidth = std::max(3, cache->em_ * 3 / 5);
        m.fixedPitch = true;
        cache->ascent_ = m.ascent;
        cache->cellWidth_ = m.averageCharWidth;
        cache->fixed_ = true;
        // The empty family is the sign that no face was found: Font::Create turns such a font
        // down, while Font::Default() accepts it.
        familyOut = "";
        keepBaseCell();
        return cache;
    }
    FT_Face face = cache->primary_->face;
    cache->family_ = file.family;
    familyOut = file.family;

    const long upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    // FreeType counts the descender as negative below the baseline; it is negated so that both
    // parts add up to the cell height.
    long asc = face->ascender, desc = -face->descender;
    long avg = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        // The Windows ascent and descent are preferred when the table sets them, since a positive
        // height asks for a cell of that size.
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            asc = os2->usWinAscent;
            desc = os2->usWinDescent;
        }
        avg = os2->xAvgCharWidth;
    }
    if (asc + desc <= 0) {
        asc = upem * 4 / 5;
        desc = upem / 5;
    }
    int em;
    // A negative height is the em itself, a positive one the whole cell, and zero asks for the
    // default. With 2048 units per em, an ascent of 1854 and a descent of 434, height 16 gives 16
    // * 2048 / 2288, so an em of 14.
    if (d.height < 0) {
        em = -d.height;
    } else if (d.height > 0) {
        em = std::max(1, RoundDiv(static_cast<long long>(d.height) * upem, asc + desc));
    } else {
        em = defaultEm;
    }
    int emX = em;
    // Stretches the font sideways until its average character is d.width wide: width 7 with an
    // average of 1024 in 2048 units gives emX 14. Zero keeps the natural proportions.
    if (d.width > 0) {
        if (avg <= 0)
            avg = upem / 2;
        emX = std::max(1, RoundDiv(static_cast<long long>(d.width) * upem, avg));
    }
    // Multiplying the rounded em keeps the copy in proportion. An em of 14 becomes 42 at scale 3,
    // whereas working from a height of 48 would give 43.
    if (base) {
        em = base->em_ * scale;
        emX = base->emX_ * scale;
    }
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(emX), static_cast<FT_UInt>(em)) != 0) {
        return nullptr;
    }
    cache->em_ = em;
    cache->emX_ = emX;

    // Each part is rounded by itself and the height is their sum, so baseline and line height
    // agree. The example above gives 13 + 3 = 16, with 2 of internal leading over the em of 14.
    m.ascent = RoundDiv(asc * em, upem);
    m.descent = RoundDiv(desc * em, upem);
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height - em;
    m.fixedPitch = FT_IS_FIXED_WIDTH(face) != 0;
    m.maxCharWidth =
        std::max(1, RoundDiv(static_cast<long long>(face->max_advance_width) * emX, upem));
    cache->ascent_ = m.ascent;
    if (m.fixedPitch) {
        // The cell is the hinted advance, so columns line up with the glyphs.
        int cell = 0;
        FT_UInt index = FT_Get_Char_Index(face, 'X');
        if (index && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
            // Advances are in 64ths of a pixel; adding 32 rounds to the nearest, so 500 becomes 8.
            cell = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
        // Without a usable X the cell comes from the face's widest advance, and it is at least 1.
        if (cell <= 0)
            cell =
                std::max(1, RoundDiv(static_cast<long long>(face->max_advance_width) * emX, upem));
        m.averageCharWidth = cell;
        m.maxCharWidth = cell;
        cache->cellWidth_ = cell;
        cache->fixed_ = true;
    } else {
        m.averageCharWidth = std::max(1, RoundDiv(avg > 0 ? avg * emX : upem * emX / 2, upem));
    }
    keepBaseCell();
    // A store made for a kept choice that would not open is named after the wrong file, so it is
    // replaced by one for the face in use.
    if (!storeIsForFile)
        cache->store_ = storeFor(file);
    // Done after keepBaseCell(), so a scaled cache restored from the store already has the base's
    // cell.
    cache->store_->KeepFace(
        {m, cache->em_, cache->emX_, cache->ascent_, cache->cellWidth_, cache->fixed_});
    return cache;
}

// Opens the face behind a restored cache when a glyph is first missing from the store. The new
// face has no size yet, so the em saved in the store is set again. Null means that the face cannot
// be used.
GlyphCache::Face* GlyphCache::Primary() {
    if (!primary_ && !primaryPath_.empty()) {
        primary_ = OpenFace({primaryPath_, primaryIndex_, family_});
        if (primary_ && FT_Set_Pixel_Sizes(primary_->face, static_cast<FT_UInt>(emX_),
                                           static_cast<FT_UInt>(em_)) != 0) {
            primary_.reset();
        }
        primaryPath_.clear();  // opened once, or found unusable once
    }
    return primary_.get();
}

// Copies the character's picture out of the face's glyph slot, which the next load overwrites. On
// false `g` may be half filled and must not be used.
bool GlyphCache::RenderFrom(Face& f, char32_t cp, Glyph& g) {
    // Index 0 is the face's "missing glyph", so it counts as not having the character and lets the
    // caller try another face.
    FT_UInt index = FT_Get_Char_Index(f.face, cp);
    if (index == 0)
        return false;
    if (FT_Load_Glyph(f.face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = f.face->glyph;
    // Made-up bold and slant reshape the outline, so they must come before rendering. The advance
    // is read afterwards and includes any widening.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (wantBold_ && !f.bold)
            FT_GlyphSlot_Embolden(slot);
        if (wantItalic_ && !f.italic)
            FT_GlyphSlot_Oblique(slot);
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        // With a negative pitch the rows lie bottom first, so the top row of a glyph 10 high is
        // read from row 9 in memory.
        const unsigned char* row =
            bm.pitch >= 0 ? bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch
                          : bm.buffer + static_cast<std::ptrdiff_t>(g.height - 1 - y) * -bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            std::uint8_t v;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is bit 0x20
                // of byte 1.
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Other numbers of grey levels are stretched to 0..255: with 17 levels, 8 becomes
                // 8 * 255 / 16 = 127.
                v = bm.num_grays == 256
                        ? row[x]
                        : static_cast<std::uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
            } else {
                return false;
            }
            g.coverage[static_cast<std::size_t>(y) * g.width + x] = v;
        }
    }
    return true;
}

// Remembers the answer for each code point, a null one too, so fontconfig's slow sort runs once
// per character. Faces are shared by file and index; fallbacks_ owns them and fallbackOf_ only
// points to them, so an entry must not be removed while it is pointed to.
GlyphCache::Face* GlyphCache::FallbackFor(char32_t cp) {
    auto known = fallbackOf_.find(cp);
    if (known != fallbackOf_.end())
        return known->second;
    Face* result = nullptr;
    FaceFile file;
    if (LookupFor(family_.empty() ? (fixed_ ? "monospace" : "sans-serif") : family_, cp, file)) {
        std::string key = file.path + "#" + std::to_string(file.index);
        auto it = fallbacks_.find(key);
        if (it == fallbacks_.end()) {
            auto face = OpenFace(file);
            if (face && FT_Set_Pixel_Sizes(face->face, static_cast<FT_UInt>(emX_),
                                           static_cast<FT_UInt>(em_)) != 0) {
                face.reset();
            }
            it = fallbacks_.emplace(key, std::move(face)).first;
        }
        result = it->second.get();
    }
    fallbackOf_[cp] = result;
    return result;
}

// A hollow frame for a character that nothing else could draw. In a proportional font with em_ 12
// and ascent_ 10 the cell is 7 and the frame 5 wide and 7 high, one pixel in from the left.
Glyph GlyphCache::Box() const {
    Glyph g;
    int cell = fixed_ ? cellWidth_ : std::max(4, em_ * 3 / 5);
    g.width = std::max(3, cell - 2);
    g.height = std::max(3, ascent_ * 7 / 10);
    g.left = (cell - g.width) / 2;
    g.top = g.height;
    g.advance = cell;
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (y == 0 || y == g.height - 1 || x == 0 || x == g.width - 1) {
                g.coverage[static_cast<std::size_t>(y) * g.width + x] = 255;
            }
        }
    }
    return g;
}

// Caret-notation letters (@, A..Z, [, backslash, ], ^, _ and ? for DEL), 3 x 5 pixels,
// for control characters when no face has their pictures.
constexpr std::uint16_t kCaretLetters[33] = {
    0x7BE7, 0x2BED, 0x6BAE, 0x3923, 0x6B6E, 0x79A7, 0x79A4, 0x396B, 0x5BED, 0x7497, 0x126A,
    0x5BAD, 0x4927, 0x5FED, 0x6B6D, 0x2B6A, 0x6BA4, 0x2B73, 0x6BAD, 0x388E, 0x7492, 0x5B6F,
    0x5B6A, 0x5BFD, 0x5AAD, 0x5A92, 0x72A7, 0x6926, 0x4889, 0x324B, 0x2A00, 0x0007, 0x6282,
};

// Accepts only 0..0x1F and 0x7F; another value would index past the table of letters.
Glyph GlyphCache::ControlPicture(char32_t cp) const {
    // The letter knocked out of a solid block, so it reads as "not text".
    const int letter = cp == 0x7F ? 32 : static_cast<int>(cp);
    const int cell = fixed_ ? cellWidth_ : std::max(6, em_ * 3 / 5);
    // The size of one letter dot. With an em of 24 and a cell of 14 it is 2, so the block is 10 x
    // 14 and starts 2 pixels in.
    const int s = std::max(1, std::min(em_ / 11, cell / 5));
    Glyph g;
    g.width = 5 * s;
    g.height = 7 * s;
    g.left = std::max(0, (cell - g.width) / 2);
    g.top = g.height;  // standing on the baseline
    g.advance = cell;
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 255);
    const std::uint16_t bits = kCaretLetters[letter];
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Bit 14 is the top left dot, and the bits run along each row: row 1, column 0 is bit
            // 11.
            if (!(bits & (1u << (14 - row * 3 - col))))
                continue;
            for (int y = 0; y < s; ++y) {
                for (int x = 0; x < s; ++x) {
                    // The added 1 leaves a solid border one dot wide around the letter.
                    const int px = (col + 1) * s + x, py = (row + 1) * s + y;
                    g.coverage[static_cast<std::size_t>(py) * g.width + px] = 0;
                }
            }
        }
    }
    return g;
}

// Tries the store, the primary face, a fallback face and the drawn control letter in that order,
// and ends with the box, so there is a glyph for any value.
Glyph GlyphCache::Render(char32_t cp) {
    Glyph g;
    bool ok = false;
    // kBoxGlyph asks for the box outright; surrogates and values above 0x10FFFF are not
    // characters, so no face is searched for them.
    if (cp != kBoxGlyph && !(cp >= 0xD800 && cp < 0xE000) && cp <= 0x10FFFF) {
        // Control characters show as their pictures, so every cell has a mark.
        char32_t shown = cp < 0x20 ? 0x2400 + cp : cp == 0x7F ? 0x2421 : cp;
        if (const Glyph* kept = store_ ? store_->Find(shown) : nullptr) {
            g = *kept;
            ok = true;
        } else if (Face* primary = Primary()) {
            ok = RenderFrom(*primary, shown, g);
            // Only glyphs of the primary face are kept, because the store's key names that file
            // and says nothing of the fallback's.
            if (ok && store_)
                store_->Keep(shown, g);
        }
        if (!ok) {
            if (Face* fallback = FallbackFor(shown)) {
                ok = RenderFrom(*fallback, shown, g);
                // In a cell of 8, a glyph with an advance of 12 moves by (8 - 12) / 2 = -2, so it
                // sticks out evenly on both sides; clipToCell marks it for that.
                if (ok && fixed_) {
                    // Centre a foreign glyph in its cells (two for a wide character).
                    g.left += (CharCells(shown) * cellWidth_ - g.advance) / 2;
                    g.clipToCell = true;
                }
            }
        }
        if (!ok && (cp < 0x20 || cp == 0x7F)) {
            g = ControlPicture(cp);
            ok = true;
        }
    }
    if (!ok)
        g = Box();
    // Overrides the face's own advance, whichever source the glyph came from, so that columns stay
    // on the grid.
    if (fixed_)
        g.advance = CharCells(cp) * cellWidth_;
    return g;
}

// Renders a character at its first request and finds it by index afterwards, in an array below 256
// and in a map above. Boxes are remembered too, so a character without a face is searched for
// once.
const Glyph& GlyphCache::Get(char32_t cp) {
    if (cp < 256) {
        std::int32_t i = low_[cp];
        if (i >= 0)
            return glyphs_[static_cast<std::size_t>(i)];
    } else {
        auto it = high_.find(cp);
        if (it != high_.end())
            return glyphs_[it->second];
    }
    glyphs_.push_back(Render(cp));
    // Counts each glyph made here, including those that Render() took from the store.
    ++rasterised_;
    const auto index = static_cast<std::uint32_t>(glyphs_.size() - 1);
    if (cp < 256) {
        low_[cp] = static_cast<std::int32_t>(index);
    } else {
        high_[cp] = index;
    }
    return glyphs_.back();
}

// ---------------------------------------------------------------- fonts

Font::Font() = default;
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const FontDescription& description) {
    const FontDescription& d = description;
    // Sizes are limited before a face is opened. A zero height or width is allowed and leaves the
    // choice to Open().
    if (d.height < -2048 || d.height > 2048 || d.width < 0 || d.width > 2048 || d.weight < 0 ||
        d.weight > 1000) {
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->description_ = description;
    font->glyphs_ = GlyphCache::Open(*font);
    if (!font->glyphs_ || font->family_.empty())
        return nullptr;
    return font;
}

const Font& Font::Default() {
    static const std::unique_ptr<Font> font = [] {
        FontDescription d;
        d.weight = kFontWeightNormal;
        d.SetFaceName(u"Tahoma");
        std::unique_ptr<Font> f(new Font());
        f->description_ = d;
        f->glyphs_ = GlyphCache::Open(*f);
        return f;
    }();
    return *font;
}

int Font::AdvanceAt(std::u16string_view text, std::size_t index) const {
    if (index >= text.size())
        return 0;
    char16_t u = text[index];
    // Units below 0x1100 are taken as one cell wide, which spares the glyph lookup for common
    // text.
    if (metrics_.fixedPitch && u < 0x1100)
        return metrics_.averageCharWidth;
    if (u >= 0xDC00 && u < 0xE000 && index > 0 && text[index - 1] >= 0xD800 &&
        text[index - 1] < 0xDC00) {
        return 0;  // second half of a pair: the glyph sits in the first unit
    }
    char32_t cp = u;
    if (u >= 0xD800 && u < 0xDC00 && index + 1 < text.size() && text[index + 1] >= 0xDC00 &&
        text[index + 1] < 0xE000) {
        // Joins the two halves of a pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. A
        // half without its partner stays as it is and is measured alone.
        cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[index + 1] - 0xDC00);
    }
    // On the monospace grid a character takes its cells (two when it is wide).
    if (metrics_.fixedPitch)
        return CharCells(cp) * metrics_.averageCharWidth;
    // Measuring proportional text renders its glyphs as a side effect, so they are ready for
    // drawing.
    return glyphs_->Get(cp).advance;
}

Size Font::TextExtent(std::u16string_view text) const {
    int width = 0;
    // For such text on a fixed grid the product equals the sum that the loop would reach. Empty
    // text is 0 wide but keeps the full line height.
    const bool plain = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x1100; });
    if (metrics_.fixedPitch && plain) {
        width = static_cast<int>(text.size()) * metrics_.averageCharWidth;
    } else {
        for (std::size_t i = 0; i < text.size(); ++i)
            width += AdvanceAt(text, i);
    }
    return {width, metrics_.height};
}

std::uint64_t Font::RasterisedGlyphs() const {
    // Glyphs rendered in the scaled caches are not included.
    return glyphs_->Rasterised();
}

GlyphCache& Font::Glyphs(int scale) const {
    if (scale <= 1)
        return *glyphs_;
    for (const auto& [s, cache] : scaled_) {
        if (s == scale)
            return *cache;
    }
    std::unique_ptr<GlyphCache> cache = GlyphCache::OpenScaled(*this, scale);
    if (!cache)
        return *glyphs_;  // the face refused the size: small glyphs rather than none
    scaled_.emplace_back(scale, std::move(cache));
    // The list holds owning pointers, so a reference handed out earlier stays good when the list
    // grows.
    return *scaled_.back().second;
}

}  // namespace platform
