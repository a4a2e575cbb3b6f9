#pragma once
// A C source file of about `bytes` bytes (CR LF lines, a few kinds in turn),
// for the benchmarks that run the program on a big file.

#include <cstddef>
#include <fstream>
#include <string>

inline void WriteBigSourceFile(const std::string& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    static const char* const lines[] = {"static int count_lines(const char* text, int width)\r\n",
                                        "{\r\n",
                                        "\tint total = width + 12;  // the rows of the text\r\n",
                                        "    printf(\"%d\\n\", total);\r\n",
                                        "}\r\n",
                                        "\r\n"};
    std::size_t written = 0;
    for (std::size_t i = 0; written < bytes; ++i) {
        out << lines[i % 6];
        written += std::char_traits<char>::length(lines[i % 6]);
    }
}
