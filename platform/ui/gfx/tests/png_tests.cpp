/*
 * Writes bitmaps as PNG files and reads them back, expecting the same size and exact colours.
 * Failed writes must return false and leave no file, and failed reads must return nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/ui/gfx/png.h"
#include "platform/ui/gfx/surface.h"

namespace platform {
namespace {

// Both tests get the same folder within one process, so each removes it at its end.
std::filesystem::path TempDir() {
    auto dir =
        std::filesystem::temp_directory_path() / ("tessel-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(Png, SnapshotDecodesToTheSameSizeAndPixels) {
    Bitmap b;
    ASSERT_TRUE(b.Resize(48, 64, Rgb(255, 255, 255)));
    Surface s(b);
    s.FillRect({0, 0, 10, 10}, Rgb(255, 0, 0));
    // Right and bottom edges are excluded, so this reaches the last pixel, (47, 63). The unequal
    // sides would expose swapped axes.
    s.FillRect({40, 60, 48, 64}, Rgb(0, 0, 128));
    s.SetPixel({20, 30}, Rgb(1, 2, 3));
    const auto dir = TempDir();
    const std::string path = (dir / "snap.png").string();
    ASSERT_TRUE(WritePng(b, path));
    auto back = ReadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Dimensions(), (Size{48, 64}));
    EXPECT_EQ(back->ColourAt(5, 5), Rgb(255, 0, 0));
    EXPECT_EQ(back->ColourAt(47, 63), Rgb(0, 0, 128));
    EXPECT_EQ(back->ColourAt(20, 30), Rgb(1, 2, 3));
    EXPECT_EQ(back->ColourAt(30, 10), Rgb(255, 255, 255));
    std::filesystem::remove_all(dir);
}

TEST(Png, FailuresLeaveNothingBehind) {
    Bitmap b;
    ASSERT_TRUE(b.Resize(4, 4));
    const auto dir = TempDir();
    EXPECT_FALSE(WritePng(b, (dir / "missing" / "x.png").string()));
    EXPECT_FALSE(WritePng(Bitmap(), (dir / "empty.png").string()));
    // Has to come before bad.png is written, which puts a file into the folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir));

    EXPECT_FALSE(ReadPng((dir / "none.png").string()));
    std::ofstream((dir / "bad.png").string()) << "not a picture";
    EXPECT_FALSE(ReadPng((dir / "bad.png").string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
