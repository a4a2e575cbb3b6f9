// Prints the colour class of every character of files, as the editor's
// painting pass colours them, for bench/syntax/compare.
//
//   tessel_syntax_classes --languages < PATHS   one line per path: LANGUAGE PATH
//   tessel_syntax_classes < PATHS               per path: "F LANGUAGE LINES PATH", then
//                                               one line of classes per line of text
//
// Paths are host paths, one a line. A class is one letter per UTF-16 unit of
// the line: c comment, s string, k keyword, n number, o anything else
// (text, preprocessor lines, mark-up punctuation). Lines end at LF; a CR
// before it is not part of the line. An unreadable file gives "F - 0 PATH".

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/system/codepage.h"
#include "syntax/c_family_parser.h"
#include "syntax/colour_model.h"
#include "syntax/language_table.h"
#include "syntax/line_source.h"

namespace {

// Names of the values of SourceLanguage, in order.
const char* const kLanguageNames[] = {
    "c-family", "basic",  "markup",    "plain-text",  "javascript", "typescript", "go",
    "rust",     "kotlin", "swift",     "objective-c", "css",        "python",     "shell",
    "perl",     "ruby",   "cmake",     "makefile",    "yaml",       "toml",       "dockerfile",
    "json",     "sql",    "markdown",  "lua",         "tex",        "r",          "scala",
    "php",      "meson",  "go-module", "ini",         "diff",
};
static_assert(std::size(kLanguageNames) == kLanguageCount);

bool ReadLines(const std::string& path, std::vector<std::u16string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::u16string text = platform::FromUtf8(bytes);
    lines.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(u'\n', start);
        std::u16string line = text.substr(start, end == std::u16string::npos ? end : end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return true;
}

int LanguageOf(const std::string& path, const std::vector<std::u16string>& lines) {
    const int count = static_cast<int>(lines.size());
    const int head = std::min(count, kModeLineReach);
    const int tail = std::min(count - head, kModeLineReach);
    std::vector<std::u16string_view> views;
    for (int k = 0; k < head; ++k)
        views.push_back(lines[k]);
    for (int k = count - tail; k < count; ++k)
        views.push_back(lines[k]);
    const std::span<const std::u16string_view> all(views);
    return SourceLanguageFor(platform::FromUtf8(path), all.first(head), all.subspan(head));
}

char ClassOf(int colour) {
    switch (colour) {
        case CLR_COMMENT:
            return 'c';
        case CLR_STRING:
            return 's';
        case CLR_KEYWORD:
            return 'k';
        case CLR_NUMBER:
            return 'n';
        default:
            return 'o';
    }
}

void PrintClasses(const std::string& path, std::vector<std::u16string> lines) {
    SourceLanguage = LanguageOf(path, lines);
    std::printf("F %s %zu %s\n", kLanguageNames[SourceLanguage], lines.size(), path.c_str());
    VectorLineSource source(std::move(lines));
    std::vector<ColourBlock> blocks;
    std::string classes;
    uint32_t state = 0;
    for (int line = 0; line < source.LineCount(); ++line) {
        const int n = source.LineLength(line);
        const int room = BlockRoomFor(n);
        blocks.resize(static_cast<std::size_t>(room) + 1);
        int count = 0;
        state = ColourCFamilyLine(source, state, line, blocks.data(), count, room);
        classes.assign(static_cast<std::size_t>(n), 'o');
        for (int k = 0; k < count; ++k) {
            const int from = blocks[k].CharPos;
            const int to = k + 1 < count ? blocks[k + 1].CharPos : n;
            std::fill(classes.begin() + std::clamp(from, 0, n),
                      classes.begin() + std::clamp(to, 0, n), ClassOf(blocks[k].ColourIndex));
        }
        std::fwrite(classes.data(), 1, classes.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool languagesOnly = argc > 1 && std::string(argv[1]) == "--languages";
    std::string path;
    std::vector<std::u16string> lines;
    while (std::getline(std::cin, path)) {
        if (path.empty())
            continue;
        if (!ReadLines(path, lines)) {
            std::printf(languagesOnly ? "- %s\n" : "F - 0 %s\n", path.c_str());
            continue;
        }
        if (languagesOnly)
            std::printf("%s %s\n", kLanguageNames[LanguageOf(path, lines)], path.c_str());
        else
            PrintClasses(path, std::move(lines));
    }
    return 0;
}
