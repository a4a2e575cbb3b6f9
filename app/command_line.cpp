/*
 * Turns the argument words into a CommandLine in one pass from left to right. Options are read
 * until "--" or the first word that does not begin with two dashes, and what remains is joined
 * into one path. The first error ends the parse with false and a message, and by then the output
 * may be partly filled, so it counts only after true.
 */
#include "app/command_line.h"

#include <charconv>

namespace tessel {
namespace {

// Accepts a whole decimal number from 1 to maximum and leaves value alone otherwise. from_chars
// skips no blanks and takes no plus sign; comparing ptr with the end refuses trailing text such as
// "12x", and ec covers empty and overflowing input.
bool ParsePositive(const std::string& text, int& value, int maximum) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v < 1 || v > maximum) {
        return false;
    }
    value = v;
    return true;
}

}  // namespace

std::string UsageText() {
    return "usage: tessel [OPTIONS] [--] [PATH...]\n"
           "Opens PATH (the words after the options, joined by blanks) in the editor.\n"
           "\n"
           "  --snapshot OUT.png  run without a window: start, open PATH, paint,\n"
           "                      save the screen as a PNG picture and exit\n"
           "  --script FILE       run without a window, driven by the input steps in FILE;\n"
           "                      exit status 0 when every step passed, 1 when one failed,\n"
           "                      2 when FILE cannot be read; FILE - reads the steps\n"
           "                      from standard input as they are written\n"
           "  --size WxH          screen size in device pixels (default 480x640; a window\n"
           "                      takes the size last given it, or two thirds of the screen)\n"
           "  --zoom N            draw at N times the resolution, with the same layout\n"
           "  --profile DIR       keep settings in DIR (sets TESSEL_PROFILE)\n"
           "  --new-window        open a window of its own, even while another copy runs\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "  --                  end of options\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse survives in a reused object.
    out = CommandLine();
    size_t i = 0;
    auto value = [&](const std::string& option, std::string& into) {
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return false;
        }
        // Moves i onto the value, so the loop's own ++i then passes it. The word is taken whatever
        // it looks like, which lets "--script -" name standard input.
        into = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        // A single dash does not make an option: "-" or "-x" already begins the path. Later words
        // are not examined, so "--help" after a path word is part of the path.
        if (a.size() < 2 || a[0] != '-' || a[1] != '-') {
            break;  // the path starts here
        }
        std::string v;
        if (a == "--help") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--snapshot") {
            if (!value(a, out.snapshotPath)) {
                return false;
            }
        } else if (a == "--script") {
            if (!value(a, out.scriptPath)) {
                return false;
            }
        } else if (a == "--new-window") {
            out.newWindow = true;
        } else if (a == "--profile") {
            if (!value(a, out.profile)) {
                return false;
            }
        } else if (a == "--size") {
            if (!value(a, v)) {
                return false;
            }
            size_t x = v.find('x');
            // "480x640" splits at the first x into 480 and 640. A second x stays in the height
            // part, so "480x640x2" fails there. The npos test must come first, because substr uses
            // x.
            if (x == std::string::npos || !ParsePositive(v.substr(0, x), out.width, 8192) ||
                !ParsePositive(v.substr(x + 1), out.height, 8192)) {
                error = "--size needs WIDTHxHEIGHT in pixels up to 8192, for example 480x640";
                return false;
            }
            out.sizeGiven = true;
        } else if (a == "--zoom") {
            // Zero is refused, which keeps 0 free to mean that no zoom was given.
            if (!value(a, v) || !ParsePositive(v, out.zoom, 16)) {
                error = "--zoom needs a whole number from 1 to 16";
                return false;
            }
        } else {
            error = "unknown option " + a + " (see --help)";
            return false;
        }
    }
    if (!out.snapshotPath.empty() && !out.scriptPath.empty()) {
        error = "--snapshot and --script cannot be used together";
        return false;
    }
    // The words "my" and "file.txt" become "my file.txt", so a path with single blanks needs no
    // quotes; wider gaps survive only when quoted.
    for (; i < args.size(); ++i) {
        if (!out.path.empty()) {
            out.path += ' ';
        }
        out.path += args[i];
    }
    return true;
}

}  // namespace tessel
