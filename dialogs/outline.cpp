// The outline heuristics. They look at whole lines only; braces inside strings
// and comments count like any others.

#include "dialogs/outline.h"

#include <array>
#include <string_view>

#include "buffer/textbuffer.h"
#include "platform/system/charclass.h"
#include "syntax/colour_model.h"

namespace {

// Finds lines that look like function headers or Basic procedures, using substring searches and a
// running brace count. BuildOutline picks the scan from the global SourceLanguage. The C-family
// scan follows the brace depth and, when a body opens, has FindHeaderLine search upwards from the
// line above; namespace and class headers are dropped so that functions inside them still open at
// depth 1. The Basic scan judges each line by itself.
constexpr int kHeaderLookBack = 15;

bool Contains(std::u16string_view text, std::u16string_view what) {
    return text.find(what) != std::u16string_view::npos;
}

std::u16string_view TrimLeading(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && platform::IsSpace(text[i]))
        ++i;
    return text.substr(i);
}

bool HasModifier(std::u16string_view text) {
    static constexpr std::array<std::u16string_view, 5> kModifiers = {
        u"public ", u"private ", u"protected ", u"internal ", u"static "};
    for (auto m : kModifiers)
        if (Contains(text, m))
            return true;
    return false;
}

int BraceBalance(std::u16string_view text) {
    int balance = 0;
    for (char16_t c : text) {
        if (c == u'{')
            ++balance;
        else if (c == u'}')
            --balance;
    }
    return balance;
}

OutlineEntry EntryFor(const CTextBuffer& buffer, int line) {
    return {std::u16string(buffer.LineView(line)), line};
}

}  // namespace

OutlineEntry FindHeaderLine(const CTextBuffer& buffer, int start) {
    const int count = buffer.LineCount();
    if (count == 0)
        return {};
    if (start >= count)
        start = count - 1;
    for (int step = 0; step < kHeaderLookBack; ++step) {
        const int line = start - step;
        if (line < 0)
            break;
        std::u16string_view text = buffer.LineView(line);
        if (text.empty())
            return EntryFor(buffer, line + 1 < count ? line + 1 : line);
        if (Contains(text, u"::") || HasModifier(text))
            return EntryFor(buffer, line);
        std::u16string_view trimmed = TrimLeading(text);
        if (trimmed.empty() || Contains(trimmed, u"}") || Contains(trimmed, u"#"))
            return EntryFor(buffer, line + 1 < count ? line + 1 : line);
        if (Contains(trimmed, u"[") && line + 1 < count && HasModifier(buffer.LineView(line + 1)))
            return EntryFor(buffer, line + 1);
    }
    // A body that opens on the first line has no line above: it is its own header.
    return EntryFor(buffer, start < 0 ? 0 : start);
}

std::vector<OutlineEntry> BuildCFamilyOutline(const CTextBuffer& buffer) {
    std::vector<OutlineEntry> outline;
    int depth = 0;
    bool inBody = false;
    const int count = buffer.LineCount();
    // Every line is read once: a line kept in one byte a character is
    // widened into scratch, not in the buffer.
    std::u16string scratch;
    for (int line = 0; line < count; ++line) {
        std::u16string_view text = buffer.LineTextIn(line, scratch);
        if (text.empty())
            continue;
        // Only the net count matters: a body opened and closed on one line leaves the depth
        // unchanged and adds no entry.
        depth += BraceBalance(text);
        // A namespace's opening brace was forgotten by resetting the depth, so its closing brace
        // leads to -1. Without the clamp the next function would open at depth 0 and be missed.
        if (depth < 0) {
            depth = 0;
            continue;
        }
        // Plain lines inside a body also see depth 1; inBody lets only the opening line add an
        // entry, until depth 0 ends the body.
        if (inBody || depth != 1) {
            if (depth == 0)
                inBody = false;
            continue;
        }
        OutlineEntry header = FindHeaderLine(buffer, line - 1);
        if (Contains(header.Text, u"namespace") || Contains(header.Text, u"class ")) {
            // The contents of namespaces and classes count as top level.
            depth = 0;
            continue;
        }
        header.Text = std::u16string(TrimLeading(header.Text));
        outline.push_back(std::move(header));
        inBody = true;
    }
    return outline;
}

std::vector<OutlineEntry> BuildBasicOutline(const CTextBuffer& buffer) {
    std::vector<OutlineEntry> outline;
    const int count = buffer.LineCount();
    std::u16string lower, scratch;
    for (int line = 0; line < count; ++line) {
        std::u16string_view trimmed = TrimLeading(buffer.LineTextIn(line, scratch));
        if (buffer.LineLength(line) == 0)
            continue;
        lower.assign(trimmed);
        for (char16_t& c : lower)
            c = platform::ToLower(c);
        // Closing lines contain the keywords too: "End Sub" includes "sub" and would be listed
        // without the exclusion.
        const bool entry = (Contains(lower, u"function") && !Contains(lower, u"end function")) ||
                           (Contains(lower, u"sub") && !Contains(lower, u"end sub")) ||
                           Contains(lower, u"begin vb.form") || Contains(lower, u"private sub") ||
                           Contains(lower, u"protected sub") || Contains(lower, u"public sub") ||
                           Contains(lower, u"protected overloads ");
        // The lowered copy serves matching only; the entry keeps the line's own case.
        if (entry)
            outline.push_back({std::u16string(trimmed), line});
    }
    return outline;
}

std::vector<OutlineEntry> BuildOutline(const CTextBuffer& buffer) {
    return SourceLanguage == Basic ? BuildBasicOutline(buffer) : BuildCFamilyOutline(buffer);
}
