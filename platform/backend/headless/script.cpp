/*
 * Turns script text into a list of steps, one per line, and stops at the first line it cannot
 * accept. ParseScript cuts the text at line feeds and hands each line to ParseStepLine, which
 * looks the first word up in the keyword table and reads the arguments that kind of step needs.
 * Text arguments then go through UnescapeText, which turns UTF-8 with backslash escapes into
 * UTF-16. Failures travel back as a false result with a reason, to which ParseScript adds the line
 * number. The helpers pass views into the caller's text, so that text must outlive the parse,
 * while the finished steps hold converted copies.
 */
#include "platform/backend/headless/script.h"

#include <cctype>
#include <charconv>

namespace platform::headless {
namespace {

// A line feed is not trimmed. The CR is, so a CR LF file parses like an LF one.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    size_t end = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, end);
    // The remainder keeps its leading blank, which the next call trims. After the last word it
    // becomes a view with a null data pointer, a case toLineEnd has to check for.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return word;
}

bool ParseInt(std::string_view word, int& value) {
    if (word.empty()) {
        return false;
    }
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be digits with an optional minus: "12px" stops short of the end and "+5"
    // does not start a number, so both fail, as does a value too large for int. Negative numbers
    // pass, and callers that cannot take them check for themselves.
    return ec == std::errc() && ptr == word.data() + word.size();
}

// Expects a valid code point, which UnescapeText has checked. Above U+FFFF it writes a surrogate
// pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200
// give DE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

struct Keyword {
    const char* word;
    StepKind kind;
};

// The one list of step words, read in both directions: ParseStepLine goes from word to kind,
// StepKeyword from kind to word. A new kind needs a row here and a case in ParseStepLine's switch.
constexpr Keyword kKeywords[] = {
    {"key", StepKind::Key},
    {"type", StepKind::Type},
    {"press", StepKind::Press},
    {"move", StepKind::Move},
    {"release", StepKind::Release},
    {"dblclick", StepKind::DoubleClick},
    {"wait", StepKind::Wait},
    {"menu", StepKind::Menu},
    {"answer", StepKind::Answer},
    {"set", StepKind::Set},
    {"snapshot", StepKind::Snapshot},
    {"expect-caption", StepKind::ExpectCaption},
    {"expect-title", StepKind::ExpectTitle},
    {"expect-message", StepKind::ExpectMessage},
    {"expect-text", StepKind::ExpectText},
    {"expect-caret", StepKind::ExpectCaret},
    {"expect-status", StepKind::ExpectStatus},
    {"resize", StepKind::Resize},
    {"compose", StepKind::Compose},
    {"activate", StepKind::Activate},
};

}  // namespace

const char* StepKeyword(StepKind kind) {
    for (const Keyword& k : kKeywords) {
        if (k.kind == kind) {
            return k.word;
        }
    }
    return "?";
}

// On failure `out` keeps whatever was converted before the bad byte, so use it only when the
// result is true.
bool UnescapeText(std::string_view in, std::u16string& out, std::string& error) {
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // pass the ASCII test below.
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '\\') {
            if (i + 1 >= in.size()) {
                error = "a lone '\\' at the end of the text (write \\\\ for a backslash)";
                return false;
            }
            char e = in[i + 1];
            if (e == 'n') {
                out.push_back(u'\n');
            } else if (e == 't') {
                out.push_back(u'\t');
            } else if (e == '\\') {
                out.push_back(u'\\');
            } else {
                error = std::string("unknown escape '\\") + e + "' (known: \\n, \\t, \\\\)";
                return false;
            }
            i += 2;
            continue;
        }
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The number of continuation bytes the lead byte announces. A stray continuation byte
        // (0x80 to 0xBF), C0 and C1, which could only start overlong forms, and anything above F4
        // give -1.
        int extra = c >= 0xF0 && c <= 0xF4  ? 3
                    : c >= 0xE0 && c < 0xF0 ? 2
                    : c >= 0xC2 && c < 0xE0 ? 1
                                            : -1;
        if (extra < 0) {
            error = "the text is not UTF-8";
            return false;
        }
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. For E2 82
        // AC the value goes 0x2, 0x82, 0x20AC.
        char32_t cp = c & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= in.size()) {
                error = "the text is not UTF-8";
                return false;
            }
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) {
                error = "the text is not UTF-8";
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte overlong forms were already refused by their lead byte, so only the longer ones
        // are tested. The upper limit still matters: F4 90 80 80 decodes to 0x110000.
        bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            error = "the text is not UTF-8";
            return false;
        }
        AppendUtf16(out, cp);
        i += extra + 1;
    }
    return true;
}

// Blank lines and lines starting with # succeed with `isStep` false. Once the keyword is known
// `isStep` is true even if the arguments then fail, so check the result first.
bool ParseStepLine(std::string_view raw, int lineNumber, Step& step, bool& isStep,
                   std::string& error) {
    isStep = false;
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') {
        return true;
    }
    std::string_view rest = line;
    std::string_view word = NextWord(rest);
    const Keyword* found = nullptr;
    for (const Keyword& k : kKeywords) {
        if (word == k.word) {
            found = &k;
        }
    }
    if (!found) {
        error = "unknown step '" + std::string(word) + "'";
        return false;
    }
    step = Step();
    step.kind = found->kind;
    step.line = lineNumber;
    isStep = true;
    std::string_view text = Trim(rest);
    // Text arguments keep inner blanks; leading blanks after the keyword go.
    // Typed text and field texts run to the end of the line, trailing blanks
    // included (only a CR of a CR LF file is not part of them).
    std::string_view lineEnd = raw;
    while (!lineEnd.empty() && (lineEnd.back() == '\r' || lineEnd.back() == '\n')) {
        lineEnd.remove_suffix(1);
    }
    // `start` must point into `raw`, since the length comes from subtracting pointers. For "type
    // ab  " the trimmed text is "ab" and this stretches it back to "ab  ". An empty view is
    // returned as it is, because it may hold a null pointer.
    auto toLineEnd = [&lineEnd](std::string_view start) {
        if (start.empty()) {
            return start;
        }
        return std::string_view(
            start.data(), static_cast<size_t>(lineEnd.data() + lineEnd.size() - start.data()));
    };
    switch (step.kind) {
        case StepKind::Key: {
            auto combo = ParseKeyCombo(text);
            if (!combo || combo->key == 0) {
                error = "unknown key '" + std::string(text) + "'";
                return false;
            }
            step.key = *combo;
            return true;
        }
        case StepKind::Compose:
            // The text may be empty: "compose" alone ends the composition.
            return UnescapeText(toLineEnd(text), step.text, error);
        case StepKind::Type:
        case StepKind::Answer:
        case StepKind::ExpectCaption:
        case StepKind::ExpectTitle:
        case StepKind::ExpectMessage:
        case StepKind::ExpectStatus:
        case StepKind::ExpectText: {
            // An empty Type is let through here and caught after the conversion. Blanks alone
            // count as empty, since the line was trimmed first.
            if (text.empty() && step.kind != StepKind::Type) {
                error = std::string(word) + " needs a text";
                return false;
            }
            if (!UnescapeText(step.kind == StepKind::Type ? toLineEnd(text) : text, step.text,
                              error)) {
                return false;
            }
            if (step.kind == StepKind::Type && step.text.empty()) {
                error = "type needs a text";
                return false;
            }
            return true;
        }
        case StepKind::Press:
        case StepKind::Move:
        case StepKind::Release:
        case StepKind::DoubleClick: {
            std::string_view a = NextWord(rest);
            std::string_view b = NextWord(rest);
            std::string_view c = NextWord(rest);
            // A third word means the first one holds modifiers: in "press Ctrl 10 20" the
            // coordinates move down from b and c to a and b. A fourth word stays in `rest` and is
            // refused below.
            if (!c.empty()) {
                auto mods = ParseKeyCombo(a, true);
                if (!mods) {
                    error = "unknown modifiers '" + std::string(a) + "' (use Ctrl, Shift, Alt)";
                    return false;
                }
                step.modifiers = mods->modifiers;
                a = b;
                b = c;
            }
            if (!ParseInt(a, step.x) || !ParseInt(b, step.y) || !Trim(rest).empty()) {
                error = std::string(word) + " needs X Y in pixels";
                return false;
            }
            return true;
        }
        case StepKind::Wait:
            if (!ParseInt(NextWord(rest), step.ms) || step.ms < 0 || !Trim(rest).empty()) {
                error = "wait needs a number of milliseconds";
                return false;
            }
            return true;
        case StepKind::ExpectCaret:
            // The order matters: each NextWord call consumes a word from `rest`, and the last test
            // then sees only what follows both numbers.
            if (!ParseInt(NextWord(rest), step.x) || !ParseInt(NextWord(rest), step.y) ||
                !Trim(rest).empty()) {
                error = "expect-caret needs X Y (character and line, from 0)";
                return false;
            }
            return true;
        case StepKind::Resize:
            if (!ParseInt(NextWord(rest), step.x) || !ParseInt(NextWord(rest), step.y) ||
                step.x < 1 || step.y < 1 || !Trim(rest).empty()) {
                error = "resize needs W H in pixels";
                return false;
            }
            return true;
        case StepKind::Menu: {
            // The first '>' divides popup from item, so an item may contain further ones but a
            // popup name cannot. Blanks around both halves are dropped: "File > Save" gives "File"
            // and "Save".
            size_t gt = text.find('>');
            if (gt == std::string_view::npos || Trim(text.substr(0, gt)).empty() ||
                Trim(text.substr(gt + 1)).empty()) {
                error = "menu needs POPUP>ITEM";
                return false;
            }
            return UnescapeText(Trim(text.substr(0, gt)), step.text, error) &&
                   UnescapeText(Trim(text.substr(gt + 1)), step.item, error);
        }
        case StepKind::Set: {
            if (!ParseInt(NextWord(rest), step.id)) {
                error = "set needs a control number and a text";
                return false;
            }
            // The text may be empty: "set 1001" clears the field.
            return UnescapeText(toLineEnd(Trim(rest)), step.text, error);
        }
        case StepKind::Activate:
            if (!text.empty()) {
                error = "activate takes nothing after it";
                return false;
            }
            return true;
        case StepKind::Snapshot:
            if (text.empty()) {
                error = "snapshot needs a file name";
                return false;
            }
            // The file name is taken as written, without escapes, so a backslash in it stays a
            // single character.
            step.path = std::string(text);
            return true;
    }
    return true;
}

// On failure `steps` still holds the steps before the bad line; on success `error` is left
// untouched.
bool ParseScript(std::string_view text, std::vector<Step>& steps, std::string& error) {
    steps.clear();
    int lineNumber = 0;
    size_t pos = 0;
    // `pos` may equal the size: after a final line feed one more, empty line is read and skipped,
    // and an empty script gives no steps and succeeds.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++lineNumber;
        Step step;
        bool isStep = false;
        std::string why;
        if (!ParseStepLine(line, lineNumber, step, isStep, why)) {
            error = "script:" + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        if (isStep) {
            steps.push_back(std::move(step));
        }
        if (end == std::string_view::npos) {
            break;
        }
        pos = end + 1;
    }
    return true;
}

}  // namespace platform::headless
