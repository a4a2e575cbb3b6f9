// Long work says how far it is: from 0 % to 100 % in order, each percent at
// most once, no closer together than the sink asks, and always its end.

#include "platform/system/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder {
    std::vector<int> percents;
    std::u16string what;
    explicit Recorder(int intervalMs) {
        platform::SetProgressSink(
            [this](std::u16string_view w, int percent) {
                what = std::u16string(w);
                percents.push_back(percent);
            },
            intervalMs);
    }
    ~Recorder() { platform::SetProgressSink(nullptr); }
};

void RunWork(std::uint64_t total, std::uint64_t shownFrom, std::uint64_t step) {
    platform::Progress progress(u"Working", total, shownFrom);
    for (std::uint64_t done = 0; done <= total; done += step)
        progress.Advance(done);
    progress.Advance(total);
}

TEST(Progress, EveryPercentOnceInOrderThenTheEnd) {
    struct Case {
        std::uint64_t total, step;
        std::vector<int> expected;
    };
    std::vector<int> all;
    for (int p = 0; p <= 100; ++p)
        all.push_back(p);
    all.push_back(-1);
    const Case cases[] = {
        {1000, 1, all},
        {std::uint64_t{1} << 40, std::uint64_t{1} << 28, all},  // totals far beyond 32 bits
        {4, 1, {0, 25, 50, 75, 100, -1}},                       // fewer units than percents
        {1000, 300, {0, 30, 60, 90, 100, -1}},                  // steps over several percents
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        Recorder r(0);
        RunWork(c.total, 1, c.step);
        EXPECT_EQ(r.percents, c.expected);
        EXPECT_EQ(r.what, u"Working");
    }
}

TEST(Progress, ShortWorkShowsNothingAndAnIntervalKeepsShowingsApart) {
    {
        Recorder r(0);
        RunWork(999, 1000, 1);
        EXPECT_TRUE(r.percents.empty());
    }
    {
        // Within the interval only the start and the end show.
        Recorder r(60 * 60 * 1000);
        RunWork(1000, 1, 1);
        EXPECT_EQ(r.percents, (std::vector<int>{0, -1}));
    }
    // Without a sink nothing is called.
    RunWork(1000, 1, 1);
}

TEST(Progress, WorkThatEndsEarlySaysItEnded) {
    Recorder r(0);
    {
        platform::Progress progress(u"Working", 1000, 1);
        progress.Advance(420);
    }
    EXPECT_EQ(r.percents, (std::vector<int>{0, 42, -1}));
}

}  // namespace
