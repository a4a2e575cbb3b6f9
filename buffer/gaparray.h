#pragma once
// GapArray: an array of trivially copyable elements with a gap at the place
// of the last insertion or removal. Inserting or removing near that place
// moves only the elements between the old and the new place, so a run of
// edits at one spot of a file of millions of lines never moves the whole
// array; an element is still found by index in constant time.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <typename T>
class GapArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    GapArray() = default;
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): the low-level container
    ~GapArray() { std::free(data_); }
    GapArray(const GapArray&) = delete;
    GapArray& operator=(const GapArray&) = delete;

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i < gapStart_ ? i : i + GapLength()]; }
    const T& operator[](std::size_t i) const { return data_[i < gapStart_ ? i : i + GapLength()]; }

    void Clear() {
        // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): the low-level container
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = gapStart_ = 0;
    }

    // Room for `count` elements in all, without moving anything later.
    void Reserve(std::size_t count) {
        if (count > capacity_)
            Regrow(count);
    }

    // Opens `count` elements at `at` and returns them, contiguous and
    // uninitialised; valid until the next change.
    T* Insert(std::size_t at, std::size_t count) {
        if (count > GapLength())
            Regrow(std::max({size_ + count, capacity_ + capacity_ / 2, std::size_t{16}}));
        MoveGap(at);
        T* opened = data_ + gapStart_;
        gapStart_ += count;
        size_ += count;
        return opened;
    }

    void Erase(std::size_t at, std::size_t count) {
        if (count == 0)
            return;
        MoveGap(at + count);
        gapStart_ -= count;
        size_ -= count;
    }

    void PushBack(const T& value) { *Insert(size_, 1) = value; }

    // Copies the elements, in order, to `out` (room for Size() of them).
    void CopyTo(T* out) const {
        if (gapStart_ > 0)
            std::memcpy(out, data_, gapStart_ * sizeof(T));
        if (size_ > gapStart_)
            std::memcpy(out + gapStart_, data_ + gapStart_ + GapLength(),
                        (size_ - gapStart_) * sizeof(T));
    }

    // Makes the size `count`: new elements at the end are `fill`.
    void Resize(std::size_t count, const T& fill) {
        if (count < size_) {
            Erase(count, size_ - count);
        } else if (count > size_) {
            const std::size_t added = count - size_;
            std::fill_n(Insert(size_, added), added, fill);
        }
    }

  private:
    std::size_t GapLength() const { return capacity_ - size_; }

    // Places the gap so that it starts at element `at`.
    void MoveGap(std::size_t at) {
        const std::size_t gap = GapLength();
        if (at < gapStart_)
            std::memmove(data_ + at + gap, data_ + at, (gapStart_ - at) * sizeof(T));
        else if (at > gapStart_)
            std::memmove(data_ + gapStart_, data_ + gapStart_ + gap, (at - gapStart_) * sizeof(T));
        gapStart_ = at;
    }

    // A new capacity; the gap stays where it is and takes the new room.
    void Regrow(std::size_t capacity) {
        const std::size_t tail = size_ - gapStart_;
        // realloc lets large arrays grow by remapping instead of copying, and
        // untouched capacity costs no memory.
        // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): the low-level container
        T* grown = static_cast<T*>(std::realloc(data_, capacity * sizeof(T)));
        if (grown == nullptr)
            throw std::bad_alloc();  // the array is as it was
        data_ = grown;
        if (tail > 0)
            std::memmove(data_ + capacity - tail, data_ + capacity_ - tail, tail * sizeof(T));
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t gapStart_ = 0;  // elements [gapStart_, gapStart_ + GapLength()) are the gap
};
