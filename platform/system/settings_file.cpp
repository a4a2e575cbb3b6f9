#include "platform/system/settings_file.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/system/charclass.h"
#include "platform/system/codepage.h"

namespace platform::settings_keys {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRootNames[2] = {"HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT"};

// ---- Reading the export form ----

class Parser {
  public:
    Parser(std::u16string text, KeyMap (&roots)[2]) : text_(std::move(text)), roots_(roots) {}

    bool Run() {
        SplitLines();
        std::size_t i = 0;
        while (i < lines_.size() && Trim(lines_[i]).empty())
            ++i;
        if (i == lines_.size() || Trim(lines_[i]) != FromUtf8(kHeader))
            return false;
        for (++i; i < lines_.size(); ++i) {
            std::u16string line(Trim(lines_[i]));
            if (line.empty() || line[0] == u';')
                continue;
            if (line[0] == u'[') {
                if (!Section(line))
                    return false;
                continue;
            }
            // Long hex data is wrapped with a trailing backslash.
            while (IsHexValue(line) && !line.empty() && line.back() == u'\\' &&
                   i + 1 < lines_.size()) {
                line.pop_back();
                line += Trim(lines_[++i]);
            }
            if (!ValueLine(line))
                return false;
        }
        return true;
    }

  private:
    static std::u16string_view Trim(std::u16string_view s) {
        std::size_t b = 0, e = s.size();
        while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r'))
            ++b;
        while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r'))
            --e;
        return s.substr(b, e - b);
    }

    void SplitLines() {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text_.size(); ++i) {
            if (i == text_.size() || text_[i] == u'\n') {
                lines_.push_back(std::u16string_view(text_).substr(start, i - start));
                start = i + 1;
            }
        }
    }

    static bool IsHexValue(std::u16string_view line) {
        std::size_t eq = line.find(u"=hex");
        return eq != std::u16string_view::npos;
    }

    bool Section(std::u16string_view line) {
        if (line.size() < 2 || line.back() != u']')
            return false;
        std::u16string_view inner = line.substr(1, line.size() - 2);
        bool remove = !inner.empty() && inner[0] == u'-';
        if (remove)
            inner.remove_prefix(1);
        std::size_t sep = inner.find(u'\\');
        std::u16string_view rootName = inner.substr(0, sep);
        std::u16string_view path =
            sep == std::u16string_view::npos ? std::u16string_view() : inner.substr(sep + 1);
        int root = -1;
        for (int r = 0; r < 2; ++r) {
            if (EqualNoCase(rootName, FromUtf8(kRootNames[r])))
                root = r;
        }
        if (root < 0 && EqualNoCase(rootName, u"HKCU"))
            root = 0;
        if (root < 0 && EqualNoCase(rootName, u"HKCR"))
            root = 1;
        if (root < 0)
            return false;
        std::u16string clean = CleanKey(path);
        if (remove) {
            RemoveKeyTree(roots_[root], clean);
            current_ = nullptr;
        } else {
            current_ = &MakeKey(roots_[root], clean);
        }
        return true;
    }

    // A quoted text with \\ and \" escapes starting at s[pos]; pos ends after it.
    static bool Quoted(std::u16string_view s, std::size_t& pos, std::u16string& out) {
        if (pos >= s.size() || s[pos] != u'"')
            return false;
        out.clear();
        for (++pos; pos < s.size(); ++pos) {
            char16_t c = s[pos];
            if (c == u'"') {
                ++pos;
                return true;
            }
            if (c == u'\\' && pos + 1 < s.size() && (s[pos + 1] == u'\\' || s[pos + 1] == u'"')) {
                c = s[++pos];
            }
            out += c;
        }
        return false;
    }

    static int HexDigit(char16_t c) {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    static bool HexBytes(std::u16string_view s, std::vector<unsigned char>& out) {
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
                ++i;
            if (i == s.size())
                break;
            if (i + 1 >= s.size() || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0)
                return false;
            out.push_back(static_cast<unsigned char>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])));
            i += 2;
            while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
                ++i;
            if (i < s.size() && s[i] != u',')
                return false;
            ++i;
        }
        return true;
    }

    bool ValueLine(std::u16string_view line) {
        if (!current_)
            return false;  // a value outside a key, or in a deleted key
        std::size_t pos = 0;
        std::u16string name;
        if (line[0] == u'@') {
            pos = 1;
        } else if (!Quoted(line, pos, name)) {
            return false;
        }
        std::u16string_view rest = Trim(line.substr(pos));
        if (rest.empty() || rest[0] != u'=')
            return false;
        std::u16string_view data = Trim(rest.substr(1));

        Value value;
        value.name = name;
        if (data == u"-") {
            current_->Erase(name);
            return true;
        }
        if (!data.empty() && data[0] == u'"') {
            std::size_t p = 0;
            if (!Quoted(data, p, value.text) || p != data.size())
                return false;
        } else if (data.size() > 6 && EqualNoCase(data.substr(0, 6), u"dword:")) {
            std::u16string_view digits = data.substr(6);
            if (digits.empty() || digits.size() > 8)
                return false;
            std::uint32_t n = 0;
            for (char16_t c : digits) {
                int d = HexDigit(c);
                if (d < 0)
                    return false;
                n = n * 16 + static_cast<std::uint32_t>(d);
            }
            value.isNumber = true;
            value.number = n;
        } else if (data.size() >= 7 && EqualNoCase(data.substr(0, 7), u"hex(1):")) {
            std::vector<unsigned char> bytes;
            if (!HexBytes(data.substr(7), bytes) || bytes.size() % 2 != 0)
                return false;
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                value.text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
            }
            if (!value.text.empty() && value.text.back() == u'\0')
                value.text.pop_back();
        } else {
            // Other value types have no place in this store; better set the file
            // aside than drop them silently on the next write.
            return false;
        }
        if (Value* old = current_->Find(name)) {
            *old = std::move(value);
        } else {
            current_->Add(std::move(value));
        }
        return true;
    }

    std::u16string text_;
    KeyMap (&roots_)[2];
    std::vector<std::u16string_view> lines_;
    Key* current_ = nullptr;
};

// ---- Writing it ----

std::string Escaped(std::u16string_view s) {
    std::string out = "\"";
    for (char c : ToUtf8(s)) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Texts that would not survive a line-based, UTF-8 file go out as hex(1).
bool NeedsHex(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c < 0x20 && c != u'\t')
            return true;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            return true;
    }
    return false;
}

std::string HexText(std::u16string_view s) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "hex(1):";
    std::size_t column = out.size();
    auto byte = [&](unsigned b, bool last) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
        if (!last) {
            out += ',';
            column += 3;
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
    };
    for (char16_t c : s) {
        byte(c & 0xFF, false);
        byte(c >> 8, false);
    }
    byte(0, false);
    byte(0, true);
    return out;
}

std::string Serialize(const KeyMap (&roots)[2]) {
    std::string out(kHeader);
    out += "\n\n";
    for (int r = 0; r < 2; ++r) {
        for (const auto& [lower, key] : roots[r]) {
            out += '[';
            out += kRootNames[r];
            if (!key.path.empty()) {
                out += '\\';
                out += ToUtf8(key.path);
            }
            out += "]\n";
            for (const Value& v : key.values) {
                if (v.gone)
                    continue;
                out += v.name.empty() ? std::string("@") : Escaped(v.name);
                out += '=';
                if (v.isNumber) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "dword:%08x", v.number);
                    out += buf;
                } else if (NeedsHex(v.text)) {
                    out += HexText(v.text);
                } else {
                    out += Escaped(v.text);
                }
                out += '\n';
            }
            out += '\n';
        }
    }
    return out;
}
}  // namespace

bool ParseSettingsText(std::u16string text, KeyMap (&roots)[2]) {
    return Parser(std::move(text), roots).Run();
}

std::string SettingsText(const KeyMap (&roots)[2]) {
    return Serialize(roots);
}

std::u16string DecodeSettingsFile(const std::string& bytes) {
    // Accept a UTF-16 export as a person might drop one in; ours are UTF-8.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        return text;
    }
    std::string_view view(bytes);
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    return FromUtf8(view);
}

}  // namespace platform::settings_keys
