/*
 * Checks ParseCommandLine from argument list to filled CommandLine: options come first, the
 * remaining words join into one path, and bad input returns false with an error text.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace tessel {
namespace {

TEST(CommandLine, OptionsThenOnePathOfJoinedWords) {
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--size", "320x240", "--zoom", "2", "--profile", "/p",
                                  "My", "File.cpp"},
                                 cl, error))
        << error;
    EXPECT_EQ(cl.width, 320);
    EXPECT_EQ(cl.height, 240);
    EXPECT_EQ(cl.zoom, 2);
    EXPECT_EQ(cl.profile, "/p");
    EXPECT_EQ(cl.path, "My File.cpp");
    EXPECT_FALSE(cl.Headless());

    // A bare "--" ends the options, so a path may itself start with dashes.
    ASSERT_TRUE(ParseCommandLine({"--script", "s.txt", "--", "--not-an-option", "x"}, cl, error));
    EXPECT_EQ(cl.scriptPath, "s.txt");
    EXPECT_EQ(cl.path, "--not-an-option x");
    EXPECT_TRUE(cl.Headless());

    ASSERT_TRUE(ParseCommandLine({"a.txt", "--help"}, cl, error));
    EXPECT_EQ(cl.path, "a.txt --help");  // options come first only
    EXPECT_FALSE(cl.help);

    // The same cl held 320x240 and a path earlier, so getting the defaults back shows that parsing
    // resets old values.
    ASSERT_TRUE(ParseCommandLine({}, cl, error));
    EXPECT_EQ(cl.width, 480);
    EXPECT_EQ(cl.height, 640);
    EXPECT_EQ(cl.path, "");
}

TEST(CommandLine, RejectsBadOptions) {
    // "0x10" means width 0 and height 10; the last row pairs two options that exclude each other.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "480"},     {"--size", "0x10"},  {"--size", "9000x10"},  {"--size", "axb"}, {"--zoom", "0"},
        {"--zoom", "17"},      {"--zoom"},          {"--snapshot"},    {"--frobnicate"},
        {"--snapshot", "a.png", "--script", "s"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so an earlier row's error text cannot satisfy the check below.
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, cl, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace tessel
