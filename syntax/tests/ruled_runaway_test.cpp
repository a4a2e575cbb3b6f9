// Constructs from real files whose quote, slash or "<<" once coloured the
// rest of the file as a string or a comment: each fixture must end in code
// again, with its literal in the string colour, in both passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/ruled_parser.h"
#include "syntax/tests/parse_helpers.h"

namespace {

struct Fixture {
    int language;
    std::u16string text;   // lines split at '\n'; the last one must be code
    std::u16string piece;  // a piece that must be painted in `colour` ("" = none)
    int colour = CLR_STRING;
};

std::vector<std::u16string> SplitLines(const std::u16string& text) {
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// The colour painted at `pos` of a line.
int ColourAt(const Painted& p, int pos) {
    int colour = -1;
    for (const ColourBlock& b : p.blocks) {
        if (b.CharPos <= pos)
            colour = b.ColourIndex;
    }
    return colour;
}

// clang-format off
const Fixture kFixtures[] = {
    // Ruby here-documents whose body holds an apostrophe.
    {Ruby, u"msg = <<~EOS\n  Don't stop\n  EOS\nx = 1", u"Don't"},
    {Ruby, u"msg = <<-EOF\nit's\n    EOF\nx = 1", u"it's"},
    {Ruby, u"msg = <<'X' + 'y'\nit's #{not} here\nX\nx = 1", u"it's"},
    {Ruby, u"call(<<~A, 'b')\n  can't\nA\nx = 1", u"can't"},
    // Globals named by a quote, regular expressions and character literals.
    {Ruby, u"a = [$`, $', $\"]\nx = 1", u""},
    {Ruby, u"raise unless line =~ /in `x'/\nx = 1", u"/in `x'/"},
    {Ruby, u"if text.split(/'/).size > 1 then end\nx = 1", u"/'/"},
    {Ruby, u"RE = /\n  (['\"]?) # quote\n/xo.freeze\nx = 1", u"(['\"]?) # quote"},
    {Perl, u"my $re = qr/\n  a  # it's\n/x;\nx();", u"a  # it's"},
    {Ruby, u"quote = c == ?\" || c == ?'\nx = 1", u""},
    {Ruby, u"words = %w(don't can't)\nx = 1", u"%w(don't can't)"},
    {Ruby, u"list = %w[\n  it's (nested)\n]\nx = 1", u"it's (nested)"},
    {Ruby, u"s = %q{a {b} 'c}\nx = 1", u"%q{a {b} 'c}"},
    // Look-alikes that open nothing: a singleton class, an append, a shift.
    {Ruby, u"class <<self\n  attr_reader :x\nend\nx = 1", u""},
    {Ruby, u"buf << \"text\" << 'more'\nx = 1 << 2", u"\"text\""},
    {Ruby, u"__END__\nIt's data, not code\n", u"It's data", CLR_COMMENT},

    // Perl quote-like operators with an apostrophe inside.
    {Perl, u"my $unreserved = q(-_.!~*'());\nx();", u"q(-_.!~*'())"},
    {Perl, u"my $s = qq{it's {nested}};\nx();", u"qq{it's {nested}}"},
    {Perl, u"my @w = qw(a b'c\n  d'e);\nx();", u"d'e"},
    {Perl, u"my @w = qw/don't/;\nx();", u"qw/don't/"},
    // Here-documents of every quoting.
    {Perl, u"print <<'END';\nit's\nEND\nx();", u"it's"},
    {Perl, u"print <<\"EOT\";\nit's\nEOT\nx();", u"it's"},
    {Perl, u"print <<EOT . 'x';\nit's\nEOT\nx();", u"it's"},
    {Perl, u"print <<~EOT;\n    it's\n    EOT\nx();", u"it's"},
    // Regular expressions holding a quote, after =~, !~, split, '(', ',' and first on a line.
    {Perl, u"$v =~ s/\"//g;\nx();", u"s/\"//g"},
    {Perl, u"die if $e =~ m/Can't/;\nx();", u"m/Can't/"},
    {Perl, u"next if $l !~ /'/;\nx();", u"/'/"},
    {Perl, u"my @f = split /'/, $l;\nx();", u"/'/"},
    {Perl, u"grep(/'/, @a), push(@b, /\"/);\nx();", u"/'/"},
    {Perl, u"/'/ and print;\nx();", u"/'/"},
    {Perl, u"$s =~ tr/'//d;\nx();", u"tr/'//d"},
    {Perl, u"$out =~ s,/,_,g; print 'a';\nx();", u"s,/,_,g"},
    {Perl, u"my $f = shift // 'debian/control';\nx();", u"'debian/control'"},
    {Perl, u"$weak = \"W/\" if s,^\\s*[wW]/,,;\nmy $e = \"\";\nx();", u"s,^\\s*[wW]/,,"},
    {Perl, u"$s =~ s{'}\n{x}g;\nx();", u"s{'}"},
    // Variables named by a quote, and words that are no quote-like operator.
    {Perl, u"local $\" = ', ';\nx();", u"', '"},
    {Perl, u"my %h = (s => 1, y => 2); $h{q} = -s $f;\nmy $r = $a / 2 / 3;\nx();", u""},
    {Perl, u"sub y { 'it' }\nx();", u"'it'"},
    {Perl, u"1;\n__END__\nIt's not code\n", u"It's not", CLR_COMMENT},

    // JavaScript and TypeScript regular expressions holding "/*", a backquote or a quote.
    {JavaScript, u"if (/^(?:\\s|\\/[/*])/.test(s)) f();\nx = 1;", u"/^(?:\\s|\\/[/*])/"},
    {JavaScript, u"const q = /[`]/g;\nx = 1;", u"/[`]/g"},
    {JavaScript, u"return /'/.test(s) ? a : b;\nx = 1;", u"/'/"},
    {JavaScript, u"f(a, /\"/);\nx = 1;", u"/\"/"},
    {JavaScript, u"const half = total / 2, third = n / 3; // it's\nx = 1;", u""},
    {TypeScript, u"const re: RegExp = /[/*]`/;\nx = 1;", u"/[/*]`/"},
    {TypeScript, u"let r = a ? /'/ : /\"/;\nx = 1;", u"/'/"},

    // Shell: a shift in arithmetic, a backslash-quoted end word, an escaped quote in $'...'.
    {Shell, u"echo $((1 << n))\necho done\nx=1", u""},
    {Shell, u"(( m = m << bits )); echo 'a'\nx=1", u"'a'"},
    {Shell, u"cat <<\\EOF\nit's\nEOF\nx=1", u"it's"},
    {Shell, u"echo $'it\\'s'\nx=1", u"$'it\\'s'"},

    // Later rows: multi-line literals end where they should.
    {Lua, u"local s = [==[\nit's ]] still\n]==]\nx = 1", u"it's ]] still"},
    {Lua, u"--[[ it's\n  a comment ]] x = 1\nx = 1", u"it's", CLR_COMMENT},
    {Lua, u"-- it's [[ a line comment\nx = 1", u"it's [[ a line comment", CLR_COMMENT},
    {Php, u"<?php $a = 'x'; ?>\n<p>Don't</p>\n<?php echo \"y\";\nx();", u"\"y\""},
    {Php, u"$s = <<<EOT\n  it's\n  EOT;\nx();", u"it's"},
    {Php, u"$s = <<<'EOT'\nit's\nEOT\nx();", u"it's"},
    {Php, u"#[Attribute] class A {}\n# it's a comment\nx();", u"# it's a comment", CLR_COMMENT},
    {Tex, u"50\\% of it's % a comment\nx", u"% a comment", CLR_COMMENT},
    {Tex, u"\\section{It's}\nx", u"\\section", CLR_KEYWORD},
    {Meson, u"d = \'\'\'\nit's\n\'\'\'\nx = 1", u"it's"},
    {Scala, u"val c = 'x'; val s = 'sym\nx = 1", u"'x'"},
    {RLanguage, u"s <- \"a\nb\" # it's\nx <- 1", u"# it's", CLR_COMMENT},
    {GoModule, u"require x/y v1.0.0 // it's\nx", u"// it's", CLR_COMMENT},
    {Ini, u"[section]\nkey = it's /* not a comment\n; it's\nx", u"it's /* not a comment"},
    {Ini, u"# dist/*\ndist/*\nx", u"# dist/*", CLR_COMMENT},
    {Diff, u"@@ -1 +1 @@\n-it's\n+it's \"\nx", u"+it's \""},
};
// clang-format on

TEST(RuledParser, NoConstructRunsAwayWithTheRestOfTheFile) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE("language " + std::to_string(f.language) + ": " + Narrow(f.text));
        LanguageScope scope(f.language);
        const std::vector<std::u16string> lines = SplitLines(f.text);
        ExactLineSource source(lines);
        uint32_t state = 0;
        bool pieceSeen = f.piece.empty();
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const Painted p = PaintLine(source, i, state);
            ASSERT_EQ(LineState(source, i, state), p.state) << "line " << i;
            if (const std::size_t at = lines[i].find(f.piece);
                !pieceSeen && at != std::u16string::npos) {
                for (std::size_t k = 0; k < f.piece.size(); ++k) {
                    EXPECT_EQ(ColourAt(p, static_cast<int>(at + k)), f.colour)
                        << "line " << i << " column " << at + k;
                }
                pieceSeen = true;
            }
            state = p.state;
            if (i + 1 == static_cast<int>(lines.size()) && !lines[i].empty()) {
                // The last line is code again: its first character is text.
                EXPECT_EQ(ColourAt(p, 0), CLR_TEXT) << Narrow(lines[i]);
            }
        }
        EXPECT_TRUE(pieceSeen);
        // A data section after __END__ stays open to the end; anything else is closed.
        if (lines.back().empty())
            EXPECT_NE(state, 0u);
        else
            EXPECT_EQ(state, 0u);
    }
}

}  // namespace
