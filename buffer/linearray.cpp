#include "buffer/linearray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/system/page_advice.h"

static_assert(std::is_trivially_copyable_v<LineRecord>);

namespace {

// Bulk storage comes in chunks of up to this many units (32 MB); a line too
// long for a chunk of its own size gets a private allocation. The pages of a
// large chunk are asked for this many units at a time, ahead of the lines.
constexpr std::size_t kPoolChunkUnits = std::size_t{1} << 24;
constexpr std::size_t kPrefaultUnits = std::size_t{1} << 20;
constexpr std::size_t kPoolMaxLineUnits = std::size_t{1} << 16;
// More lines than a file typed by hand has.
constexpr std::size_t kBigLineCount = std::size_t{1} << 16;

// Out of memory is std::bad_alloc, as for any other allocation: the editing
// command that asked for it is taken back and said so, never an abort.
char16_t* AllocText(std::int32_t capacity) {
    return static_cast<char16_t*>(
        ::operator new(static_cast<std::size_t>(capacity) * sizeof(char16_t)));
}

struct TextDeleter {
    void operator()(char16_t* text) const { ::operator delete(text); }
};

}  // namespace

LineArray::~LineArray() {
    Clear();
}

std::int32_t LineArray::CapacityFor(std::int64_t n) {
    return static_cast<std::int32_t>((n / 16 + 1) * 16);
}

void LineArray::FreeText(LineRecord& line) {
    if (!line.Pooled) {
        ::operator delete(line.Text);
    }
    line.Text = nullptr;
}

void LineArray::Clear() {
    // The lines of a big file, gone: their memory goes back to the system.
    const bool big = records_.Size() > kBigLineCount;
    for (std::size_t i = 0; i < records_.Size(); ++i) {
        FreeText(records_[i]);
    }
    records_.Clear();
    pool_.clear();
    poolNext_ = poolReady_ = nullptr;
    poolLeft_ = 0;
    poolChunk_ = 0;
    if (big) {
        platform::ReturnFreedMemory();
    }
}

void LineArray::Reserve(std::size_t count) {
    records_.Reserve(count);
}

void LineArray::PushBack(const char16_t* text, std::int32_t count) {
    LineRecord& line = *records_.Insert(records_.Size(), 1);
    line = LineRecord{};
    line.Capacity = CapacityFor(count);
    line.Text = AllocText(line.Capacity);
    if (count > 0) {
        std::memcpy(line.Text, text, static_cast<std::size_t>(count) * sizeof(char16_t));
    }
    line.Length = count;
}

void LineArray::InsertLines(int at, int count, const char16_t* const* texts,
                            const std::int32_t* lengths) {
    if (count <= 0) {
        return;
    }
    // Every allocation comes before the first record changes: out of memory
    // leaves the lines as they were.
    std::vector<std::unique_ptr<char16_t, TextDeleter>> storage;
    storage.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        storage.emplace_back(AllocText(CapacityFor(lengths[i])));
    }
    LineRecord* opened =
        records_.Insert(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        LineRecord& line = opened[i];
        line = LineRecord{};
        line.Capacity = CapacityFor(lengths[i]);
        line.Text = storage[static_cast<std::size_t>(i)].release();
        if (lengths[i] > 0) {
            std::memcpy(line.Text, texts[i],
                        static_cast<std::size_t>(lengths[i]) * sizeof(char16_t));
        }
        line.Length = lengths[i];
    }
}

void LineArray::EraseLines(int at, int count) {
    if (count <= 0) {
        return;
    }
    for (int i = at; i < at + count; ++i) {
        FreeText((*this)[i]);
    }
    records_.Erase(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
}

void LineArray::ReserveText(LineRecord& line, std::int64_t units) {
    if (units <= line.Capacity && !line.Pooled) {
        return;
    }
    const std::int32_t capacity = units > line.Capacity ? CapacityFor(units) : line.Capacity;
    char16_t* grown = AllocText(capacity);
    if (line.Length > 0) {
        std::memcpy(grown, line.Text, static_cast<std::size_t>(line.Length) * sizeof(char16_t));
    }
    FreeText(line);
    line.Text = grown;
    line.Capacity = capacity;
    line.Pooled = 0;
}

void LineArray::AppendText(LineRecord& line, const char16_t* text, std::int32_t count) {
    if (count <= 0) {
        return;
    }
    ReserveText(line, std::int64_t{line.Length} + count);
    std::memmove(line.Text + line.Length, text, static_cast<std::size_t>(count) * sizeof(char16_t));
    line.Length += count;
}

char16_t* LineArray::PoolSpace(std::size_t units) {
    if (units > kPoolMaxLineUnits) {
        // A long line gets storage of its own, sized by the capacity rule.
        return AllocText(CapacityFor(static_cast<std::int64_t>(units)));
    }
    if (units > poolLeft_ || poolNext_ == nullptr) {
        // The first chunk is sized for small files; later ones are full size.
        poolChunk_ = poolChunk_ == 0 ? std::max<std::size_t>(4096, units)
                                     : std::max(std::min(poolChunk_ * 4, kPoolChunkUnits), units);
        pool_.push_back(std::make_unique_for_overwrite<char16_t[]>(poolChunk_));
        poolNext_ = pool_.back().get();
        poolLeft_ = poolChunk_;
        // Small chunks fill a few pages only; large ones are made present
        // step by step below.
        poolReady_ = poolChunk_ < kPrefaultUnits ? poolNext_ + poolLeft_ : poolNext_;
    }
    while (prefault_ && poolNext_ + units > poolReady_) {
        const std::size_t step =
            std::min(kPrefaultUnits, static_cast<std::size_t>(poolNext_ + poolLeft_ - poolReady_));
        platform::PrefaultPages(poolReady_, step * sizeof(char16_t));
        poolReady_ += step;
    }
    return poolNext_;
}

void LineArray::AddPooledLine(char16_t* text, std::int32_t length) {
    LineRecord& line = *records_.Insert(records_.Size(), 1);
    line = LineRecord{};
    line.Text = text;
    line.Length = length;
    line.Capacity = CapacityFor(length);
    if (text == poolNext_) {
        line.Pooled = 1;
        poolNext_ += length;
        poolLeft_ -= static_cast<std::size_t>(length);
    }
}

void LineArray::PrepareForParallelFill(std::size_t bytes) {
    prefault_ = false;
    // A part never needs more units than it has bytes.
    poolChunk_ = std::max<std::size_t>(1, std::min(kPoolChunkUnits, bytes + 1) / 4);
    // Room for the records of lines of 16 bytes on average, taken at once.
    records_.Reserve(std::max<std::size_t>(16, bytes / 16));
}

LineRecord* LineArray::OpenLines(std::size_t count) {
    return records_.Insert(records_.Size(), count);
}

void LineArray::MoveRecordsTo(LineRecord* slots) {
    records_.CopyTo(slots);
    records_.Clear();  // the texts belong to the new records now
}

void LineArray::TakeStorage(LineArray& other) {
    for (auto& chunk : other.pool_) {
        pool_.push_back(std::move(chunk));
    }
    other.Clear();
}
