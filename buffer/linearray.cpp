#include "buffer/linearray.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/system/page_advice.h"

static_assert(std::is_trivially_copyable_v<LineRecord>);

namespace {

// Bulk storage comes in chunks of up to this many bytes; a line too long
// for a chunk of its own size gets a private allocation. The pages of a
// large chunk are asked for this many bytes at a time, ahead of the lines.
constexpr std::size_t kPoolChunkBytes = std::size_t{1} << 25;
constexpr std::size_t kPrefaultBytes = std::size_t{1} << 21;
constexpr std::size_t kPoolMaxLineBytes = std::size_t{1} << 17;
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

// The text of every empty line of the bulk storage: not in any block, so it
// never counts for one.
char16_t gEmptyLine[1] = {0};

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Copies a line's characters as units, widening single bytes.
void CopyUnits(const LineRecord& line, char16_t* out) {
    const auto n = static_cast<std::size_t>(line.Length);
    if (line.SingleByte) {
        LineArray::WidenBytes(line.Bytes(), n, out);
    } else if (n > 0) {
        std::memcpy(out, line.Units(), n * sizeof(char16_t));
    }
}

}  // namespace

LineArray::~LineArray() {
    Clear();
}

std::int32_t LineArray::CapacityFor(std::int64_t n) {
    return static_cast<std::int32_t>((n / 16 + 1) * 16);
}

std::vector<std::unique_ptr<LineArray::Block>>::iterator LineArray::BlockOf(const void* p) {
    auto it = std::upper_bound(pool_.begin(), pool_.end(), Address(p),
                               [](std::uintptr_t a, const std::unique_ptr<Block>& b) {
                                   return a < Address(b->data.get());
                               });
    if (it == pool_.begin()) {
        return pool_.end();
    }
    --it;
    return Address(p) < Address((*it)->data.get()) + (*it)->size ? it : pool_.end();
}

void LineArray::AddBlock(std::unique_ptr<Block> block) {
    const std::uintptr_t at = Address(block->data.get());
    auto it = std::upper_bound(pool_.begin(), pool_.end(), at,
                               [](std::uintptr_t a, const std::unique_ptr<Block>& b) {
                                   return a < Address(b->data.get());
                               });
    pool_.insert(it, std::move(block));
}

void LineArray::FreeText(LineRecord& line) {
    if (!line.Pooled) {
        ::operator delete(line.Data);
    } else if (auto it = BlockOf(line.Data); it != pool_.end() && (*it)->lines > 0) {
        // A block no line uses any more goes back to the system; the one
        // being filled starts again from its beginning.
        Block& block = **it;
        if (--block.lines == 0) {
            if (&block != filling_) {
                pool_.erase(it);
            } else {
                poolLeft_ = block.size;
                poolNext_ = block.data.get();
            }
        }
    }
    line.Data = nullptr;
}

void LineArray::Clear() {
    // The lines of a big file, gone: their memory goes back to the system.
    const bool big = records_.Size() > kBigLineCount;
    for (std::size_t i = 0; i < records_.Size(); ++i) {
        if (!records_[i].Pooled) {
            ::operator delete(records_[i].Data);
        }
    }
    records_.Clear();
    pool_.clear();
    filling_ = nullptr;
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
    InsertLines(Size(), 1, &text, &count);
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
        line.Data = storage[static_cast<std::size_t>(i)].release();
        if (lengths[i] > 0) {
            std::memcpy(line.Data, texts[i],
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

void LineArray::WidenBytes(const char* bytes, std::size_t count, char16_t* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < count; ++i) {
        out[i] = static_cast<unsigned char>(bytes[i]);
    }
}

bool LineArray::AllBelow80(const char16_t* units, std::size_t count) {
    std::size_t i = 0;
    char16_t seen = 0;
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)));
    }
    // Every unit below 0x80 leaves bits 7 to 15 clear in each lane.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(any, high), _mm_setzero_si128())) !=
        0xFFFF) {
        return false;
    }
#endif
    for (; i < count; ++i) {
        seen = static_cast<char16_t>(seen | units[i]);
    }
    return seen < 0x80;
}

LineRecord LineArray::Prepare(const char16_t* text, std::int32_t length) {
    const auto n = static_cast<std::size_t>(length);
    LineRecord made;
    made.Length = length;
    made.Capacity = CapacityFor(length);
    if (length == 0) {
        made.Data = gEmptyLine;
        made.Pooled = 1;
        return made;
    }
    made.SingleByte = n <= kMostSingleByte && AllBelow80(text, n) ? 1 : 0;
    const std::size_t bytes = made.SingleByte ? n : n * sizeof(char16_t);
    made.Pooled = bytes <= kPoolMaxLineBytes ? 1 : 0;
    if (made.Pooled) {
        made.Data = PoolSpace(bytes, !made.SingleByte);
    } else {
        made.Data = made.SingleByte ? ::operator new(n) : AllocText(made.Capacity);
    }
    if (made.SingleByte) {
        auto* out = static_cast<char*>(made.Data);
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = static_cast<char>(text[i]);
        }
    } else {
        std::memcpy(made.Data, text, bytes);
    }
    if (made.Pooled) {
        TakeFromPool(bytes);
    }
    return made;
}

void LineArray::Install(LineRecord& line, const LineRecord& prepared) {
    const std::uint32_t flags = line.Flags;
    FreeText(line);
    line = prepared;
    line.Flags = flags;
}

void LineArray::Widen(LineRecord& line) {
    if (!line.SingleByte) {
        return;
    }
    // A short line goes to the bulk storage, exact size, as a loaded line
    // of units would be; the new text is counted in before the old one is
    // freed, so that a block is never emptied under it.
    const std::size_t bytes = static_cast<std::size_t>(line.Length) * sizeof(char16_t);
    LineRecord wide = line;
    wide.SingleByte = 0;
    wide.Pooled = bytes <= kPoolMaxLineBytes ? 1 : 0;
    if (bytes == 0) {
        wide.Data = gEmptyLine;
    } else {
        wide.Data = wide.Pooled ? PoolSpace(bytes, true) : AllocText(CapacityFor(line.Length));
        CopyUnits(line, wide.Units());
        if (wide.Pooled) {
            TakeFromPool(bytes);
        }
    }
    FreeText(line);
    line = wide;
}

void LineArray::ReserveText(LineRecord& line, std::int64_t units) {
    if (units <= line.Capacity && !line.Pooled && !line.SingleByte) {
        return;
    }
    const std::int32_t capacity = units > line.Capacity ? CapacityFor(units) : line.Capacity;
    char16_t* grown = AllocText(capacity);
    CopyUnits(line, grown);
    FreeText(line);
    line.Data = grown;
    line.Capacity = capacity;
    line.Pooled = 0;
    line.SingleByte = 0;
}

void LineArray::AppendText(LineRecord& line, const char16_t* text, std::int32_t count) {
    if (count <= 0) {
        return;
    }
    ReserveText(line, std::int64_t{line.Length} + count);
    std::memmove(line.Units() + line.Length, text,
                 static_cast<std::size_t>(count) * sizeof(char16_t));
    line.Length += count;
}

void* LineArray::PoolSpace(std::size_t bytes, bool units) {
    if (units && (Address(poolNext_) & 1) != 0 && poolLeft_ > 0) {
        ++poolNext_;  // units are aligned
        --poolLeft_;
    }
    if (bytes > kPoolMaxLineBytes) {
        // A long line gets storage of its own, sized by the capacity rule.
        if (units) {
            return AllocText(CapacityFor(static_cast<std::int64_t>(bytes / sizeof(char16_t))));
        }
        return ::operator new(bytes);
    }
    if (bytes > poolLeft_ || poolNext_ == nullptr) {
        // The first chunk is sized for small files; later ones are full size.
        const std::size_t chunk = poolChunk_ == 0
                                      ? std::max<std::size_t>(8192, bytes)
                                      : std::max(std::min(poolChunk_ * 4, kPoolChunkBytes), bytes);
        auto block = std::make_unique<Block>();
        block->data = std::make_unique_for_overwrite<char[]>(chunk);
        block->size = chunk;
        Block* added = block.get();
        AddBlock(std::move(block));
        poolChunk_ = chunk;
        // The block filled before, if no line uses it any more, goes.
        if (filling_ != nullptr && filling_->lines == 0) {
            pool_.erase(BlockOf(filling_->data.get()));
        }
        filling_ = added;
        poolNext_ = added->data.get();
        poolLeft_ = chunk;
        // Small chunks fill a few pages only; large ones are made present
        // step by step below.
        poolReady_ = chunk < kPrefaultBytes ? poolNext_ + poolLeft_ : poolNext_;
    }
    while (prefault_ && poolNext_ + bytes > poolReady_) {
        const std::size_t step =
            std::min(kPrefaultBytes, static_cast<std::size_t>(poolNext_ + poolLeft_ - poolReady_));
        platform::PrefaultPages(poolReady_, step);
        poolReady_ += step;
    }
    return poolNext_;
}

void LineArray::TakeFromPool(std::size_t bytes) {
    poolNext_ += bytes;
    poolLeft_ -= bytes;
    ++filling_->lines;
}

void LineArray::AddPooledLine(void* data, std::int32_t length, bool singleByte) {
    LineRecord& line = *records_.Insert(records_.Size(), 1);
    line = LineRecord{};
    line.Data = data;
    line.Length = length;
    line.Capacity = CapacityFor(length);
    line.SingleByte = singleByte ? 1 : 0;
    if (length == 0 && data == poolNext_) {
        line.Data = gEmptyLine;
        line.Pooled = 1;
        line.SingleByte = 0;
    } else if (data == poolNext_) {
        line.Pooled = 1;
        TakeFromPool(static_cast<std::size_t>(length) * (singleByte ? 1 : sizeof(char16_t)));
    }
}

void LineArray::PrepareForParallelFill(std::size_t bytes) {
    prefault_ = false;
    // A part of single-byte lines needs as many bytes as it has.
    poolChunk_ = std::max<std::size_t>(1, std::min(kPoolChunkBytes, bytes + 1) / 4);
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
    for (auto& block : other.pool_) {
        AddBlock(std::move(block));
    }
    other.pool_.clear();
    other.filling_ = nullptr;
    other.Clear();
}
