// The bare frame that shows a file until the application exists.

#include <fstream>

#include "platform/system/devicepath.h"
#include "view/tests/view_fixture.h"

namespace {

// Binary mode keeps "\r\n" and "\n" exactly as the test wrote them. The stream is a temporary,
// closed at the end of its statement, so the file is complete before its device path is returned.
std::u16string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string host = ::testing::TempDir() + name;
    std::ofstream(host, std::ios::binary) << bytes;
    return platform::HostToDevice(host);
}

TEST(SourceLanguageForPath, ExtensionsChooseTheParser) {
    struct Case {
        std::u16string_view path;
        int language;
    };
    // The mixed-case endings check that case does not matter, and the last path that forward
    // slashes separate components too. A name that matches nothing falls back to CFamily.
    const Case cases[] = {
        {u"\\My Documents\\README.TXT", PlainText},
        {u"\\src\\form.Bas", Basic},
        {u"\\web\\page.html", Markup},
        {u"\\web\\app.config", Markup},
        {u"\\src\\main.cpp", CFamily},
        {u"\\Storage\\src.old\\makefile", Makefile},
        {u"\\Storage\\v1.0\\notes", CFamily},  // only the last component's extension counts
        {u"\\noextension", CFamily},
        {u"\\src\\CMakeLists.txt", CMake},  // the name wins over ".txt"
        {u"\\src\\app.JS", JavaScript},
        {u"/home/me/Dockerfile.dev", Dockerfile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceLanguageForPath(c.path), c.language);
}

TEST(BareFrame, ShowsTheFileColouredWithItsName) {
    platform::headless::Session session;
    RegisterResources();
    const std::u16string path =
        WriteFile("bare_frame_sample.cpp", "// sample\r\nint main() {\r\n    return 0;\r\n}\r\n");
    std::u16string error;
    std::unique_ptr<CBareFrame> frame = ShowFileInBareFrame(path, error);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(error.empty());
    session.Settle();
    EXPECT_EQ(session.Caption(), u"bare_frame_sample.cpp");
    EXPECT_TRUE(session.TextShown(u"int main() {"));
    // A run has to be exactly "int" in blue, so the keyword must be drawn apart from the rest of
    // its line. One such run is enough.
    bool blueInt = false;
    for (const platform::TextRun& run : session.App().Screen().Text().Runs())
        blueInt |= run.text == u"int" && run.textColour == platform::Rgb(0, 0, 255);
    EXPECT_TRUE(blueInt);

    // Keys reach the view, and the scripted caret reads it.
    ASSERT_TRUE(session.Key("Down"));
    ASSERT_TRUE(session.Key("End"));
    int character = -1, line = -1;
    ASSERT_TRUE(session.App().GetAutomation().caretPosition);
    ASSERT_TRUE(session.App().GetAutomation().caretPosition(character, line));
    EXPECT_EQ(character, 12);
    EXPECT_EQ(line, 1);
    // Destroys the frame while the session still exists. The caret callback points at this frame's
    // view and must not be called after this.
    frame.reset();
}

// The file is never written, so the attribute lookup fails before any load is tried. The frame
// must still come back, with the reason in `error` and one line of length 0.
TEST(BareFrame, MissingFileShowsAnEmptyTextAndSaysWhy) {
    platform::headless::Session session;
    RegisterResources();
    std::u16string error;
    std::unique_ptr<CBareFrame> frame =
        ShowFileInBareFrame(platform::HostToDevice(::testing::TempDir() + "no_such_file.c"), error);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(frame->View().LineCount(), 1);
    EXPECT_EQ(frame->View().LineLength(0), 0);
}

}  // namespace

namespace {

// An empty path skips the file system altogether, so no error may be reported although nothing was
// loaded. Resources need no separate registration, since ShowFileInBareFrame does that itself.
TEST(BareFrame, WithoutAPathShowsAnEmptyUntitledText) {
    platform::headless::Session session;
    std::u16string error;
    std::unique_ptr<CBareFrame> frame = ShowFileInBareFrame(u"", error);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(error.empty());
    session.Settle();
    EXPECT_EQ(session.Caption(), u"Untitled.cpp");
    EXPECT_EQ(frame->View().LineCount(), 1);
}

TEST(BareFrame, SnapshotShowsTheColouredText) {
    platform::headless::Session session;
    const std::u16string path = WriteFile("bare_frame_snapshot.c", "int x;\n");
    std::u16string error;
    std::unique_ptr<CBareFrame> frame = ShowFileInBareFrame(path, error);
    ASSERT_NE(frame, nullptr);
    const std::string png = ::testing::TempDir() + "bare_frame_snapshot.png";
    ASSERT_TRUE(session.Snapshot(png));
    std::ifstream in(png, std::ios::binary);
    // A PNG file starts with one non-text byte followed by the letters "PNG", hence the comparison
    // from index 1. The zeroed array makes a short read fail the comparison.
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    // Some pixel of the row's first three cells is the keyword's blue.
    const int cw = frame->View().CharWidth();
    const int lh = frame->View().LineHeight();
    // Text starts to the right of the margin, and Pixel is asked in screen coordinates, so the
    // client point is converted first.
    const platform::Point origin = frame->View().ClientToScreen({frame->View().MarginWidth(), 0});
    bool blue = false;
    // Searches the whole three-cell box, because which pixels a glyph covers depends on the font.
    for (int y = origin.y; y < origin.y + lh; ++y)
        for (int x = origin.x; x < origin.x + 3 * cw; ++x)
            blue |= session.Pixel(x, y) == platform::Rgb(0, 0, 255);
    EXPECT_TRUE(blue);
}

}  // namespace
