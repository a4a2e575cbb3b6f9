// Glyphs kept between runs: the file's form refuses anything but a whole
// file made for the same key, and a font shows the same glyphs whether they
// come from the file or from FreeType.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/gfx/font.h"
#include "platform/ui/gfx/glyph_cache.h"
#include "platform/ui/gfx/glyph_store.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Fills one coverage byte for each of the width times height pixels, so an empty box gets none.
// The pattern i * 37 + 11 wraps at 256: byte 6 is 233 and byte 7 is 270 - 256 = 14. As 37 is odd,
// 256 bytes pass before a value comes back, so a shifted or swapped byte is noticed.
Glyph Made(int left, int top, int width, int height, int advance, bool clip) {
    Glyph g;
    g.left = left;
    g.top = top;
    g.width = width;
    g.height = height;
    g.advance = advance;
    g.clipToCell = clip;
    for (int i = 0; i < width * height; ++i)
        g.coverage.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return g;
}

// EXPECT carries on after a mismatch, so one run reports each field that differs, with `what`
// naming the character.
void ExpectSame(const Glyph& a, const Glyph& b, const std::string& what) {
    EXPECT_EQ(a.left, b.left) << what;
    EXPECT_EQ(a.top, b.top) << what;
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.advance, b.advance) << what;
    EXPECT_EQ(a.clipToCell, b.clipToCell) << what;
    EXPECT_EQ(a.coverage, b.coverage) << what;
}

// The values sit at the edges of what a record must hold: no coverage, negative offsets and a
// negative advance that need their signs kept, and a code point above 16 bits.
const std::unordered_map<char32_t, Glyph> kGlyphs = {
    {U'A', Made(1, 9, 6, 9, 7, false)},
    {U' ', Made(0, 0, 0, 0, 7, false)},           // nothing to draw
    {U'\u4E2D', Made(-2, 11, 13, 12, 14, true)},  // a foreign glyph held to its cells
    {U'\U0001F600', Made(-1, -3, 3, 2, -1, false)},
};

// A face that Decode accepts; the test of refused files copies it and changes em alone, so that em
// is the reason for the refusal.
const KeptFace kFace = {{12, 3, 15, 2, 8, 8, true}, 13, 13, 12, 8, true};

// Runs once with a face and once without, since glyphs may be kept with no face and the reader
// must be able to tell the two apart.
TEST(GlyphStoreForm, WhatIsWrittenReadsBackForItsKeyAlone) {
    for (const std::optional<KeptFace>& face :
         {std::optional<KeptFace>(kFace), std::optional<KeptFace>()}) {
        const std::string bytes = GlyphStore::Encode("face a 13", face, kGlyphs);
        std::optional<KeptFace> readFace;
        std::unordered_map<char32_t, Glyph> read;
        ASSERT_TRUE(GlyphStore::Decode(bytes, "face a 13", readFace, read));
        // Must stop the test on a mismatch: readFace is dereferenced below whenever a face was
        // written.
        ASSERT_EQ(readFace.has_value(), face.has_value());
        if (face) {
            const FontMetrics& a = readFace->metrics;
            const FontMetrics& b = face->metrics;
            EXPECT_EQ(std::vector<int>({a.ascent, a.descent, a.height, a.internalLeading,
                                        a.averageCharWidth, a.maxCharWidth, a.fixedPitch,
                                        readFace->em, readFace->emX, readFace->ascent,
                                        readFace->cellWidth, readFace->fixed}),
                      std::vector<int>({b.ascent, b.descent, b.height, b.internalLeading,
                                        b.averageCharWidth, b.maxCharWidth, b.fixedPitch, face->em,
                                        face->emX, face->ascent, face->cellWidth, face->fixed}));
        }
        // Equal sizes, together with each written code point being found below, mean that nothing
        // was lost and nothing was added.
        ASSERT_EQ(read.size(), kGlyphs.size());
        for (const auto& [cp, g] : kGlyphs)
            ExpectSame(read.at(cp), g, "U+" + std::to_string(cp));
        // Another face, size or library version: not these glyphs.
        for (const char* other : {"face a 14", "face a 1", "face a 13 ", ""})
            EXPECT_FALSE(GlyphStore::Decode(bytes, other, readFace, read)) << other;
    }
}

TEST(GlyphStoreForm, OnlyAWholeFileIsRead) {
    const std::string bytes = GlyphStore::Encode("k", kFace, kGlyphs);
    std::optional<KeptFace> face;
    std::unordered_map<char32_t, Glyph> read;
    // Cut anywhere (a run killed while the file was made by hand, a full disk).
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(GlyphStore::Decode(bytes.substr(0, n), "k", face, read)) << n;
        EXPECT_TRUE(read.empty());
        EXPECT_FALSE(face);
    }
    // Bytes after the last record are refused too: the length has to fit exactly.
    EXPECT_FALSE(GlyphStore::Decode(bytes + "x", "k", face, read));
    // A record whose sizes are not a glyph's, a face of no size, or a code point twice.
    std::unordered_map<char32_t, Glyph> wide = {{U'W', Made(0, 0, 3000, 1, 1, false)}};
    // Encode writes the 3000 pixel width as given, with its 3000 coverage bytes, so the lengths
    // agree and it is Decode that turns the size down.
    EXPECT_FALSE(GlyphStore::Decode(GlyphStore::Encode("k", kFace, wide), "k", face, read));
    KeptFace empty = kFace;
    empty.em = 0;
    EXPECT_FALSE(GlyphStore::Decode(GlyphStore::Encode("k", empty, {}), "k", face, read));
    std::string twice = GlyphStore::Encode("k", std::nullopt, {{U'A', kGlyphs.at(U'A')}});
    // A record is 15 bytes of fields and then the coverage. For 'A' that is 15 + 6 * 9 = 69 bytes,
    // and as it is the only record, `head` is where it starts.
    const std::size_t head = twice.size() - (15 + kGlyphs.at(U'A').coverage.size());
    const std::string record = twice.substr(head);
    // The count takes the four bytes before the first record, low byte first, so this turns 1 into
    // 2. With the record appended once more the file has the right length, and the repeated code
    // point is all that is wrong with it.
    twice[head - 4] = 2;  // the count
    EXPECT_FALSE(GlyphStore::Decode(twice + record, "k", face, read));
    // Not the file at all, or the form before this one.
    EXPECT_FALSE(GlyphStore::Decode("TESSEL GLYPHS 1\n", "k", face, read));
}

// A font of its own cache folder; the folder is removed afterwards.
class GlyphStoreFont : public ::testing::Test {
  protected:
    void SetUp() override {
        // The value is copied into a string before setenv runs, because the pointer from getenv
        // may not survive the change.
        const char* old = std::getenv("XDG_CACHE_HOME");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        // The process id keeps test processes that run side by side apart; remove_all clears what
        // an earlier process with the same id may have left.
        folder_ = fs::temp_directory_path() / ("tessel-glyphs-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::permissions(folder_, fs::perms::owner_all);
        setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
    }
    // A variable that was not set is unset again rather than left empty. Fonts local to a test are
    // gone by now, so the files they write as they go are removed with the folder.
    void TearDown() override {
        if (saved_)
            setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        fs::remove_all(folder_);
    }
    // Each call makes a font object of its own. Its destruction is what writes the glyph file, so
    // the tests end a font's scope before they look at the folder.
    static std::unique_ptr<Font> Courier() {
        FontDescription d;
        d.height = -13;
        d.weight = 700;  // a bold face or an emboldened one: both are kept
        d.SetFaceName(u"Courier New");
        return Font::Create(d);
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        // The folder does not exist until a font has written to it, and directory_iterator would
        // throw on a missing one.
        if (fs::exists(folder_ / "tessel/glyphs")) {
            for (const auto& e : fs::directory_iterator(folder_ / "tessel/glyphs"))
                files.push_back(e.path());
        }
        return files;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // next font is made. Truncating keeps the file's permissions and leaves no tail of longer old
    // contents.
    static void Write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The key a file was made for: the field after the file's first line.
    static std::string KeyOf(const std::string& bytes) {
        const std::size_t at = bytes.find('\n') + 1;
        std::uint32_t n = 0;
        // The length is copied out because it follows a text line and need not be aligned.
        std::memcpy(&n, bytes.data() + at, 4);
        return bytes.substr(at + 4, n);
    }

    fs::path folder_;
    std::optional<std::string> saved_;
};

// 30 characters but 18 different ones, so repeats are met as well as letters outside ASCII.
const std::u32string kText = U"int main() { return 0; } // \u00e9\u00df";

TEST_F(GlyphStoreFont, KeptGlyphsAreTheOnesFreeTypeMakes) {
    // Holds copies, as the font that drew them is destroyed before the comparison.
    std::vector<Glyph> fresh;
    {
        auto font = Courier();
        ASSERT_TRUE(font);
        for (char32_t cp : kText)
            fresh.push_back(font->Glyphs().Get(cp));
        EXPECT_TRUE(Files().empty()) << "written before the font went";
    }
    ASSERT_EQ(Files().size(), 1u);
    const std::string first = Read(Files()[0]);
    std::optional<KeptFace> face;
    std::unordered_map<char32_t, Glyph> kept;
    ASSERT_TRUE(GlyphStore::Decode(first, KeyOf(first), face, kept));
    EXPECT_TRUE(face);
    // The literal lists each character of kText once, so 18 glyphs are expected: a repeated
    // character is kept once.
    EXPECT_EQ(kept.size(), std::u32string(U"int ma(){reu0;}/\u00e9\u00df").size());
    {
        auto font = Courier();
        ASSERT_TRUE(font);
        for (std::size_t i = 0; i < kText.size(); ++i)
            ExpectSame(font->Glyphs().Get(kText[i]), fresh[i], "character " + std::to_string(i));
    }
    // Nothing new was drawn: the file stays as it was.
    EXPECT_EQ(Read(Files()[0]), first);
}

// Puts a glyph and a width into the file that no face would give; seeing them in a new font proves
// that they came from the file.
TEST_F(GlyphStoreFont, AKeptGlyphIsDrawnWithoutFreeType) {
    { Courier()->Glyphs().Get(U'x'); }
    ASSERT_EQ(Files().size(), 1u);
    const std::string bytes = Read(Files()[0]);
    const std::string key = KeyOf(bytes);
    std::optional<KeptFace> face;
    std::unordered_map<char32_t, Glyph> kept;
    ASSERT_TRUE(GlyphStore::Decode(bytes, key, face, kept));
    ASSERT_TRUE(face);
    // No face draws this (the advance stays the font's cell), and no face has this cell.
    kept[U'x'] = Made(0, 5, 4, 5, kept[U'x'].advance, false);
    face->metrics.maxCharWidth = 77;
    // Written under the key it was read with, otherwise the new font would not take the file as
    // its own.
    Write(Files()[0], GlyphStore::Encode(key, face, kept));
    auto font = Courier();
    EXPECT_EQ(font->Metrics().maxCharWidth, 77);
    ExpectSame(font->Glyphs().Get(U'x'), kept[U'x'], "x");
}

TEST_F(GlyphStoreFont, AGlyphNotKeptIsDrawnFromTheFace) {
    Glyph y;
    {
        auto font = Courier();
        font->Glyphs().Get(U'x');
        y = font->Glyphs().Get(U'y');
    }
    ASSERT_EQ(Files().size(), 1u);
    const std::string bytes = Read(Files()[0]);
    std::optional<KeptFace> face;
    std::unordered_map<char32_t, Glyph> kept;
    ASSERT_TRUE(GlyphStore::Decode(bytes, KeyOf(bytes), face, kept));
    // Leaves a valid file that knows 'x' but not 'y', so the next font has to use both sources.
    kept.erase(U'y');
    Write(Files()[0], GlyphStore::Encode(KeyOf(bytes), face, kept));
    {
        auto font = Courier();
        font->Glyphs().Get(U'x');
        ExpectSame(font->Glyphs().Get(U'y'), y, "y");
    }
    ASSERT_TRUE(GlyphStore::Decode(Read(Files()[0]), KeyOf(bytes), face, kept));
    // 'y' was erased from this map above, so its return shows that the font added the glyph it
    // drew to the file.
    EXPECT_EQ(kept.count(U'y'), 1u);
}

TEST_F(GlyphStoreFont, ADamagedFileIsRenderedAfreshAndWrittenWhole) {
    std::vector<Glyph> fresh;
    {
        auto font = Courier();
        for (char32_t cp : kText)
            fresh.push_back(font->Glyphs().Get(cp));
    }
    ASSERT_EQ(Files().size(), 1u);
    const fs::path file = Files()[0];
    const std::string whole = Read(file);
    // Half a file, one of the right length with wrong bytes, and an empty one. Each round damages
    // the file that the round before has written whole again.
    for (const std::string& damaged :
         {whole.substr(0, whole.size() / 2), std::string(whole.size(), '\xFF'), std::string()}) {
        Write(file, damaged);
        {
            auto font = Courier();
            for (std::size_t i = 0; i < kText.size(); ++i)
                ExpectSame(font->Glyphs().Get(kText[i]), fresh[i],
                           "character " + std::to_string(i));
        }
        std::optional<KeptFace> face;
        std::unordered_map<char32_t, Glyph> kept;
        // The key comes from the undamaged bytes: the rewritten file must be made for the same
        // font under the same name.
        EXPECT_TRUE(GlyphStore::Decode(Read(file), KeyOf(whole), face, kept));
        EXPECT_TRUE(face);
        EXPECT_EQ(kept.size(), std::u32string(U"int ma(){reu0;}/\u00e9\u00df").size());
    }
}

TEST_F(GlyphStoreFont, AFileOthersMayWriteIsNotUsed) {
    { Courier()->Glyphs().Get(U'x'); }
    ASSERT_EQ(Files().size(), 1u);
    const std::string bytes = Read(Files()[0]);
    std::optional<KeptFace> face;
    std::unordered_map<char32_t, Glyph> kept;
    ASSERT_TRUE(GlyphStore::Decode(bytes, KeyOf(bytes), face, kept));
    // A copy taken before the map entry is replaced by the planted glyph.
    const Glyph real = kept[U'x'];
    kept[U'x'] = Made(0, 5, 4, 5, 99, false);
    Write(Files()[0], GlyphStore::Encode(KeyOf(bytes), face, kept));
    // The add option keeps the owner's own bits; by default the call would replace them, and the
    // file could be unreadable for that reason instead.
    fs::permissions(Files()[0], fs::perms::others_write, fs::perm_options::add);
    auto font = Courier();
    ExpectSame(font->Glyphs().Get(U'x'), real, "x");
}

}  // namespace
}  // namespace platform
