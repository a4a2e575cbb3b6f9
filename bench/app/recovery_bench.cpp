// What the UI thread pays for a whole recovery copy, beside its baseline
// measured in the same run. It takes one only when the file a text was
// loaded from changed on disk before the first copy (otherwise it hands over
// the edits alone: see recovery_pause_bench.cpp for what a tick costs then).
//
//   RecoveryCopy     the bytes of the copy of a 200,000-line text (6.8 million
//                    characters), taken from the buffer
//     vs PlainCopy   the same lines appended to one string (a bare copy)
//
// Writing the copy to the disk is the worker thread's and is not measured.

#include <benchmark/benchmark.h>

#include <string>

#include "app/recovery_keeper.h"
#include "buffer/lineend.h"
#include "buffer/textbuffer.h"

namespace {

constexpr int kLines = 200000;

const CTextBuffer& Text() {
    static CTextBuffer b;
    static const bool filled = [] {
        b.InitEmpty(LINEEND_CRLF);
        std::u16string text;
        for (int i = 0; i < kLines; ++i)
            text +=
                u"    int value" + std::u16string(1, u'0' + i % 10) + u" = compute(a, b, c);\r\n";
        int endLine = 0, endChar = 0;
        return b.InsertAt(nullptr, 0, 0, text, endLine, endChar);
    }();
    (void)filled;
    return b;
}

void RecoveryCopy(benchmark::State& state) {
    const CTextBuffer& b = Text();
    for (auto _ : state) {
        std::string bytes = CRecoveryKeeper::Encode(b, u"\\My Documents\\big.cpp");
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(RecoveryCopy)->Unit(benchmark::kMillisecond);

void PlainCopy(benchmark::State& state) {
    const CTextBuffer& b = Text();
    for (auto _ : state) {
        std::u16string all;
        for (int i = 0; i < b.LineCount(); ++i)
            all += b.LineView(i);
        benchmark::DoNotOptimize(all.data());
    }
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
