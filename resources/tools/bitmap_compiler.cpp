// Build-time tool: turns the text pixel art of resources/bitmaps/*.txt into a
// C++ table compiled into the program, so no image file is read at run time.
//
// Format, one statement a line, '#' starts a comment line:
//   bitmap ID WIDTH HEIGHT      ID: a number, or a name such as IDB_DIR_UPU
//   colour KEY RRGGBB           KEY: one printable character
//   tile W                      optional: rows come as W-wide images, left to right
//   <rows of KEY characters>    HEIGHT rows (WIDTH / W blocks of HEIGHT rows with tile)
//   end
//
// Usage: tessel_bitmap_compiler OUTPUT.cpp INPUT.txt...
// Any fault stops the build with "file:line: what".

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Art {
    std::string file;
    int line = 0;
    int id = 0;
    std::string name;
    int width = 0;
    int height = 0;
    int tile = 0;
    std::map<char, std::uint32_t> palette;  // 0x00BBGGRR
    std::vector<std::string> rows;
};

bool Fail(const std::string& file, int line, const std::string& what) {
    std::cerr << file << ":" << line << ": " << what << "\n";
    return false;
}

bool ParseHex(const std::string& s, std::uint32_t& rgb) {
    if (s.size() != 6)
        return false;
    std::uint32_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    const std::uint32_t r = v >> 16, g = (v >> 8) & 0xFF, b = v & 0xFF;
    rgb = r | (g << 8) | (b << 16);
    return true;
}

bool ParseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Checks the finished block and lays tiled rows out as full-width rows.
bool Finish(Art& art, std::vector<Art>& out) {
    const int blocks = art.tile ? art.width / art.tile : 1;
    const int cols = art.tile ? art.tile : art.width;
    const std::size_t expected = static_cast<std::size_t>(blocks) * art.height;
    if (art.rows.size() != expected) {
        return Fail(art.file, art.line,
                    "bitmap has " + std::to_string(art.rows.size()) + " rows, expected " +
                        std::to_string(expected));
    }
    std::vector<std::string> full(static_cast<std::size_t>(art.height));
    for (std::size_t i = 0; i < art.rows.size(); ++i) {
        if (static_cast<int>(art.rows[i].size()) != cols) {
            return Fail(art.file, art.line,
                        "row " + std::to_string(i + 1) + " has " +
                            std::to_string(art.rows[i].size()) + " columns, expected " +
                            std::to_string(cols));
        }
        for (char c : art.rows[i]) {
            if (!art.palette.count(c)) {
                return Fail(
                    art.file, art.line,
                    std::string("row ") + std::to_string(i + 1) + ": no colour for '" + c + "'");
            }
        }
        full[i % art.height] += art.rows[i];
    }
    art.rows = std::move(full);
    out.push_back(std::move(art));
    return true;
}

bool ParseFile(const std::string& path, std::vector<Art>& out) {
    std::ifstream in(path);
    if (!in)
        return Fail(path, 0, "cannot be read");
    std::string text;
    int number = 0;
    bool open = false;
    Art art;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string word;
        words >> word;
        if (!open) {
            if (word != "bitmap")
                return Fail(path, number, "expected 'bitmap ID WIDTH HEIGHT'");
            std::string id, w, h;
            words >> id >> w >> h;
            art = Art{};
            art.file = path;
            art.line = number;
            if (!ParseInt(w, art.width) || !ParseInt(h, art.height) || art.width <= 0 ||
                art.height <= 0 || art.width > 4096 || art.height > 4096) {
                return Fail(path, number, "bad bitmap size");
            }
            if (id.empty())
                return Fail(path, number, "bitmap without an id");
            if (id[0] >= '0' && id[0] <= '9') {
                if (!ParseInt(id, art.id) || art.id <= 0)
                    return Fail(path, number, "bad id");
            } else {
                art.name = id;
            }
            open = true;
        } else if (word == "colour" && text.size() > 7 && text[6] == ' ') {
            std::string key, hex;
            words >> key >> hex;
            std::uint32_t rgb = 0;
            if (key.size() != 1 || !ParseHex(hex, rgb)) {
                return Fail(path, number, "expected 'colour KEY RRGGBB'");
            }
            if (!art.rows.empty())
                return Fail(path, number, "colours come before the rows");
            art.palette[key[0]] = rgb;
        } else if (word == "tile" && art.rows.empty()) {
            std::string w;
            words >> w;
            if (!ParseInt(w, art.tile) || art.tile <= 0 || art.width % art.tile != 0) {
                return Fail(path, number, "tile width must divide the bitmap width");
            }
        } else if (word == "end" && text == "end") {
            if (!Finish(art, out))
                return false;
            open = false;
        } else {
            art.rows.push_back(text);
        }
    }
    if (open)
        return Fail(path, art.line, "bitmap without 'end'");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: tessel_bitmap_compiler OUTPUT.cpp INPUT.txt...\n";
        return 2;
    }
    std::vector<Art> arts;
    for (int i = 2; i < argc; ++i) {
        if (!ParseFile(argv[i], arts))
            return 1;
    }
    std::set<int> ids;
    std::set<std::string> names;
    for (const Art& a : arts) {
        if ((a.id && !ids.insert(a.id).second) ||
            (!a.name.empty() && !names.insert(a.name).second)) {
            Fail(a.file, a.line, "a bitmap with this id already exists");
            return 1;
        }
    }
    std::ostringstream o;
    o << "// Generated by tessel_bitmap_compiler from resources/bitmaps; do not edit.\n"
      << "#include \"resources/bitmap_table.h\"\n\nnamespace {\n";
    for (std::size_t k = 0; k < arts.size(); ++k) {
        const Art& a = arts[k];
        o << "const platform::Colour kPixels" << k << "[] = {";
        int n = 0;
        for (const std::string& row : a.rows) {
            for (char c : row) {
                if (n++ % 12 == 0)
                    o << "\n   ";
                char buf[16];
                std::snprintf(buf, sizeof buf, " 0x%06X,", static_cast<unsigned>(a.palette.at(c)));
                o << buf;
            }
        }
        o << "\n};\n";
    }
    o << "const platform::BitmapResource kTable[] = {\n";
    for (std::size_t k = 0; k < arts.size(); ++k) {
        const Art& a = arts[k];
        o << "    {" << a.id << ", \"" << a.name << "\", " << a.width << ", " << a.height
          << ", kPixels" << k << "},\n";
    }
    if (arts.empty())
        o << "    {0, \"\", 0, 0, nullptr},\n";
    o << "};\n}  // namespace\n\n"
      << "std::span<const platform::BitmapResource> BitmapTable() {\n"
      << "    return std::span<const platform::BitmapResource>(kTable, " << arts.size() << ");\n"
      << "}\n";
    const std::string tmp = std::string(argv[1]) + ".new";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << o.str();
        if (!f) {
            std::cerr << argv[1] << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) {
        std::cerr << argv[1] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
