#pragma once
// The program's command line: options first, then the words of one path.

#include <string>
#include <vector>

namespace tessel {

struct CommandLine {
    std::string snapshotPath;  // --snapshot OUT.png
    std::string scriptPath;    // --script FILE
    int width = 480;           // --size WxH
    int height = 640;
    bool sizeGiven = false;  // --size was given (else a window takes a size for its screen)
    int zoom = 0;            // --zoom N; 0 = choose from the display's density
    std::string profile;     // --profile DIR
    bool newWindow = false;  // --new-window: a window of its own, handed to no running copy
    bool help = false;
    bool version = false;
    std::string path;  // the words after the options joined by single blanks, host form

    bool Headless() const { return !snapshotPath.empty() || !scriptPath.empty(); }
};

// Parses argv[1..]. False with a message for the user in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// The text --help prints.
std::string UsageText();

}  // namespace tessel
