// wordcount: counts lines, words and characters of the files named on the
// command line, or of standard input when none is named.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Counts {
    long lines = 0;
    long words = 0;
    long chars = 0;

    Counts& operator+=(const Counts& other) {
        lines += other.lines;
        words += other.words;
        chars += other.chars;
        return *this;
    }
};

/* Counts one stream. A word is a run of characters that are not blank;
   a line is counted at each '\n', so a last line without one still adds
   its words and characters. */
Counts CountStream(std::istream& in) {
    Counts counts;
    bool inWord = false;
    char c = 0;
    while (in.get(c)) {
        ++counts.chars;
        if (c == '\n')
            ++counts.lines;
        if (std::isspace(static_cast<unsigned char>(c))) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++counts.words;
        }
    }
    return counts;
}

void Print(const Counts& counts, const std::string& name) {
    std::printf("%7ld %7ld %7ld %s\n", counts.lines, counts.words, counts.chars, name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names(argv + 1, argv + argc);
    if (names.empty()) {
        Print(CountStream(std::cin), "");
        return 0;
    }

    Counts total;
    int failures = 0;
    for (const std::string& name : names) {
        std::ifstream file(name, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "wordcount: cannot open %s\n", name.c_str());
            ++failures;
            continue;
        }
        const Counts counts = CountStream(file);
        Print(counts, name);
        total += counts;
    }
    if (names.size() > 1)
        Print(total, "total");
    return failures == 0 ? 0 : 1;
}
