/*
 * Reports the progress of long work to one process-wide sink. A Progress sends 0 when made, rising
 * percents from Show, and -1 when destroyed. The sink must be set beforehand, since a Progress
 * made without one stays hidden.
 */
#include "platform/system/progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {
namespace {

struct Sink {
    ProgressSink show;
    int intervalMs = 250;
};

Sink& TheSink() {
    static Sink sink;
    return sink;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void SetProgressSink(ProgressSink sink, int intervalMs) {
    TheSink().show = std::move(sink);
    TheSink().intervalMs = intervalMs;
}

const ProgressSink& ProgressSinkInUse() {
    return TheSink().show;
}

Progress::Progress(std::u16string_view what, std::uint64_t total, std::uint64_t shownFrom)
    : what_(what), total_(total), next_(kNever) {
    if (!TheSink().show || total == 0 || total < shownFrom)
        return;
    shown_ = true;
    shownAt_ = NowMs();
    TheSink().show(what_, 0);
    next_ = UnitsFor(1);
}

Progress::~Progress() {
    if (shown_ && TheSink().show)
        TheSink().show(what_, -1);
}

std::uint64_t Progress::UnitsFor(int percent) const {
    // Rounds up to the first unit that reaches the percent: 1% of 250 is 2.5, so 3.
    const double units = std::ceil(static_cast<double>(total_) * percent / 100.0);
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(units));
}

void Progress::Show(std::uint64_t done) {
    // Reached only at or past the next percent; 100 only once all is done.
    const double share = static_cast<double>(done) / static_cast<double>(total_);
    // The lower bound keeps the percent rising despite rounding: 29 of 100 computes as 28.999...,
    // which truncates to 28, but after 28 the clamp makes it 29.
    percent_ = done >= total_ ? 100 : std::clamp(static_cast<int>(share * 100), percent_ + 1, 99);
    next_ = percent_ >= 100 ? kNever : std::max(done + 1, UnitsFor(percent_ + 1));
    if (!TheSink().show)
        return;
    const std::int64_t now = NowMs();
    // The percent and `next_` have already moved on, so a skipped report is not repeated.
    if (now - shownAt_ < TheSink().intervalMs)
        return;  // a later percent shows once the interval has passed
    shownAt_ = now;
    TheSink().show(what_, percent_);
}

}  // namespace platform
