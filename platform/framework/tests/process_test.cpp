/*
 * Checks that StartProgram hands its argument over unsplit and answers false for a program that is
 * missing or unnamed. The work of touch is looked for in the file system, polled until a deadline.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/framework/process.h"

namespace {

// The look comes before each 20 ms sleep: 100 ms gives five looks, at about 0, 20, 40, 60 and 80.
bool AppearsWithin(const std::string& path, int ms) {
    struct stat st {};
    for (int waited = 0; waited < ms; waited += 20) {
        if (stat(path.c_str(), &st) == 0) {
            return true;
        }
        usleep(20000);
    }
    return false;
}

}  // namespace

TEST(StartProgram, PassesOneArgumentWithoutAShell) {
    const std::string dir = testing::TempDir();
    // Blanks and a semicolon stay inside the one argument: no shell splits them.
    const std::string name = dir + "/made by; touch " + std::to_string(getpid());
    const std::string split = dir + "/touch";
    std::remove(name.c_str());
    std::remove(split.c_str());
    EXPECT_TRUE(platform::StartProgram("touch", name));
    EXPECT_TRUE(AppearsWithin(name, 2000));
    EXPECT_FALSE(AppearsWithin(split, 100));
    std::remove(name.c_str());
}

TEST(StartProgram, AMissingProgramIsAFalseResult) {
    EXPECT_FALSE(platform::StartProgram("/nonexistent/viewer", "file:Tessel.htp#Main_Contents"));
    EXPECT_FALSE(platform::StartProgram("", "x"));
}
