// Colours of the languages beyond the C family, Basic and mark-up, as the view
// paints them: a small realistic file per language and the colour expected at
// the first character of chosen pieces of it.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system/codepage.h"
#include "view/tests/view_fixture.h"

namespace {

using platform::Colour;

// One colour check. A piece is often cut from the middle of a token on purpose: "5e-3" in the
// JavaScript text starts after the point of 1.5e-3, so it shows that the number goes on past the
// point. Other pieces carry extra characters just to be unique, such as "1 }" or "s' FROM"; these
// play no part in the colour check.
struct Expect {
    std::u16string_view piece;  // unique in the fixture; its first character is looked at
    int colour;                 // CLR_* index
};

// One fixture and its checks. The views point at string literals, which last for the whole run, so
// nothing here owns text. Several cases may share a language, as the three for the shell do; a
// construct that would disturb the rest of a fixture can have its own case that way.
struct LanguageCase {
    // Shown in the trace of a failed check. It has to tell apart cases of the same language, so
    // the later ones also name the construct they cover.
    const char* name;
    int language;
    std::u16string_view text;  // lines separated by "\n"
    std::vector<Expect> expects;
};

// Turns a CLR_* index into the colour value expected on the screen. An entry that follows the
// system is looked up at the time of the call, and the others carry their own value. The tests
// compare these values and not the indices, so two indices with equal colours would look the same
// to them.
Colour ShownColour(int index) {
    const DefaultColour d = DefaultColourOf(index);
    if (d.Source == ColourSource::SystemWindowText)
        return platform::SystemColour(platform::SystemColourIndex::WindowText);
    return d.Rgb;
}

// Reads colours back from the text runs recorded by the screen, so the checks cover parsing and
// painting together. DrawnColourAt neither paints nor waits: the text must have been painted
// before it is called, and the character must lie in the part of the view that is drawn.
class LanguageColourTest : public ViewTest {
  protected:
    // The colour the character at `pos` was drawn in; -1 when no run covers it.
    std::int64_t DrawnColourAt(TextPos pos) {
        // The point is later compared with the cells of the runs as it is, with no offset added,
        // so both must use the same coordinates.
        const platform::Point p = view.PosToPoint(pos);
        // Half a cell is added in both directions to land inside the character and not on a border
        // shared with its neighbour. With cells 8 wide, character 4 starts 32 after the margin and
        // is probed at 36, between the edges 32 and 40. For a character two cells wide the point
        // falls in its first cell, which is still inside it.
        const int x = p.x + view.CharWidth() / 2;
        const int y = p.y + view.LineHeight() / 2;
        // The first run that covers the point decides the colour, in the order the screen lists
        // them.
        for (const platform::TextRun& run : session.App().Screen().Text().Runs()) {
            // The top belongs to the run and the bottom does not, so of two rows that touch only
            // one can match.
            if (y < run.cells.top || y >= run.cells.bottom)
                continue;
            // Neighbouring entries of run.x are taken as the left and right edge of one character,
            // so n entries describe n - 1 characters. Writing the bound as i + 1 < size keeps an
            // empty list from wrapping around, as size() - 1 would.
            for (std::size_t i = 0; i + 1 < run.x.size(); ++i) {
                if (x >= run.x[i] && x < run.x[i + 1])
                    return run.textColour;
            }
        }
        return -1;
    }
};

// Each piece must occur exactly once in its text, or the test stops at it; lengthen a piece when
// an edit makes it ambiguous. Many pieces stand after a tricky construct to show that it ended in
// the right place. In the here-document case "# c2" and the last "fi" would change colour if 1 <<
// 2 or <<< opened a document. In the CMake case "still" shows that ]=] does not close #[[, and
// "inner" in the last case shows that three backquotes do not close a fence of four.
const LanguageCase kCases[] = {
    {"Python",
     Python,
     u"#!/usr/bin/env python3\n"
     u"\"\"\"Module text\n"
     u"spanning # two lines\"\"\"\n"
     u"import os  # a comment\n"
     u"def greet(name='Ann'):\n"
     u"    s = \"# not a comment\" + 'x\\'y'\n"
     u"    return f\"hi {name}\" + str(42)",
     {{u"#!/usr", CLR_COMMENT},
      {u"spanning", CLR_STRING},
      {u"two lines\"\"\"", CLR_STRING},
      {u"import", CLR_KEYWORD},
      {u"os ", CLR_TEXT},
      {u"# a comment", CLR_COMMENT},
      {u"def", CLR_KEYWORD},
      {u"'Ann'", CLR_STRING},
      {u"# not a comment", CLR_STRING},
      {u"y'", CLR_STRING},  // after an escaped quote
      {u"return", CLR_KEYWORD},
      {u"42", CLR_NUMBER}}},
    {"shell",
     Shell,
     u"#!/bin/sh\n"
     u"echo \"$# args\" # count\n"
     u"x=${#var}\n"
     u"if [ -n \"$1\" ]; then\n"
     u"  echo 'it # is\n"
     u"two lines'\n"
     u"fi",
     {{u"#!/bin", CLR_COMMENT},
      {u"echo \"", CLR_KEYWORD},
      {u"\"$# args", CLR_STRING},
      {u"# count", CLR_COMMENT},
      {u"#var", CLR_TEXT},
      {u"then", CLR_KEYWORD},
      {u"it # is", CLR_STRING},
      {u"two lines", CLR_STRING},
      {u"fi", CLR_KEYWORD}}},
    {"Rust",
     Rust,
     u"fn longest<'a>(x: &'a str) -> &'a str {\n"
     u"    let c = '\\n'; let d = 'x';\n"
     u"    let raw = r#\"a \"quoted\" // not comment\"#;\n"
     u"    /* block\n"
     u"       comment */ x // done\n"
     u"}",
     {{u"fn", CLR_KEYWORD},
      {u"a>(x", CLR_TEXT},  // a lifetime, not a character literal
      {u"str)", CLR_KEYWORD},
      {u"'\\n'", CLR_STRING},
      {u"'x'", CLR_STRING},
      {u"r#\"a", CLR_STRING},
      {u"// not comment", CLR_STRING},
      {u"\"#;", CLR_STRING},
      {u";\n    /*", CLR_TEXT},
      {u"comment */", CLR_COMMENT},
      {u"x // done", CLR_TEXT},
      {u"// done", CLR_COMMENT}}},
    {"JavaScript",
     JavaScript,
     u"const msg = `line one\n"
     u"line two ${x}`;\n"
     u"let re = \"a // b\"; // real comment\n"
     u"/* multi\n"
     u"line */ function f() { return 0x1F + 1.5e-3; }",
     {{u"const", CLR_KEYWORD},
      {u"line two", CLR_STRING},
      {u"let", CLR_KEYWORD},
      {u"\"a // b", CLR_STRING},
      {u"// real", CLR_COMMENT},
      {u"line */", CLR_COMMENT},
      {u"function", CLR_KEYWORD},
      {u"0x1F", CLR_NUMBER},
      {u"5e-3", CLR_NUMBER}}},  // one number across the point and the sign
    {"TypeScript",
     TypeScript,
     u"interface Point { x: number; y: string }\n"
     u"let p: Point = { x: 1, y: 'a' };",
     {{u"interface", CLR_KEYWORD},
      {u"number", CLR_KEYWORD},
      {u"Point =", CLR_TEXT},
      {u"1,", CLR_NUMBER},
      {u"'a'", CLR_STRING}}},
    {"Go",
     Go,
     u"package main\n"
     u"import \"fmt\"\n"
     u"var raw = `C:\\path\\\n"
     u"second // line`\n"
     u"func main() { fmt.Println('x', 3.14) }",
     {{u"package", CLR_KEYWORD},
      {u"\"fmt\"", CLR_STRING},
      {u"`C:", CLR_STRING},
      {u"second // line", CLR_STRING},
      {u"func", CLR_KEYWORD},
      {u"'x'", CLR_STRING},
      {u"14)", CLR_NUMBER}}},
    {"Kotlin",
     Kotlin,
     u"val s = \"\"\"raw\n"
     u"text // here\"\"\"\n"
     u"fun main() = println('c') // end",
     {{u"val", CLR_KEYWORD},
      {u"text // here", CLR_STRING},
      {u"fun", CLR_KEYWORD},
      {u"'c'", CLR_STRING},
      {u"// end", CLR_COMMENT}}},
    {"Swift",
     Swift,
     u"let s = \"\"\"\n"
     u"multi \"line\"\n"
     u"\"\"\"\n"
     u"func f() -> Int { return 1 } // it's a comment",
     {{u"let", CLR_KEYWORD},
      {u"multi", CLR_STRING},
      {u"func", CLR_KEYWORD},
      {u"1 }", CLR_NUMBER},
      {u"// it's", CLR_COMMENT}}},
    {"Objective-C",
     ObjectiveC,
     u"#import <Foundation/Foundation.h>\n"
     u"@interface Foo : NSObject\n"
     u"@property (nonatomic) int count;\n"
     u"@end\n"
     u"NSString *s = @\"hello\"; // c",
     {{u"#import", CLR_PREPROCESSOR},
      {u"Foundation.h", CLR_PREPROCESSOR},
      {u"interface", CLR_KEYWORD},
      {u"nonatomic", CLR_KEYWORD},
      {u"count", CLR_TEXT},
      {u"\"hello\"", CLR_STRING},
      {u"// c", CLR_COMMENT}}},
    {"CSS",
     Css,
     u"/* header\n"
     u"   rules */\n"
     u"body { content: \"a /* b\"; margin: 0 }",
     {{u"rules", CLR_COMMENT},
      {u"body", CLR_TEXT},
      {u"\"a /* b", CLR_STRING},
      {u"margin", CLR_TEXT},
      {u"0 }", CLR_TEXT}}},
    {"Perl",
     Perl,
     u"my $n = $#list; # last index\n"
     u"print \"a # b\\n\";",
     {{u"my", CLR_KEYWORD},
      {u"#list", CLR_TEXT},
      {u"# last", CLR_COMMENT},
      {u"print", CLR_KEYWORD},
      {u"\"a # b", CLR_STRING}}},
    {"Ruby",
     Ruby,
     u"def hello(name) # greet\n"
     u"  puts \"hi #{name}\"\n"
     u"end",
     {{u"def", CLR_KEYWORD},
      {u"# greet", CLR_COMMENT},
      {u"#{name}", CLR_STRING},
      {u"end", CLR_KEYWORD}}},
    {"CMake",
     CMake,
     u"cmake_minimum_required(VERSION 3.16)\n"
     u"PROJECT(demo) # name\n"
     u"set(SRC \"a.c # not comment\")",
     {{u"cmake_minimum_required", CLR_KEYWORD},
      {u"3.16", CLR_NUMBER},
      {u"PROJECT", CLR_KEYWORD},
      {u"# name", CLR_COMMENT},
      {u"\"a.c # not", CLR_STRING}}},
    {"Makefile",
     Makefile,
     u"# build rules\n"
     u"ifeq ($(DEBUG),1)\n"
     u"all: main.o\n"
     u"\t$(CC) -o app main.o # link\n"
     u"endif",
     {{u"# build", CLR_COMMENT},
      {u"ifeq", CLR_KEYWORD},
      {u"all:", CLR_TEXT},
      {u"# link", CLR_COMMENT},
      {u"endif", CLR_KEYWORD}}},
    {"YAML",
     Yaml,
     u"# settings\n"
     u"name: \"it # is\"\n"
     u"title: it's fine\n"
     u"enabled: True\n"
     u"count: 3 # items",
     {{u"# settings", CLR_COMMENT},
      {u"\"it # is", CLR_STRING},
      {u"s fine", CLR_TEXT},  // the apostrophe inside a word opens no string
      {u"True", CLR_KEYWORD},
      {u"3 #", CLR_NUMBER},
      {u"# items", CLR_COMMENT}}},
    {"TOML",
     Toml,
     u"[server]\n"
     u"host = \"localhost\" # c\n"
     u"path = 'C:\\dir\\'\n"
     u"text = \"\"\"\n"
     u"multi # line\"\"\"\n"
     u"on = true",
     {{u"\"localhost", CLR_STRING},
      {u"# c", CLR_COMMENT},
      {u"'C:", CLR_STRING},
      {u"multi # line", CLR_STRING},
      {u"true", CLR_KEYWORD}}},
    {"Dockerfile",
     Dockerfile,
     u"# syntax comment\n"
     u"FROM debian:12 AS build\n"
     u"RUN echo \"x # y\" # not a comment here",
     {{u"# syntax", CLR_COMMENT},
      {u"FROM", CLR_KEYWORD},
      {u"AS", CLR_KEYWORD},
      {u"RUN", CLR_KEYWORD},
      {u"\"x # y", CLR_STRING},
      {u"# not a comment", CLR_TEXT}}},
    {"JSON",
     Json,
     u"{\"name\": \"a // b\", \"n\": -12.5e3,\n"
     u" \"ok\": true, \"none\": null}",
     {{u"\"name\"", CLR_STRING},
      {u"\"a // b", CLR_STRING},
      {u"12.5e3", CLR_NUMBER},
      {u"true", CLR_KEYWORD},
      {u"null", CLR_KEYWORD},
      {u": true", CLR_TEXT}}},
    {"SQL",
     Sql,
     u"SELECT name, 'it''s' FROM users -- trailing\n"
     u"/* block\n"
     u" comment */ where id = 42;",
     {{u"SELECT", CLR_KEYWORD},
      {u"s' FROM", CLR_STRING},  // a doubled quote stays inside the literal
      {u"FROM", CLR_KEYWORD},
      {u"users", CLR_TEXT},
      {u"-- trailing", CLR_COMMENT},
      {u"comment */", CLR_COMMENT},
      {u"where", CLR_KEYWORD},
      {u"42", CLR_NUMBER}}},
    {"Markdown",
     Markdown,
     u"# Title\n"
     u"Some `code span` here.\n"
     u"```cpp\n"
     u"int x; // inside the fence\n"
     u"```\n"
     u"## Next `x`",
     {{u"# Title", CLR_KEYWORD},
      {u"`code span`", CLR_STRING},
      {u"here", CLR_TEXT},
      {u"```cpp", CLR_PREPROCESSOR},
      {u"int x", CLR_PREPROCESSOR},
      {u"// inside", CLR_PREPROCESSOR},
      {u"## Next", CLR_KEYWORD}}},
    {"shell, quotes and '#' after a backslash",
     Shell,
     u"echo can\\'t stop # c1\n"
     u"echo \\\"quoted\\\" \\# c2\n"
     u"echo over # c3",
     {{u"t stop", CLR_TEXT},
      {u"# c1", CLR_COMMENT},
      {u"quoted", CLR_TEXT},
      {u"# c2", CLR_TEXT},
      {u"over", CLR_TEXT},
      {u"# c3", CLR_COMMENT}}},
    {"shell, here-documents",
     Shell,
     u"cat <<EOF > notes.txt # c1\n"
     u"Don't # stop\n"
     u"EOF\n"
     u"cat <<-'END'\n"
     u"\tit's $HOME\n"
     u"\tEND\n"
     u"echo $((1 << 2)) \"x\" <<< 'y' # c2\n"
     u"fi",
     {{u"# c1", CLR_COMMENT},
      {u"Don't", CLR_STRING},
      {u"# stop", CLR_STRING},
      {u"it's", CLR_STRING},
      {u"echo $((", CLR_KEYWORD},
      {u"\"x\"", CLR_STRING},
      {u"'y'", CLR_STRING},
      {u"# c2", CLR_COMMENT},
      {u"fi", CLR_KEYWORD}}},
    {"Perl, documentation blocks",
     Perl,
     u"my $x = 1;\n"
     u"=head1 NAME\n"
     u"\n"
     u"Don't panic.\n"
     u"=cut\n"
     u"print \"ok\"; # c1",
     {{u"my", CLR_KEYWORD},
      {u"=head1", CLR_COMMENT},
      {u"Don't", CLR_COMMENT},
      {u"=cut", CLR_COMMENT},
      {u"print", CLR_KEYWORD},
      {u"\"ok\"", CLR_STRING},
      {u"# c1", CLR_COMMENT}}},
    {"Ruby, =begin and =end",
     Ruby,
     u"=begin\n"
     u"it's a comment\n"
     u"=end\n"
     u"puts 'x' # c1",
     {{u"=begin", CLR_COMMENT},
      {u"it's", CLR_COMMENT},
      {u"=end", CLR_COMMENT},
      {u"puts", CLR_KEYWORD},
      {u"'x'", CLR_STRING},
      {u"# c1", CLR_COMMENT}}},
    {"CMake, bracket comments",
     CMake,
     u"#[[ Don't build\n"
     u"add_library(old old.c) ]=] still\n"
     u"]] set(A \"x\") # c1\n"
     u"#[=[ one ]]\n"
     u"]=] message(A)",
     {{u"#[[", CLR_COMMENT},
      {u"add_library", CLR_COMMENT},
      {u"still", CLR_COMMENT},
      {u"set(", CLR_KEYWORD},
      {u"\"x\"", CLR_STRING},
      {u"# c1", CLR_COMMENT},
      {u"one ]]", CLR_COMMENT},
      {u"message", CLR_KEYWORD}}},
    {"Makefile, an escaped '#'",
     Makefile,
     u"X = a\\#b # c1\n"
     u"all:\n"
     u"\t@echo \"done\" # c2",
     {{u"#b", CLR_TEXT}, {u"# c1", CLR_COMMENT}, {u"# c2", CLR_COMMENT}}},
    {"Markdown, a long fence shows a shorter one",
     Markdown,
     u"````\n"
     u"```\n"
     u"inner\n"
     u"```\n"
     u"````\n"
     u"after",
     {{u"inner", CLR_PREPROCESSOR}, {u"after", CLR_TEXT}}},
};

// Line and character of the first occurrence of a piece in "\n"-separated text.
bool Locate(std::u16string_view text, std::u16string_view piece, TextPos& pos) {
    // Worked example: in the Go text "\"fmt\"" is found at 20 and the only line break before it is
    // at 12, so y is 1 and x is 20 - 12 - 1 = 7.
    const std::size_t at = text.find(piece);
    // The second search starts one unit further on, so it also finds an occurrence that overlaps
    // the first. On failure pos is left untouched.
    if (at == std::u16string_view::npos || text.find(piece, at + 1) != std::u16string_view::npos)
        return false;
    const std::u16string_view before = text.substr(0, at);
    pos.y = static_cast<int>(std::count(before.begin(), before.end(), u'\n'));
    const std::size_t lineStart = before.rfind(u'\n');
    // The extra 1 steps over the line break itself. On the first line there is no break, and the
    // offset in the text is already the character index.
    pos.x = static_cast<int>(lineStart == std::u16string_view::npos ? at : at - lineStart - 1);
    return true;
}

// Each text is set once and all its pieces are read from that same picture. A wrong colour is
// reported and the loop goes on, so one run lists every mismatch up to a piece that cannot be
// located.
TEST_F(LanguageColourTest, EachLanguagePaintsItsPiecesInTheirColours) {
    for (const LanguageCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Set before SetText, because the text has to be parsed and painted under the rules of
        // this language.
        SourceLanguage = c.language;
        SetText(c.text);
        for (const Expect& e : c.expects) {
            TextPos pos{};
            ASSERT_TRUE(Locate(c.text, e.piece, pos))
                << "piece not once in the fixture: " << platform::ToUtf8(std::u16string(e.piece));
            // Both sides are compared as 64-bit signed values, so the -1 for a character that was
            // not drawn is not narrowed into a colour.
            EXPECT_EQ(DrawnColourAt(pos), static_cast<std::int64_t>(ShownColour(e.colour)))
                << "at " << platform::ToUtf8(std::u16string(e.piece)) << " " << pos;
        }
    }
    // The last case leaves Markdown selected, so the C family is put back.
    SourceLanguage = CFamily;
}

// The comment mark stands at the start of a line of 40034 units, and a short line follows. Only
// character 0 of the long line is probed, which needs no scrolling to be visible.
TEST_F(LanguageColourTest, AVeryLongLineIsColouredByItsOwnLanguage) {
    // Long lines are parsed in pieces; the pieces must follow the line's rules.
    SourceLanguage = Python;
    std::u16string line = u"# comment first, then a long tail ";
    line.append(40000, u'x');
    SetText(line + u"\nx = 1");
    EXPECT_EQ(DrawnColourAt({0, 0}), static_cast<std::int64_t>(ShownColour(CLR_COMMENT)));
    // Character 4 of "x = 1" is the digit. Its number colour shows that the comment ended with the
    // long line and did not run on into the next one.
    EXPECT_EQ(DrawnColourAt({4, 1}), static_cast<std::int64_t>(ShownColour(CLR_NUMBER)));
    SourceLanguage = CFamily;
}

}  // namespace
