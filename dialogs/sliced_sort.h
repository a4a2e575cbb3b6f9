#pragma once
// A stable merge sort done a slice at a time, so that a loop can sort a
// million items between two looks at its input. The order is that of
// std::stable_sort with the same comparison.
//
//   SlicedSort<int, std::less<int>> sort(std::move(items), {});
//   while (!sort.Step(4096)) { ... handle input ... }
//   items = sort.Take();

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T, class Less>
class SlicedSort {
  public:
    SlicedSort() = default;
    SlicedSort(std::vector<T> items, Less less) : a_(std::move(items)), less_(std::move(less)) {
        b_.resize(a_.size());
    }

    // Does about `budget` items' worth of work; true when the sort is done.
    bool Step(std::size_t budget) {
        const std::size_t n = a_.size();
        while (budget > 0 && width_ < n) {
            if (width_ == 0) {
                // First pass: short runs sorted in place.
                const std::size_t end = std::min(n, pos_ + kRun);
                std::stable_sort(a_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                 a_.begin() + static_cast<std::ptrdiff_t>(end), less_);
                budget -= std::min(budget, end - pos_);
                pos_ = end;
                if (pos_ == n)
                    NextPass(kRun);
                continue;
            }
            // Merging the runs at pos_ and pos_ + width_ into b_.
            const std::size_t mid = std::min(n, pos_ + width_);
            const std::size_t end = std::min(n, pos_ + 2 * width_);
            if (!merging_) {
                i_ = pos_;
                j_ = mid;
                out_ = pos_;
                merging_ = true;
            }
            std::size_t left = budget;
            while (left > 0 && i_ < mid && j_ < end) {
                // Ties take the left run's item first: stable.
                b_[out_++] = less_(a_[j_], a_[i_]) ? std::move(a_[j_++]) : std::move(a_[i_++]);
                --left;
            }
            if (i_ == mid || j_ == end) {
                std::move(a_.begin() + static_cast<std::ptrdiff_t>(i_),
                          a_.begin() + static_cast<std::ptrdiff_t>(mid),
                          b_.begin() + static_cast<std::ptrdiff_t>(out_));
                out_ += mid - i_;
                std::move(a_.begin() + static_cast<std::ptrdiff_t>(j_),
                          a_.begin() + static_cast<std::ptrdiff_t>(end),
                          b_.begin() + static_cast<std::ptrdiff_t>(out_));
                left -= std::min(left, (mid - i_) + (end - j_));
                merging_ = false;
                pos_ = end;
                if (pos_ == n) {
                    a_.swap(b_);
                    NextPass(2 * width_);
                }
            }
            budget = left;
        }
        return Done();
    }

    bool Done() const { return width_ >= a_.size(); }
    // How far the sort has come, 0 to 1.
    double Progress() const {
        if (Done())
            return 1.0;
        std::size_t passes = 1, done = width_ == 0 ? 0 : 1;
        for (std::size_t w = kRun; w < a_.size(); w *= 2) {
            ++passes;
            if (w < width_)
                ++done;
        }
        return (static_cast<double>(done) +
                static_cast<double>(pos_) / static_cast<double>(a_.size())) /
               static_cast<double>(passes);
    }
    // The sorted items, once Done; the sort is left empty.
    std::vector<T> Take() {
        b_.clear();
        b_.shrink_to_fit();
        width_ = pos_ = 0;
        return std::move(a_);
    }

  private:
    static constexpr std::size_t kRun = 32;
    void NextPass(std::size_t width) {
        width_ = width;
        pos_ = 0;
    }

    std::vector<T> a_, b_;
    Less less_{};
    std::size_t width_ = 0;  // 0: the first pass; then the length of the runs being merged
    std::size_t pos_ = 0;
    std::size_t i_ = 0, j_ = 0, out_ = 0;
    bool merging_ = false;
};
