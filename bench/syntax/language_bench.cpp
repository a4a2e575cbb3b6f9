// Colouring speed of the rule-table languages beside C: Python, Rust,
// TypeScript, Ruby and Perl text generated in the same way as C text (functions, comments,
// strings, numbers, keywords), the same number of characters each, through the
// state-only pass and the painting pass.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "syntax/c_family_parser.h"
#include "syntax/colour_model.h"
#include "syntax/line_source.h"

namespace {

// Generates source-like text for six languages from line shapes and times the line colourer over
// it. A shape's placeholders are filled with random words and numbers, and whole functions are
// strung together until the target length is reached. The result is kept per language, so the
// state-only pass and the painting pass run over the same lines. Both passes set the global
// SourceLanguage first, then go through the lines in order and hand the state returned for one
// line to the next.
constexpr size_t kTargetChars = 20u * 1000u * 1000u;

// Line shapes of a language; $N is a name, $D a number, $S a word of prose.
struct Shapes {
    std::vector<std::string> header;  // a block that opens a function
    std::vector<std::string> body;    // statements, one picked at a time
    // An empty string in this list becomes a blank line after the function.
    std::vector<std::string> footer;
    std::vector<std::string> comment;  // a comment block between functions
};

const Shapes& ShapesOf(int language) {
    static const Shapes c{{"static int $N(const char* $N, size_t $N)", "{"},
                          {"    $N = $N + $D;", "    printf(\"$N %d: %s\\n\", $N, $N);",
                           "    if ($N[$N] == '\\n') {", "    int $N = $D;  // $S of the $S",
                           "    for (i = 0; i < $N; ++i) {", "    return $N($N, sizeof(long));",
                           "    /* $N may be null here */", "    }", "    $N->$N = 'x';"},
                          {"}", ""},
                          {"/*", " * $N: keeps the $S and the $S.", " */"}};
    static const Shapes python{
        {"def $N(self, $N, $N=None):", "    \"\"\"Return the $S of the $S.\"\"\""},
        {"    $N = $N + $D", "    print(f\"$N {$N}: {$N}\")", "    if $N[$N] == '\\n':",
         "    $N = $D  # $S of the $S", "    for i in range($N):", "    return $N($N, len($N))",
         "    # $N may be None here", "        pass", "    self.$N = 'x'"},
        {""},
        {"# $N: keeps the $S and the $S.", "# Returns the number of $S written."}};
    static const Shapes rust{
        {"pub fn $N<'a>($N: &'a str, $N: usize) -> Option<usize> {"},
        {"    let $N = $N + $D;", "    println!(\"$N {}: {}\", $N, $N);",
         "    if $N[$N] == b'\\n' {", "    let mut $N: u32 = $D; // $S of the $S",
         "    for i in 0..$N {", "    return Some($N($N, std::mem::size_of::<u64>()));",
         "    /* $N may be empty here */", "    }", "    $N.$N = 'x';"},
        {"}", ""},
        {"/// $N: keeps the $S and the $S.", "/// Returns the number of $S written."}};
    static const Shapes typescript{
        {"export function $N($N: string, $N: number): number {"},
        {"    const $N = $N + $D;", "    console.log(`$N ${$N}: ${$N}`);",
         "    if ($N[$N] === '\\n') {", "    let $N: number = $D; // $S of the $S",
         "    for (let i = 0; i < $N; ++i) {", "    return $N($N, $N.length);",
         "    /* $N may be undefined here */", "    }", "    this.$N = \"x\";"},
        {"}", ""},
        {"/**", " * $N: keeps the $S and the $S.", " */"}};
    static const Shapes ruby{
        {"def $N($N, $N = nil)"},
        {"    $N = $N + $D", "    puts \"$N #{$N}: #{$N}\"", "    return if $N =~ /^$N\\s+$N/",
         "    $N = $D  # $S of the $S", "    $N.each do |$N|", "    @$N = %w[$N $N $N]",
         "    # $N may be nil here", "    end", "    $N << '$N'"},
        {"end", ""},
        {"# $N: keeps the $S and the $S.", "# Returns the number of $S written."}};
    static const Shapes perl{
        {"sub $N {", "    my ($N, $N) = @_;"},
        {"    $N = $N + $D;", "    print \"$N $N: $N\\n\";", "    next if $N =~ m/^$N\\s+/;",
         "    my $N = $D;  # $S of the $S", "    for my $N (@$N) {", "    my @w = qw($N $N $N);",
         "    # $N may be undef here", "    }", "    $N =~ s/$N/$N/g;"},
        {"}", ""},
        {"# $N: keeps the $S and the $S.", "# Returns the number of $S written."}};
    switch (language) {
        case Ruby:
            return ruby;
        case Perl:
            return perl;
        case Python:
            return python;
        case Rust:
            return rust;
        case TypeScript:
            return typescript;
        // Serves CFamily and also a language without a case of its own, so one added to the
        // benchmark lists but not here would be timed on C text.
        default:
            return c;
    }
}

std::vector<std::u16string> Generate(int language, size_t targetChars) {
    static const char* const names[] = {"buffer", "line",  "count", "item", "node",  "index",
                                        "text",   "width", "state", "next", "first", "total"};
    // With a fixed seed a language gets the same text on each run, but adding or reordering draws
    // changes all the text that follows.
    std::mt19937 rng(4242u);
    // Gives 0 to n - 1. n must not be 0, so a language's body list may not be empty.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto expand = [&](const std::string& shape) {
        std::u16string out;
        for (std::size_t k = 0; k < shape.size(); ++k) {
            // The '$' and the letter after it are both consumed; a '$' that ends the shape is
            // copied as it stands. D gives 0 to 999 and N a word, about half the time with a
            // second one joined on, so "$N = $N + $D;" may become "count_item = width + 42;".
            if (shape[k] == '$' && k + 1 < shape.size()) {
                const char what = shape[++k];
                // The 12 here and in the next statement is the length of names and has to change
                // with it.
                std::string piece = what == 'D' ? std::to_string(pick(1000)) : names[pick(12)];
                if (what == 'N' && pick(2))
                    piece += std::string("_") + names[pick(12)];
                out.append(piece.begin(), piece.end());
            } else {
                out.push_back(static_cast<char16_t>(shape[k]));
            }
        }
        return out;
    };
    const Shapes& shapes = ShapesOf(language);
    std::vector<std::u16string> lines;
    size_t chars = 0;
    auto add = [&](const std::string& shape) {
        lines.push_back(expand(shape));
        chars += lines.back().size();
    };
    // Checked between functions, so the text can run past the target by part of a function. Line
    // ends are neither stored nor counted.
    while (chars < targetChars) {
        if (pick(4) == 0) {
            for (const std::string& s : shapes.comment)
                add(s);
        }
        for (const std::string& s : shapes.header)
            add(s);
        // From 4 to 19 statements, each picked without regard to the others, so the braces in a
        // body need not balance.
        const std::size_t n = 4 + pick(16);
        for (std::size_t k = 0; k < n; ++k)
            add(shapes.body[pick(shapes.body.size())]);
        for (const std::string& s : shapes.footer)
            add(s);
    }
    return lines;
}

struct Corpus {
    VectorLineSource source;
    size_t chars = 0;
    int longest = 0;
};

// Built on first use and kept until exit, so both benchmarks share one text per language. The
// language is used as an index and must lie from 0 to kLanguageCount - 1. At two bytes a
// character, a corpus holds some 40 MB of text.
Corpus& CorpusOf(int language) {
    static std::vector<std::unique_ptr<Corpus>> corpora(kLanguageCount);
    std::unique_ptr<Corpus>& c = corpora[static_cast<std::size_t>(language)];
    if (!c) {
        c = std::make_unique<Corpus>();
        c->source = VectorLineSource(Generate(language, kTargetChars));
        for (const std::u16string& l : c->source.Lines()) {
            c->chars += l.size();
            c->longest = std::max(c->longest, static_cast<int>(l.size()));
        }
    }
    return *c;
}

// The rate flag multiplies the value by the iterations and divides by the time, so the value
// passed is that of one iteration. A million here means characters: 20 million coloured in 50 ms
// show as 400.
void SetCounters(benchmark::State& state, const Corpus& c) {
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(c.chars) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StateOnly(benchmark::State& state) {
    const int language = static_cast<int>(state.range(0));
    Corpus& c = CorpusOf(language);
    // The colouring call takes no language argument, and the global keeps the value of the
    // benchmark run before, so it is set before the loop.
    SourceLanguage = language;
    const int lines = c.source.LineCount();
    for (auto _ : state) {
        uint32_t s = 0;
        int count = 0;
        // The state starts at 0 and runs from line to line, as a comment opened on one line
        // colours the next; the lines cannot be taken out of order. The null block pointer with a
        // room of 0 asks for the state alone.
        for (int i = 0; i < lines; ++i)
            s = ColourCFamilyLine(c.source, s, i, nullptr, count, 0);
        benchmark::DoNotOptimize(s);
    }
    SetCounters(state, c);
}

void BM_Painting(benchmark::State& state) {
    const int language = static_cast<int>(state.range(0));
    Corpus& c = CorpusOf(language);
    SourceLanguage = language;
    const int lines = c.source.LineCount();
    // Allocated once, outside the timing, for the longest line. The room passed per line comes
    // from that line's own length, so this holds as long as BlockRoomFor never gives a shorter
    // line more room than a longer one.
    std::vector<ColourBlock> blocks(BlockRoomFor(c.longest));
    for (auto _ : state) {
        uint32_t s = 0;
        int total = 0;
        for (int i = 0; i < lines; ++i) {
            int count = 0;
            s = ColourCFamilyLine(c.source, s, i, blocks.data(), count,
                                  BlockRoomFor(c.source.LineLength(i)));
            total += count;
        }
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(total);
    }
    SetCounters(state, c);
}

// Arguments: CFamily 0, TypeScript 5, Rust 7, Python 12.
BENCHMARK(BM_StateOnly)
    ->Arg(CFamily)
    ->Arg(Python)
    ->Arg(Rust)
    ->Arg(TypeScript)
    ->Arg(Ruby)
    ->Arg(Perl)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// Keeps the same languages in the same order as the state-only list, so the two sets of results
// can be read side by side.
BENCHMARK(BM_Painting)
    ->Arg(CFamily)
    ->Arg(Python)
    ->Arg(Rust)
    ->Arg(TypeScript)
    ->Arg(Ruby)
    ->Arg(Perl)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
