#pragma once
// The lines of a buffer: a growable array of line records together with the
// storage of their texts. This is the low-level container; CTextBuffer says
// what the lines mean. The records sit in a gap array, so adding or removing
// lines moves only the records between the previous edit and this one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "buffer/gaparray.h"

struct LineRecord {
    char16_t* Text = nullptr;  // exactly Length units are valid; not terminated
    std::int32_t Length = 0;
    // Units the line may hold before an append reallocates: (n / 16 + 1) * 16
    // for a line created with n units, growing the same way.
    std::int32_t Capacity = 0;
    std::uint32_t Flags = 0;  // bookmark bits
    // Text is an exact-size slice of the bulk storage a load fills, not an
    // allocation of its own: a loaded file costs two bytes per character plus
    // the record. The first append moves the line to storage of Capacity units,
    // so Capacity and the growth rule read the same as for any other line.
    std::uint32_t Pooled = 0;
};

class LineArray {
  public:
    LineArray() = default;
    ~LineArray();
    LineArray(const LineArray&) = delete;
    LineArray& operator=(const LineArray&) = delete;

    // The smallest multiple of 16 strictly greater than n: even an empty line
    // owns 16 units, and typing rarely reallocates.
    static std::int32_t CapacityFor(std::int64_t n);

    int Size() const { return static_cast<int>(records_.Size()); }
    bool Empty() const { return records_.Empty(); }
    LineRecord& operator[](int i) { return records_[static_cast<std::size_t>(i)]; }
    const LineRecord& operator[](int i) const { return records_[static_cast<std::size_t>(i)]; }

    // Frees every text and the bulk storage; no records remain.
    void Clear();
    void Reserve(std::size_t count);

    // Appends a line holding a copy of `count` units.
    void PushBack(const char16_t* text, std::int32_t count);
    // Inserts `count` lines at `at`, line i holding a copy of the units
    // [texts[i], texts[i] + lengths[i]).
    void InsertLines(int at, int count, const char16_t* const* texts, const std::int32_t* lengths);
    // Removes lines [at, at + count) and frees their texts.
    void EraseLines(int at, int count);

    // Makes room for `units` units in a line (its own storage, not pooled),
    // keeping its text; may throw std::bad_alloc, leaving the line as it was.
    void ReserveText(LineRecord& line, std::int64_t units);
    // Appends units to a line, reallocating when Capacity is exceeded.
    void AppendText(LineRecord& line, const char16_t* text, std::int32_t count);

    // Bulk storage for a load: room for `units` units that the caller fills and
    // then hands to AddPooledLine with the number of units it wrote.
    char16_t* PoolSpace(std::size_t units);
    void AddPooledLine(char16_t* text, std::int32_t length);
    // For an array that one of several threads fills at once with the
    // lines of about `bytes` bytes. Its pages are not asked for ahead of the
    // lines (the system then makes them present on each thread in parallel),
    // and its storage comes in full-size blocks from the start, which the
    // system takes back whole when they are freed (small ones would stay in
    // the thread's heap).
    void PrepareForParallelFill(std::size_t bytes);

    // Joining a load made in parts: OpenLines adds `count` uninitialised
    // lines at the end and returns them (contiguous until the next change);
    // each part moves its records there with MoveRecordsTo (parts may do so
    // at once, on threads of their own), and then hands its bulk storage over
    // with TakeStorage, one part at a time.
    LineRecord* OpenLines(std::size_t count);
    void MoveRecordsTo(LineRecord* slots);
    void TakeStorage(LineArray& other);

  private:
    static void FreeText(LineRecord& line);

    GapArray<LineRecord> records_;

    std::vector<std::unique_ptr<char16_t[]>> pool_;
    char16_t* poolNext_ = nullptr;
    std::size_t poolLeft_ = 0;
    char16_t* poolReady_ = nullptr;  // the pages before this are present
    std::size_t poolChunk_ = 0;
    bool prefault_ = true;
};
