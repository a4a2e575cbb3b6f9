/*
 * Checks the compiled-in bitmaps from two sides: the registered margin icon strip as the platform
 * layer loads and draws it, and the build-time compiler that turns text pixel art into C++ source.
 * The first test registers the resources, cuts the strip into icons and compares their drawn
 * pixels. The second runs the compiler as a child process on small inputs in a temporary folder,
 * and reads back its exit status, error text and generated code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/ui/gfx/image_list.h"
#include "platform/ui/gfx/surface.h"
#include "resources/resources.h"

namespace {

using platform::Bitmap;
using platform::Colour;
using platform::Rgb;

// The strip's transparent colour: the image list is keyed on it, so no drawn pixel may come out
// white.
constexpr Colour kWhite = Rgb(255, 255, 255);

TEST(BitmapResources, MarginIconsAreThirteenDistinctImages) {
    RegisterResources();
    RegisterResources();  // twice is harmless
    auto strip = platform::LoadBitmapResource(22902);
    ASSERT_TRUE(strip);
    // 13 icons of 16 pixels side by side make the width of 208.
    EXPECT_EQ(strip->Dimensions(), (platform::Size{208, 16}));

    auto icons = platform::ImageList::FromResource(22902, 16, kWhite);
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->Count(), 13);

    // Drawn transparently onto the margin colour: every icon shows something,
    // keeps the margin where it is white, and no two look alike.
    std::set<std::vector<Colour>> seen;
    for (int i = 0; i < 13; ++i) {
        Bitmap cell;
        EXPECT_TRUE(cell.Resize(20, 16, Rgb(192, 192, 192)));
        platform::Surface s(cell);
        // Drawn at x = 2 in a cell 20 wide, a 16-pixel icon leaves columns 0, 1, 18 and 19
        // untouched.
        ASSERT_TRUE(icons->Draw(s, i, {2, 0}));
        std::vector<Colour> pixels;
        int margin = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 20; ++x) {
                pixels.push_back(cell.ColourAt(x, y));
                margin += cell.ColourAt(x, y) == Rgb(192, 192, 192);
                EXPECT_NE(cell.ColourAt(x, y), kWhite) << "icon " << i;
            }
        }
        // The four untouched columns alone give 64 margin pixels, so more than 64 means the icon
        // itself has a transparent pixel; fewer than 320, the whole cell, means it draws
        // something.
        EXPECT_GT(margin, 4 * 16) << "icon " << i;
        EXPECT_LT(margin, 20 * 16) << "icon " << i;
        EXPECT_TRUE(seen.insert(pixels).second) << "icon " << i << " repeats another";
    }
}

// The build-time compiler refuses faulty pixel art with the file and line.
TEST(BitmapCompiler, ReportsFaultsWithTheirLine) {
    // The line is where the fault must be reported: a wrong row or a missing end counts against
    // its bitmap line, a bad colour against its own.
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"bitmap 5 2 1\ncolour . FFFFFF\n..\n", 1},        // no end
        {"bitmap 5 2 1\ncolour . FFFFFF\n...\nend\n", 1},  // row too long
        {"bitmap 5 2 2\ncolour . FFFFFF\n..\nend\n", 1},   // row missing
        {"bitmap 5 2 1\ncolour . FFFFFF\n.x\nend\n", 1},   // unknown key
        {"bitmap 5 2 1\ncolour . FFFFFG\n..\nend\n", 2},   // bad colour
        {"bitmap 5 0 1\n", 1},                             // bad size
        {"# ok\n\nnonsense\n", 3},                         // not a bitmap
        {"bitmap 5 4 1\ntile 3\n", 2},                     // tile must divide
        {"bitmap 5 1 1\ncolour . 000000\n.\nend\nbitmap 5 1 1\ncolour . 000000\n.\nend\n", 5},
    };
    const auto dir =
        std::filesystem::temp_directory_path() / ("tessel-bitmaps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        const std::string input = (dir / "art.txt").string();
        const std::string output = (dir / "out.cpp").string();
        const std::string errors = (dir / "errors.txt").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the compiler runs.
        std::ofstream(input) << c.text;
        const std::string command =
            std::string(TESSEL_BITMAP_COMPILER) + " " + output + " " + input + " 2> " + errors;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.text;
        std::ifstream in(errors);
        std::string message((std::istreambuf_iterator<char>(in)), {});
        // Searching backwards from position 0 can match only there, so the message must begin with
        // the file and line.
        EXPECT_EQ(message.rfind(input + ":" + std::to_string(c.line) + ": ", 0), 0u)
            << c.text << " -> " << message;
        EXPECT_FALSE(std::filesystem::exists(output));
    }

    // A good file with tiles: images laid side by side.
    std::ofstream((dir / "good.txt").string())
        << "bitmap IDB_TEST 4 2\ncolour a FF0000\ncolour b 0000FF\ntile 2\naa\naa\nbb\nbb\nend\n";
    const std::string command = std::string(TESSEL_BITMAP_COMPILER) + " " +
                                (dir / "good.cpp").string() + " " + (dir / "good.txt").string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in((dir / "good.cpp").string());
    std::string code((std::istreambuf_iterator<char>(in)), {});
    // Rows are 0x00BBGGRR words, image 0 then image 1 in each row.
    EXPECT_NE(
        code.find("0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000"),
        std::string::npos)
        << code;
    // A bitmap named by a word rather than a number gets id 0 and keeps its name.
    EXPECT_NE(code.find("{0, \"IDB_TEST\", 4, 2, kPixels0}"), std::string::npos) << code;
    std::filesystem::remove_all(dir);
}

}  // namespace
