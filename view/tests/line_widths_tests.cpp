// The widths of lines and the widest line against a plain model: random
// measurements, changed lines and replaced line ranges, with widths on both
// sides of the point where counting switches from the array to the map.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "view/line_widths.h"

namespace {

TEST(LineWidthsTest, WidestLineFollowsEveryChange) {
    LineWidths widths;
    std::vector<int> model(20, -1);
    widths.Reset(20);
    std::mt19937 rng(5);
    const int samples[] = {0, 1, 7, 80, 4095, 4096, 4097, 100000, 5000000};
    auto width = [&] {
        return rng() % 3 == 0 ? samples[rng() % std::size(samples)] : static_cast<int>(rng() % 200);
    };
    for (int step = 0; step < 4000; ++step) {
        const int size = static_cast<int>(model.size());
        const int line = static_cast<int>(rng() % static_cast<unsigned>(std::max(size, 1)));
        switch (rng() % 4) {
            case 0:
            case 1:
                if (size > 0) {
                    const int w = width();
                    widths.Set(line, w);
                    model[static_cast<std::size_t>(line)] = w;
                }
                break;
            case 2:
                if (size > 0) {
                    widths.Drop(line);
                    model[static_cast<std::size_t>(line)] = -1;
                }
                break;
            default: {
                const int at = static_cast<int>(rng() % static_cast<unsigned>(size + 1));
                const int removed = static_cast<int>(rng() % static_cast<unsigned>(size - at + 1));
                const int added = static_cast<int>(rng() % 4);
                widths.Replace(at, removed, added);
                model.erase(model.begin() + at, model.begin() + at + removed);
                model.insert(model.begin() + at, static_cast<std::size_t>(added), -1);
                break;
            }
        }
        ASSERT_EQ(widths.Size(), static_cast<int>(model.size())) << "step " << step;
        const bool complete = std::count(model.begin(), model.end(), -1) == 0;
        ASSERT_EQ(widths.Complete(), complete) << "step " << step;
        for (int i = 0; i < widths.Size(); ++i)
            ASSERT_EQ(widths.Known(i), model[static_cast<std::size_t>(i)]) << "step " << step;
        // Every line measured from time to time, so the widest is checked
        // through many changes.
        if (rng() % 8 == 0) {
            for (int i = 0; i < widths.Size(); ++i) {
                if (model[static_cast<std::size_t>(i)] == -1) {
                    model[static_cast<std::size_t>(i)] = width();
                    widths.Set(i, model[static_cast<std::size_t>(i)]);
                }
            }
        }
        if (widths.Complete()) {
            const int widest = model.empty() ? 0 : *std::max_element(model.begin(), model.end());
            ASSERT_EQ(widths.Widest(), widest) << "step " << step;
        }
    }
}

}  // namespace
