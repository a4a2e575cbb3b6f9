// Colouring speed over about 100 MB of generated C source held as UTF-16
// lines: the state-only pass (what scrolling from the top to the end costs),
// the painting pass, and a baseline that only reads every character of every
// line through the same line source.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "syntax/c_family_parser.h"
#include "syntax/colour_model.h"
#include "syntax/line_source.h"

namespace {

// Generates about 100 million characters of C-like text once and times three walks over it: the
// parser returning only line states, the parser filling colour blocks, and a plain read of each
// character as the floor to compare with. SourceGenerator makes the lines from a fixed seed, and
// TheCorpus keeps them for all three benchmarks. The parser passes carry the state from line to
// line, so they must go from the first line to the last. SetCounters reports throughput and time
// per line.
constexpr size_t kTargetChars = 100u * 1000u * 1000u;

// Widens byte by byte, which is right for ASCII only: where char is signed, a byte above 0x7F
// would turn into a unit such as 0xFFE9. The generator produces ASCII alone.
std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// All methods draw from one random sequence, so adding or removing a single Pick changes all text
// after it and makes timings hard to compare with earlier ones.
class SourceGenerator {
  public:
    explicit SourceGenerator(uint32_t seed) : rng_(seed) {}

    std::vector<std::u16string> Generate(size_t targetChars) {
        size_t chars = 0;
        std::vector<std::u16string> lines;
        // Whole units are added until the target is reached, so the last one may run past it. Line
        // ends are not counted.
        while (chars < targetChars) {
            for (const std::string& l : Unit()) {
                chars += l.size();
                lines.push_back(U16(l));
            }
        }
        return lines;
    }

  private:
    // Gives 0 to n - 1; n must be positive. The cast keeps the remainder unsigned.
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    // Half the names get a second part and a quarter a number from 0 to 99, giving forms such as
    // buffer, line_count or node_next57.
    std::string Name() {
        static const char* const parts[] = {"buffer", "line",  "count", "item", "node",  "index",
                                            "text",   "width", "state", "next", "first", "total"};
        std::string s = parts[Pick(12)];
        if (Pick(2))
            s += std::string("_") + parts[Pick(12)];
        if (Pick(4) == 0)
            s += std::to_string(Pick(100));
        return s;
    }
    std::string Type() {
        static const char* const types[] = {"int",          "unsigned", "char*",
                                            "const char*",  "long",     "size_t",
                                            "struct node*", "double",   "bool"};
        // The argument must match the number of entries in the table.
        return types[Pick(9)];
    }
    // Yields hexadecimal, decimal and exponent forms, so that number scanning meets more than
    // plain digits.
    std::string Number() {
        switch (Pick(4)) {
            case 0:
                return "0x" + std::string("1F");
            case 1:
                return std::to_string(Pick(1000));
            case 2:
                return "1e" + std::to_string(Pick(9));
            default:
                return std::to_string(Pick(10));
        }
    }
    // C++ leaves open in which order the calls inside one + expression run. The text is therefore
    // repeatable for one build, but another compiler may place the names differently.
    std::string Statement(const std::string& indent) {
        switch (Pick(9)) {
            case 0:
                return indent + Name() + " = " + Name() + " + " + Number() + ";";
            case 1:
                return indent + "printf(\"" + Name() + " %d: %s\\n\", " + Name() + ", " + Name() +
                       ");";
            case 2:
                return indent + "if (" + Name() + "[" + Name() + "] == '\\n') {";
            case 3:
                return indent + Type() + " " + Name() + " = " + Number() + ";  // " + Name() +
                       " of the " + Name();
            case 4:
                return indent + "for (i = 0; i < " + Name() + "; ++i) {";
            case 5:
                return indent + "return " + Name() + "(" + Name() + ", sizeof(" + Type() + "));";
            case 6:
                return indent + "/* " + Name() + " may be null here */";
            case 7:
                return indent + "}";
            default:
                return indent + Name() + "->" + Name() + " = '" +
                       static_cast<char>('a' + Pick(26)) + "';";
        }
    }

    std::vector<std::string> Unit() {
        std::vector<std::string> out;
        // Comment block, preprocessor group and array each come up one time in six; the default
        // takes the other three values, so half the units are functions.
        switch (Pick(6)) {
            case 0:
                out.push_back("/*");
                out.push_back(" * " + Name() + ": keeps the " + Name() + " and the " + Name() +
                              ".");
                out.push_back(" * Returns the number of " + Name() + " written, or -1.");
                out.push_back(" */");
                break;
            case 1:
                out.push_back("#include <" + Name() + ".h>");
                out.push_back("#define " + Name() + "_MAX " + Number());
                // The trailing backslash continues the directive, so the next line must follow
                // directly.
                out.push_back("#define " + Name() + "(a, b) \\");
                out.push_back("    ((a) < (b) ? (a) : (b))");
                break;
            case 2:
                out.push_back("static " + Type() + " " + Name() + "[" + Number() + "];");
                out.push_back("");
                break;
            default: {
                out.push_back(Type() + " " + Name() + "(" + Type() + " " + Name() + ", " + Type() +
                              " " + Name() + ")");
                out.push_back("{");
                const int n = 4 + Pick(16);
                for (int k = 0; k < n; ++k)
                    out.push_back(Statement(Pick(3) ? "    " : "\t\t"));
                out.push_back("}");
                out.push_back("");
            }
        }
        return out;
    }

    std::mt19937 rng_;
};

struct Corpus {
    VectorLineSource source;
    size_t chars = 0;
    int longest = 0;
};

Corpus& TheCorpus() {
    // The lambda runs once, on the first call, so whichever benchmark runs first builds the text
    // before its timed loop starts.
    static Corpus corpus = [] {
        Corpus c;
        c.source = VectorLineSource(SourceGenerator(12345u).Generate(kTargetChars));
        for (const std::u16string& l : c.source.Lines()) {
            c.chars += l.size();
            c.longest = std::max(c.longest, static_cast<int>(l.size()));
        }
        return c;
    }();
    return corpus;
}

void SetCounters(benchmark::State& state, const Corpus& c) {
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(c.chars) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    // kInvert turns lines per second into seconds per line: 4 million lines in 0.2 s give 50 ns.
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(c.source.LineCount()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline: every character of every line read through the line source.
void BM_ReadEveryCharacter(benchmark::State& state) {
    Corpus& c = TheCorpus();
    // The reference to the base class makes these calls use the same virtual interface through
    // which the parser reads its lines.
    LineSource& source = c.source;
    const int lines = c.source.LineCount();
    for (auto _ : state) {
        // May wrap, which is well defined for unsigned values; the sum only keeps the reads from
        // being optimised away.
        uint32_t sum = 0;
        for (int i = 0; i < lines; ++i) {
            const int n = source.LineLength(i);
            const char16_t* t = source.LineText(i);
            for (int k = 0; k < n; ++k)
                sum += t[k];
        }
        benchmark::DoNotOptimize(sum);
    }
    SetCounters(state, c);
}

void BM_StateOnlyPass(benchmark::State& state) {
    Corpus& c = TheCorpus();
    // The parser works by this shared setting, so it is set before the first line is coloured.
    SourceLanguage = CFamily;
    const int lines = c.source.LineCount();
    for (auto _ : state) {
        // Each iteration starts again at the top of the text with state 0.
        uint32_t s = 0;
        int count = 0;
        for (int i = 0; i < lines; ++i)
            s = ColourCFamilyLine(c.source, s, i, nullptr, count, 0);
        benchmark::DoNotOptimize(s);
    }
    SetCounters(state, c);
}

void BM_PaintingPass(benchmark::State& state) {
    Corpus& c = TheCorpus();
    SourceLanguage = CFamily;
    const int lines = c.source.LineCount();
    // One buffer for the longest line serves all lines, which keeps allocation out of the timed
    // loop.
    std::vector<ColourBlock> blocks(BlockRoomFor(c.longest));
    for (auto _ : state) {
        uint32_t s = 0;
        int total = 0;
        for (int i = 0; i < lines; ++i) {
            // Each line's blocks overwrite those of the line before, so the count starts afresh
            // and total gathers the sum.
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

BENCHMARK(BM_ReadEveryCharacter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StateOnlyPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PaintingPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
