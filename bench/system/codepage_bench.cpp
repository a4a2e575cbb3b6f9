// Speed of the code page on file text, line by line as loading and saving use
// it, each beside a baseline measured in the same run: a plain copy of the same
// bytes and a plain widening (or narrowing) loop that knows no code page.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/system/codepage.h"

namespace {

using platform::CodePage;

// Realistic C source; with `accents`, one comment line in four carries
// non-ASCII text (UTF-8 or Windows-1252 bytes, as `page` says).
std::string MakeSource(std::size_t size, bool accents, CodePage page) {
    static const char* const kWords[] = {"count",  "index",  "buffer", "state", "value",
                                         "length", "total",  "item",   "entry", "node",
                                         "result", "offset", "flags",  "next"};
    // The same 12 characters take 17 bytes in UTF-8 and 12 in Windows-1252. The literals are split
    // before the e because a hexadecimal escape would otherwise take that letter as another digit.
    const std::string accented = page == CodePage::Utf8 ? "Gr\xC3\xB6\xC3\x9F"
                                                          "e \xE2\x80\x93 caf\xC3\xA9"
                                                        : "Gr\xF6\xDF"
                                                          "e \x96 caf\xE9";
    std::mt19937 rng(7);
    auto word = [&] { return std::string(kWords[rng() % 14]); };
    std::string out;
    out.reserve(size + 256);
    int serial = 0;
    while (out.size() < size) {
        // The serial number makes every function name different.
        out += "static int " + word() + "_" + std::to_string(serial++) +
               "(struct context *ctx, int " + word() + ")\n{\n    int i, err = 0;\n\n";
        for (int n = 4 + static_cast<int>(rng() % 10); n > 0; --n) {
            switch (rng() % 6) {
                case 0:
                    out += "    " + word() + " = " + word() + " + " + std::to_string(rng() % 100) +
                           ";\n";
                    break;
                case 1:
                    out += "    if (" + word() + " == NULL || " + word() +
                           " < 0)\n        return -EINVAL;\n";
                    break;
                case 2:
                    // The second draw happens only when accents is true, so from the first such
                    // comment on the accented text follows another random sequence than the plain
                    // one.
                    out += "    /* " + word() + " must not change while " + word() + " is held" +
                           (accents && rng() % 4 == 0 ? " (" + accented + ")" : std::string()) +
                           ". */\n";
                    break;
                case 3:
                    out += "    for (i = 0; i < ctx->" + word() + "; i++)\n        " + word() +
                           "[i] = " + word() + "(ctx, i);\n";
                    break;
                case 4:
                    out += "    printf(\"%s: %d\\n\", \"" + word() + "\", " + word() + ");\n";
                    break;
                default:
                    out += "    ctx->" + word() + " += sizeof(struct " + word() + ");\n";
                    break;
            }
        }
        out += "    return err;\n}\n\n";
    }
    // Cuts to the exact size, so the text may end in the middle of a line.
    out.resize(size);
    return out;
}

struct Lines {
    std::string bytes;
    // Offsets rather than pointers, so they stay right when the string is moved into the cache.
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // offset, length, without LF
};

// Builds each combination once and finds it again by key. The reference is good only until a new
// combination is added, because the growing vector moves its entries; callers fetch it anew on
// each run.
const Lines& Input(std::size_t size, bool accents, CodePage page) {
    static std::vector<std::pair<std::string, Lines>> cache;
    std::string key = std::to_string(size) + (accents ? "a" : "") + std::to_string(int(page));
    for (auto& [k, v] : cache) {
        if (k == key)
            return v;
    }
    Lines lines;
    lines.bytes = MakeSource(size, accents, page);
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.bytes.size(); ++i) {
        if (lines.bytes[i] == '\n') {
            lines.spans.emplace_back(start, i - start);
            start = i + 1;
        }
    }
    // What follows the last LF is a line too, possibly an empty one, so there is one span more
    // than there are LFs. "ab\ncd" gives (0, 2) and (3, 2).
    lines.spans.emplace_back(start, lines.bytes.size() - start);
    cache.emplace_back(key, std::move(lines));
    return cache.back().second;
}

constexpr std::size_t k100MB = 100u << 20;

CodePage PageOf(const benchmark::State& state) {
    // The second benchmark argument: zero is UTF-8, anything else Windows-1252.
    return state.range(1) ? CodePage::Windows1252 : CodePage::Utf8;
}

// ---- Decoding: bytes of each line -> UTF-16, into one pool as the loader does ----

void BM_DecodeLines(benchmark::State& state) {
    const CodePage page = PageOf(state);
    const Lines& in = Input(k100MB, state.range(0) != 0, page);
    // One unit per byte is enough: Windows-1252 maps byte to unit, and UTF-8 needs at least as
    // many bytes as UTF-16 units, four bytes becoming two units at most.
    std::vector<char16_t> pool(in.bytes.size());
    for (auto _ : state) {
        std::size_t o = 0;
        // The return value is the number of units written, so the lines are packed without gaps
        // even where several bytes become one character.
        for (auto [off, len] : in.spans)
            o += platform::DecodeBytes(page, in.bytes.data() + off, len, pool.data() + o);
        benchmark::DoNotOptimize(o);
        // Makes the compiler treat the pool as read, so the writes to it cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Counts the input bytes including the LFs, which are skipped; the two baselines count alike,
    // so the rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.bytes.size()));
}

void BM_WidenLinesBaseline(benchmark::State& state) {
    const Lines& in = Input(k100MB, state.range(0) != 0, PageOf(state));
    std::vector<char16_t> pool(in.bytes.size());
    for (auto _ : state) {
        std::size_t o = 0;
        for (auto [off, len] : in.spans) {
            // Through unsigned char, 0xE9 widens to 0x00E9; a signed char would give 0xFFE9.
            const auto* src = reinterpret_cast<const unsigned char*>(in.bytes.data() + off);
            char16_t* dst = pool.data() + o;
            for (std::size_t i = 0; i < len; ++i)
                dst[i] = src[i];
            o += len;
        }
        benchmark::DoNotOptimize(o);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.bytes.size()));
}

void BM_CopyLinesBaseline(benchmark::State& state) {
    const Lines& in = Input(k100MB, state.range(0) != 0, PageOf(state));
    std::vector<char> pool(in.bytes.size());
    for (auto _ : state) {
        std::size_t o = 0;
        for (auto [off, len] : in.spans) {
            // Copied line by line, not as one block, so that the baseline bears the same cost per
            // line as decoding.
            std::memcpy(pool.data() + o, in.bytes.data() + off, len);
            o += len;
        }
        benchmark::DoNotOptimize(o);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.bytes.size()));
}

// ---- Encoding: UTF-16 lines -> bytes, into a write buffer as saving does ----

struct WideLines {
    std::u16string text;
    // Offset and length in UTF-16 units, not bytes.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
};

// Decodes the byte input once per combination. Empty spans mark an entry not yet built; this works
// because Input yields at least one span.
const WideLines& WideInput(bool accents, CodePage page) {
    static WideLines cache[2][2];
    WideLines& w = cache[accents][page == CodePage::Windows1252];
    if (!w.spans.empty())
        return w;
    const Lines& in = Input(k100MB, accents, page);
    // Sized by the byte count as an upper bound; with accents in UTF-8 the tail after the last
    // span stays unused.
    w.text.resize(in.bytes.size());
    for (auto [off, len] : in.spans) {
        // Each line starts where the previous one ended, and the first at 0.
        std::size_t o = w.spans.empty() ? 0 : w.spans.back().first + w.spans.back().second;
        std::size_t n = platform::DecodeBytes(page, in.bytes.data() + off, len, w.text.data() + o);
        w.spans.emplace_back(o, n);
    }
    return w;
}

constexpr std::size_t kWriteBlock = 1u << 16;

void BM_EncodeLines(benchmark::State& state) {
    const CodePage page = PageOf(state);
    const WideLines& in = WideInput(state.range(0) != 0, page);
    std::vector<char> block(kWriteBlock * 4);
    // Declared outside the loop because the byte count below needs it, and reset in each iteration
    // so that it holds the output of one pass.
    std::size_t total = 0;
    for (auto _ : state) {
        std::size_t used = 0;
        total = 0;
        for (auto [off, len] : in.spans) {
            // A UTF-16 unit takes at most 3 bytes in UTF-8, plus 1 for the LF. When that might not
            // fit, the block counts as written and is filled from the start again. The block holds
            // 262,144 bytes, so one line may have at most 87,381 units; the generated lines are
            // far shorter.
            if (used + 3 * len + 1 > block.size()) {
                total += used;
                used = 0;
            }
            used += platform::EncodeText(page, in.text.data() + off, len, block.data() + used);
            // The spans leave out the LF, so it is added again here.
            block[used++] = '\n';
        }
        // Adds the last, partly filled block.
        total += used;
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

void BM_NarrowLinesBaseline(benchmark::State& state) {
    const WideLines& in = WideInput(state.range(0) != 0, PageOf(state));
    std::vector<char> block(kWriteBlock * 4);
    std::size_t total = 0;
    for (auto _ : state) {
        std::size_t used = 0;
        total = 0;
        for (auto [off, len] : in.spans) {
            // One byte per unit here, so the test needs no factor of 3.
            if (used + len + 1 > block.size()) {
                total += used;
                used = 0;
            }
            const char16_t* src = in.text.data() + off;
            char* dst = block.data() + used;
            for (std::size_t i = 0; i < len; ++i)
                dst[i] = static_cast<char>(src[i]);
            used += len;
            block[used++] = '\n';
        }
        total += used;
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    // Counts bytes produced. For accented UTF-8 that is less than BM_EncodeLines puts out, so each
    // rate refers to its own output.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

// Arguments: {non-ASCII comments, code page (0 UTF-8, 1 Windows-1252)}.
void Cases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"accents", "cp1252"});
    // The order is fixed by the readers: range(0) is the accents switch, range(1) the code page.
    b->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CopyLinesBaseline)->Apply(Cases);
BENCHMARK(BM_WidenLinesBaseline)->Apply(Cases);
BENCHMARK(BM_DecodeLines)->Apply(Cases);
BENCHMARK(BM_NarrowLinesBaseline)->Apply(Cases);
BENCHMARK(BM_EncodeLines)->Apply(Cases);

}  // namespace

BENCHMARK_MAIN();
