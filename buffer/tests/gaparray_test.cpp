// The gap array against a plain vector: random insertions, removals and
// resizes at random places, every element compared after each step.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "buffer/gaparray.h"

namespace {

TEST(GapArrayTest, FollowsAVectorThroughRandomEdits) {
    GapArray<int> gaps;
    std::vector<int> model;
    std::mt19937 rng(11);
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
        // The modulus is size + 1, so the place may also be just past the last element, and an
        // empty model still gives 0 instead of a division by zero.
        const std::size_t at = rng() % (model.size() + 1);
        switch (rng() % 5) {
            case 0:
            case 1: {
                const std::size_t count = rng() % 40;
                // Insert hands back the start of the opened run, and the test fills it through
                // that pointer.
                int* opened = gaps.Insert(at, count);
                for (std::size_t i = 0; i < count; ++i) {
                    opened[i] = next;
                    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at + i), next++);
                }
                break;
            }
            case 2: {
                // Counts reach up to everything from the place on; at the very end the modulus is
                // 1 and the removal is empty.
                const std::size_t count = rng() % (model.size() - at + 1);
                gaps.Erase(at, count);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                            model.begin() + static_cast<std::ptrdiff_t>(at + count));
                break;
            }
            case 3:
                gaps.PushBack(next);
                model.push_back(next++);
                break;
            default: {
                // The new size lies between 0 and size + 49, so this both shrinks and grows. The
                // fill of -7 stands out because next counts up from 0.
                const std::size_t size = rng() % (model.size() + 50);
                gaps.Resize(size, -7);
                model.resize(size, -7);
                break;
            }
        }
        ASSERT_EQ(gaps.Size(), model.size()) << "step " << step;
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(gaps[i], model[i]) << "step " << step << " index " << i;
        if (!model.empty()) {
            // Writing through an index reaches the same element.
            const std::size_t i = rng() % model.size();
            gaps[i] = model[i] = next++;
        }
    }
    gaps.Clear();
    EXPECT_TRUE(gaps.Empty());
}

}  // namespace
