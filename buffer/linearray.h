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
    // Length UTF-16 units; or, for a single-byte line, Length bytes below
    // 0x80, one a character (a line of a file read with only such
    // characters costs one byte a character). Not terminated.
    void* Data = nullptr;
    std::int32_t Length = 0;
    // Units the line may hold before an append reallocates: (n / 16 + 1) * 16
    // for a line created with n units, growing the same way.
    std::int32_t Capacity = 0;
    std::uint32_t Flags = 0;  // bookmark bits
    // Data is an exact-size slice of the bulk storage a load fills, not an
    // allocation of its own. The first append moves the line to storage of
    // Capacity units, so Capacity and the growth rule read the same as for
    // any other line.
    std::uint16_t Pooled = 0;
    std::uint16_t SingleByte = 0;

    // The units of a line that is not single-byte.
    char16_t* Units() const { return static_cast<char16_t*>(Data); }
    const char* Bytes() const { return static_cast<const char*>(Data); }
};

class LineArray {
  public:
    LineArray() = default;
    ~LineArray();
    LineArray(const LineArray&) = delete;
    LineArray& operator=(const LineArray&) = delete;

    // The longest single-byte line: a longer one is kept as units, since its
    // first reader (the painting) would widen it anyway, and no reader's
    // scratch copy of a line grows beyond this.
    static constexpr std::size_t kMostSingleByte = std::size_t{1} << 18;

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
    // [texts[i], texts[i] + lengths[i]). Every text is allocated before the
    // first record changes: out of memory (std::bad_alloc) changes nothing.
    void InsertLines(int at, int count, const char16_t* const* texts, const std::int32_t* lengths);
    // Removes lines [at, at + count) and frees their texts.
    void EraseLines(int at, int count);

    // Units from bytes below 0x80 (any byte, as its value), and whether
    // units are all below 0x80; sixteen at a time where the processor can.
    static void WidenBytes(const char* bytes, std::size_t count, char16_t* out);
    static bool AllBelow80(const char16_t* units, std::size_t count);

    // A new text for a line that is replaced whole, made before the line
    // changes (it may throw std::bad_alloc; nothing has changed then) and
    // then put in with Install, or given back with Discard. It is kept as
    // compactly as a loaded line: exact size in the bulk storage, in one byte
    // a character where every unit is below 0x80.
    LineRecord Prepare(const char16_t* text, std::int32_t length);
    // The line takes the prepared text; its old text is freed, its flags stay.
    void Install(LineRecord& line, const LineRecord& prepared);
    void Discard(LineRecord& prepared) { FreeText(prepared); }

    // A single-byte line becomes a line of units (in the bulk storage when
    // it is short), with the same characters; any other line stays as it is.
    // May throw std::bad_alloc, leaving the line as it was.
    void Widen(LineRecord& line);
    // Makes room for `units` units in a line (of units, in storage of its
    // own), keeping its text; may throw std::bad_alloc, leaving the line as
    // it was.
    void ReserveText(LineRecord& line, std::int64_t units);
    // Appends units to a line, reallocating when Capacity is exceeded.
    void AppendText(LineRecord& line, const char16_t* text, std::int32_t count);

    // Bulk storage for a load: room for `bytes` bytes (aligned for units
    // when `units` is true) that the caller fills and then hands to
    // AddPooledLine with the length it wrote.
    void* PoolSpace(std::size_t bytes, bool units);
    void AddPooledLine(void* data, std::int32_t length, bool singleByte);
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

    // Blocks of bulk storage held (each is freed once no line uses it).
    std::size_t PoolBlocks() const { return pool_.size(); }

  private:
    // A block of bulk storage and the number of lines whose text is in it.
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t lines = 0;
    };
    void FreeText(LineRecord& line);
    // The block that holds `p`, by address (pool_.end() for none).
    std::vector<std::unique_ptr<Block>>::iterator BlockOf(const void* p);
    void AddBlock(std::unique_ptr<Block> block);
    // The next `bytes` of the block being filled belong to a line now.
    void TakeFromPool(std::size_t bytes);

    GapArray<LineRecord> records_;

    std::vector<std::unique_ptr<Block>> pool_;  // in address order
    Block* filling_ = nullptr;                  // the block PoolSpace takes from
    char* poolNext_ = nullptr;
    std::size_t poolLeft_ = 0;
    char* poolReady_ = nullptr;  // the pages before this are present
    std::size_t poolChunk_ = 0;
    bool prefault_ = true;
};
