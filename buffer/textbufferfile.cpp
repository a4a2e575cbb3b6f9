// Loading and saving the lines of a CTextBuffer.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "buffer/textbuffer.h"
#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"
#include "platform/system/progress.h"
#include "platform/system/replacing_file.h"

namespace {

constexpr std::size_t kBlockSize = 32768;
constexpr std::size_t kWriteBufferSize = std::size_t{1} << 20;
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 30;
constexpr int kMaxLines = (1 << 30) + (1 << 29);  // well below INT_MAX, checked once a block
// Loads and saves of files from this size on show their progress.
constexpr std::uint64_t kProgressShownFromBytes = std::uint64_t{50} << 20;

struct Separator {
    const char* bytes;
    std::size_t size;
};

// Indexed by line-end mode.
constexpr Separator kSeparators[3] = {{"\r\n", 2}, {"\n\r", 2}, {"\n", 1}};

// True when every byte is below 0x80 (in every code page such bytes are the
// same characters, one unit each); withoutTab then tells whether none is a
// tab either. Sixteen bytes at a time where the processor can.
bool AllAscii(const char* bytes, std::size_t count, bool& withoutTab) {
    std::size_t i = 0;
    bool tab = false;
#if defined(__SSE2__)
    const __m128i tabs = _mm_set1_epi8('\t');
    __m128i seen = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(v) != 0)
            return false;
        seen = _mm_or_si128(seen, _mm_cmpeq_epi8(v, tabs));
    }
    tab = _mm_movemask_epi8(seen) != 0;
#endif
    for (; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80)
            return false;
        tab = tab || b == '\t';
    }
    withoutTab = !tab;
    return true;
}

int ValidMode(int mode) {
    return mode >= LINEEND_CRLF && mode <= LINEEND_LF ? mode : LINEEND_CRLF;
}

int DetectMode(const char* block, std::size_t size) {
    const void* lf = std::memchr(block, '\n', size);
    if (lf == nullptr) {
        return LINEEND_CRLF;
    }
    const std::size_t i = static_cast<const char*>(lf) - block;
    if (i > 0 && block[i - 1] == '\r') {
        return LINEEND_CRLF;
    }
    if (i + 1 < size && block[i + 1] == '\r') {
        return LINEEND_LFCR;
    }
    return LINEEND_LF;
}

// Length of the run of `c` that ends just before `end`, not looking before `begin`.
std::size_t RunBefore(const char* begin, const char* end, char c) {
    const char* p = end;
    while (p > begin && p[-1] == c) {
        --p;
    }
    return static_cast<std::size_t>(end - p);
}

// Cuts bytes into lines at a separator, block by block: a line and a
// separator may span blocks. Every byte that is not part of a separator stays
// in its line: a zero byte becomes U+0000, a stray CR or LF an ordinary
// character.
class LineSplitter {
  public:
    explicit LineSplitter(Separator sep) : sep_(sep) {}

    // Hands each line the block completes to store(bytes, count); false once
    // the line still open is longer than a line may be.
    template <typename Store>
    bool Feed(const char* data, std::size_t size, Store& store) {
        const char first = sep_.bytes[0];
        const char last = sep_.bytes[sep_.size - 1];
        const char* end = data + size;
        const char* lineStart = data;
        const char* scan = data;
        if (matched_ && scan < end) {
            matched_ = false;
            if (*scan == last) {
                // The separator spans the blocks; its first byte ends `pending_`.
                pending_.pop_back();
                store(pending_.data(), pending_.size());
                pending_.clear();
                lineStart = scan = data + 1;
            } else if (*scan == first) {
                ++scan;  // a mismatching byte is not compared with the first again
            }
        }
        while (scan < end) {
            const void* hit = std::memchr(scan, last, static_cast<std::size_t>(end - scan));
            if (hit == nullptr) {
                break;
            }
            const char* at = static_cast<const char*>(hit);
            // For CR LF: a LF ends a line only after an odd run of CRs, since a
            // CR that follows a matched CR resets the match (CR CR LF ends
            // nothing). LF CR works the same way with the roles swapped.
            const bool ends = sep_.size == 1 || RunBefore(scan, at, first) % 2 == 1;
            scan = at + 1;
            if (!ends) {
                continue;
            }
            if (pending_.empty()) {
                store(lineStart, static_cast<std::size_t>(at + 1 - sep_.size - lineStart));
            } else {
                pending_.append(lineStart, at + 1);
                pending_.resize(pending_.size() - sep_.size);
                store(pending_.data(), pending_.size());
                pending_.clear();
            }
            lineStart = scan;
        }
        if (sep_.size == 2) {
            matched_ = RunBefore(scan, end, first) % 2 == 1;
        }
        pending_.append(lineStart, end);
        // Line lengths are 32-bit; a longer line is refused rather than wrapped.
        return pending_.size() <= kMaxLineBytes;
    }

    bool HasPending() const { return !pending_.empty(); }

    // The last line, ended by the end of the bytes.
    template <typename Store>
    void Finish(Store& store) {
        store(pending_.data(), pending_.size());
        pending_.clear();
    }

  private:
    Separator sep_;
    std::string pending_;  // the bytes of a line that began in an earlier block
    // With a two-byte separator: the previous block ended with a matched
    // first separator byte.
    bool matched_ = false;
};

void StoreLine(LineArray& lines, std::vector<bool>& ascii, platform::CodePage page,
               const char* bytes, std::size_t count) {
    // The bytes are in the cache now; the views would read the units again.
    bool withoutTab = false;
    // (A very long line is kept as units from the start: its first reader
    // would widen it anyway.)
    if (AllAscii(bytes, count, withoutTab) && count <= LineArray::kMostSingleByte) {
        // Every code page reads a byte below 0x80 as that character: the
        // line is kept as its bytes.
        void* space = lines.PoolSpace(count, false);
        if (count > 0) {
            std::memcpy(space, bytes, count);
        }
        lines.AddPooledLine(space, static_cast<std::int32_t>(count), true);
    } else {
        // Never more units than bytes.
        auto* units = static_cast<char16_t*>(lines.PoolSpace(count * sizeof(char16_t), true));
        const std::size_t n = platform::DecodeBytes(page, bytes, count, units);
        lines.AddPooledLine(units, static_cast<std::int32_t>(n), false);
    }
    ascii.push_back(withoutTab);
}

// The lines of one part of a load, in storage of their own.
struct DecodedLines {
    LineArray lines;
    std::vector<bool> ascii;
};

constexpr std::size_t kPartBlockSize = std::size_t{1} << 20;

// Where the first line that starts at or after `from` (and before `limit`)
// starts, or -1 for none. A separator ends where the serial split says it
// does: for two bytes, after an odd run of first bytes, however far back
// that run reaches.
std::int64_t FirstLineStart(const platform::File& file, Separator sep, std::int64_t from,
                            std::int64_t limit, std::uint32_t& error) {
    const char first = sep.bytes[0];
    const char last = sep.bytes[sep.size - 1];
    std::vector<char> block(static_cast<std::size_t>(
        std::min<std::int64_t>(kBlockSize, std::max<std::int64_t>(limit - from + 1, 1))));
    // A separator's last byte at from - 1 ends a line just before `from`.
    for (std::int64_t at = std::max<std::int64_t>(from - 1, 0); at < limit;) {
        std::size_t got = 0;
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), limit - at));
        if (!file.ReadAt(at, block.data(), want, got)) {
            error = platform::LastError();
            return -1;
        }
        if (got == 0) {
            return -1;
        }
        for (const char* hit = block.data();
             (hit = static_cast<const char*>(std::memchr(hit, last, block.data() + got - hit))) !=
             nullptr;
             ++hit) {
            const auto i = static_cast<std::size_t>(hit - block.data());
            const std::int64_t end = at + static_cast<std::int64_t>(i) + 1;
            if (end < from) {
                continue;
            }
            bool ends = sep.size == 1;
            if (!ends) {
                std::size_t run = RunBefore(block.data(), block.data() + i, first);
                if (run == i) {
                    // The run may go on before this block.
                    std::int64_t back = at;
                    char c = 0;
                    while (back > 0) {
                        std::size_t one = 0;
                        if (!file.ReadAt(back - 1, &c, 1, one)) {
                            error = platform::LastError();
                            return -1;
                        }
                        if (one == 0 || c != first) {
                            break;
                        }
                        ++run;
                        --back;
                    }
                }
                ends = run % 2 == 1;
            }
            if (ends) {
                return end < limit ? end : -1;
            }
        }
        at += static_cast<std::int64_t>(got);
    }
    return -1;
}

// Runs job(i) for every i in [0, count) on up to `threads` threads. A job
// that throws (out of memory) stops the others from taking more, and the
// first exception goes on from here once every thread is done.
template <typename Job>
void RunInParallel(unsigned threads, std::size_t count, const Job& job) {
    if (count == 0) {
        return;
    }
    std::atomic<std::size_t> next{0};
    std::mutex failedLock;
    std::exception_ptr failed;
    auto work = [&]() {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                job(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failedLock);
                if (!failed) {
                    failed = std::current_exception();
                }
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1U), count) - 1;
    try {
        pool.reserve(helpers);
        for (std::size_t t = 0; t < helpers; ++t) {
            pool.emplace_back(work);
        }
    } catch (...) {
        // No more threads to be had: the ones started and this one do the work.
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    if (failed) {
        std::rethrow_exception(failed);
    }
}

bool LoadInOrder(platform::File& file, std::int64_t fileSize, Separator sep,
                 platform::CodePage page, const std::string& head, char* block, std::size_t got,
                 LineArray& lines, std::vector<bool>& ascii, platform::Progress& progress) {
    // Source averages well over 16 bytes a line, so this reservation rarely
    // grows; capacity that is never written costs no memory.
    lines.Reserve(std::max<std::size_t>(4096, static_cast<std::size_t>(fileSize / 16)));
    auto store = [&](const char* bytes, std::size_t count) {
        StoreLine(lines, ascii, page, bytes, count);
    };
    LineSplitter splitter(sep);
    bool ok = true;
    std::uint64_t fed = 0;
    for (bool fromHead = !head.empty();; fromHead = false) {
        // Line counts are 32-bit as well; checked once a block.
        if (!splitter.Feed(fromHead ? head.data() : block, fromHead ? head.size() : got, store) ||
            lines.Size() > kMaxLines) {
            platform::SetLastError(platform::ErrNotEnoughMemory);
            ok = false;
            break;
        }
        fed += fromHead ? head.size() : got;
        progress.Advance(fed);
        if (got < kBlockSize) {
            break;
        }
        if (!file.Read(block, kBlockSize, got)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        splitter.Finish(store);
    }
    return ok;
}

// A big file is cut into parts of about split.partBytes, each moved on
// to the start of a line, and the parts are split and decoded at once, one a
// thread; the lines are then joined in order. Every part starts right after
// a separator, so each splits exactly as it would within the whole file.
bool LoadInParts(const platform::File& file, std::int64_t fileSize, Separator sep,
                 platform::CodePage page, const CTextBuffer::LoadSplit& split, LineArray& lines,
                 std::vector<bool>& ascii, platform::Progress& progress) {
    const std::int64_t partBytes =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(split.partBytes));
    const auto parts = static_cast<std::size_t>((fileSize + partBytes - 1) / partBytes);
    unsigned threads =
        split.threads != 0 ? split.threads : std::max(1U, std::thread::hardware_concurrency());
    std::vector<std::int64_t> starts(parts + 1, -1);
    std::vector<std::uint32_t> errors(parts, platform::ErrNone);
    starts[0] = 0;
    RunInParallel(threads, parts - 1, [&](std::size_t i) {
        const std::int64_t from = static_cast<std::int64_t>(i + 1) * partBytes;
        starts[i + 1] =
            FirstLineStart(file, sep, from, std::min(from + partBytes, fileSize), errors[i + 1]);
    });
    for (std::uint32_t error : errors) {
        if (error != platform::ErrNone) {
            platform::SetLastError(error);
            return false;
        }
    }
    // A part whose bytes are all inside one long line has no start: the part
    // before it reaches on to the next start.
    std::vector<std::int64_t> ends(parts, -1);
    for (std::size_t i = parts, next = parts; i-- > 0;) {
        if (starts[i] >= 0) {
            ends[i] = next == parts ? -1 : starts[next];
            next = i;
        }
    }
    std::vector<DecodedLines> decoded(parts);
    std::vector<char> tooLong(parts, 0);
    // Every thread counts what it read; this one, a thread of the work too,
    // shows it (the display is this thread's alone).
    std::atomic<std::uint64_t> read{0};
    const std::thread::id shower = std::this_thread::get_id();
    RunInParallel(threads, parts, [&](std::size_t i) {
        if (starts[i] < 0) {
            return;
        }
        DecodedLines& out = decoded[i];
        out.lines.PrepareForParallelFill(
            static_cast<std::size_t>((ends[i] < 0 ? fileSize : ends[i]) - starts[i]));
        auto store = [&](const char* bytes, std::size_t count) {
            StoreLine(out.lines, out.ascii, page, bytes, count);
        };
        LineSplitter splitter(sep);
        // The last part reads to the end of the file, however long it is by now.
        const std::int64_t end = ends[i];
        const std::size_t blockSize =
            end < 0
                ? kPartBlockSize
                : static_cast<std::size_t>(std::min<std::int64_t>(kPartBlockSize, end - starts[i]));
        auto buffer = std::make_unique_for_overwrite<char[]>(blockSize);
        for (std::int64_t at = starts[i]; end < 0 || at < end;) {
            const std::size_t want =
                end < 0
                    ? kPartBlockSize
                    : static_cast<std::size_t>(std::min<std::int64_t>(kPartBlockSize, end - at));
            std::size_t got = 0;
            if (!file.ReadAt(at, buffer.get(), want, got)) {
                errors[i] = platform::LastError();
                return;
            }
            if (!splitter.Feed(buffer.get(), got, store) || out.lines.Size() > kMaxLines) {
                tooLong[i] = 1;
                return;
            }
            const std::uint64_t sum = read.fetch_add(got, std::memory_order_relaxed) + got;
            if (std::this_thread::get_id() == shower)
                progress.Advance(sum);
            if (got < want) {
                break;
            }
            at += static_cast<std::int64_t>(got);
        }
        // Only the last part ends without a separator; another has bytes
        // left only when the file changed as it was read, and they are kept
        // as a line rather than lost.
        if (end < 0 || splitter.HasPending()) {
            splitter.Finish(store);
        }
    });
    std::size_t total = 0;
    for (std::size_t i = 0; i < parts; ++i) {
        if (errors[i] != platform::ErrNone) {
            platform::SetLastError(errors[i]);
            return false;
        }
        if (tooLong[i]) {
            platform::SetLastError(platform::ErrNotEnoughMemory);
            return false;
        }
        total += static_cast<std::size_t>(decoded[i].lines.Size());
    }
    if (total > static_cast<std::size_t>(kMaxLines)) {
        platform::SetLastError(platform::ErrNotEnoughMemory);
        return false;
    }
    // The records go to their places on every thread (their pages are made
    // present in parallel); the storage and the notes follow in order.
    LineRecord* slots = lines.OpenLines(total);
    std::vector<std::size_t> firsts(parts + 1, 0);
    for (std::size_t i = 0; i < parts; ++i) {
        firsts[i + 1] = firsts[i] + static_cast<std::size_t>(decoded[i].lines.Size());
    }
    RunInParallel(threads, parts,
                  [&](std::size_t i) { decoded[i].lines.MoveRecordsTo(slots + firsts[i]); });
    ascii.reserve(total);
    for (DecodedLines& part : decoded) {
        lines.TakeStorage(part.lines);
        ascii.insert(ascii.end(), part.ascii.begin(), part.ascii.end());
        part.ascii = {};
    }
    return true;
}

}  // namespace

void CTextBuffer::SetLoadSplit(const LoadSplit& split) {
    loadSplit_ = split;
}

bool CTextBuffer::LoadTextFile(std::u16string_view path, int lineEndMode) {
    return LoadTextFile(path, lineEndMode, platform::ActiveCodePage());
}

bool CTextBuffer::LoadTextFile(std::u16string_view path, int lineEndMode, platform::CodePage page) {
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(path, attributes) || !attributes.exists) {
        return false;
    }
    if (attributes.directory) {
        platform::SetLastError(platform::ErrAccessDenied);
        return false;
    }
    if (!lines_.Empty()) {
        ReleaseAll();
    }
    // Taken before the read: a change made while it reads is a change since.
    platform::FileStamp stamp;
    platform::GetFileStamp(path, stamp);
    platform::File file =
        platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::Read,
                             platform::FileCreate::OpenExisting);
    if (!file.IsOpen()) {
        return false;
    }
    auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    std::size_t got = 0;
    if (!file.Read(block.get(), kBlockSize, got)) {
        return false;
    }

    // The first line end decides the mode, wherever it is: a first line
    // longer than a block (a minified script, a one-line dump) is read whole
    // first, with the byte after its LF. A file without a LF is one line.
    std::string head;
    int mode = lineEndMode;
    if (mode == LINEEND_DETECT) {
        if (got == kBlockSize && std::memchr(block.get(), '\n', got) == nullptr) {
            head.assign(block.get(), got);
            bool lfSeen = false;
            while (got == kBlockSize && !(lfSeen && head.back() != '\n')) {
                if (head.size() > kMaxLineBytes) {
                    platform::SetLastError(platform::ErrNotEnoughMemory);
                    return false;
                }
                if (!file.Read(block.get(), kBlockSize, got)) {
                    return false;
                }
                lfSeen = lfSeen || std::memchr(block.get(), '\n', got) != nullptr;
                head.append(block.get(), got);
            }
            mode = DetectMode(head.data(), head.size());
        } else {
            mode = DetectMode(block.get(), got);
        }
    }
    mode = ValidMode(mode);
    const Separator sep = kSeparators[mode];
    const std::int64_t fileSize = std::max<std::int64_t>(file.Size(), 0);
    readAscii_.clear();

    platform::Progress progress(u"Opening", static_cast<std::uint64_t>(fileSize),
                                kProgressShownFromBytes);
    const bool loaded =
        got == kBlockSize && static_cast<std::uint64_t>(fileSize) >= loadSplit_.minFileBytes
            ? LoadInParts(file, fileSize, sep, page, loadSplit_, lines_, readAscii_, progress)
            : LoadInOrder(file, fileSize, sep, page, head, block.get(), got, lines_, readAscii_,
                          progress);
    if (!loaded) {
        const std::uint32_t error = platform::LastError();
        ReleaseAll();
        platform::SetLastError(error);
        return false;
    }

    ResetContentState(mode);
    readOnly_ = attributes.readOnly;
    readAsciiFresh_ = true;
    origin_ = {true, std::u16string(path), stamp, page, mode};
    NotifyViews(nullptr, nullptr, HINT_RESET, -1);
    return true;
}

bool CTextBuffer::StoreTextFile(std::u16string_view path, int lineEndMode, bool clearModified) {
    const platform::CodePage page = platform::ActiveCodePage();
    // Nothing is turned into '?' unasked: a character the code page cannot
    // store (half a surrogate pair, or one 1252 lacks) stops the save before
    // anything is written, and says where it is.
    std::uint64_t characters = 0;
    for (int i = 0; i < lines_.Size(); ++i) {
        const LineRecord& line = lines_[i];
        const auto length = static_cast<std::size_t>(line.Length);
        characters += length;
        // A single-byte line holds characters below 0x80 only, which every
        // code page stores as they are.
        if (!line.SingleByte && platform::FirstUnstorable(page, line.Units(), length) < length) {
            platform::ShowUserMessage(platform::FormatMessageText(
                u"The file was not saved.\r\n\r\nLine %1 holds a character that the code page "
                u"cannot store.",
                {platform::FromUtf8(std::to_string(i + 1))}));
            platform::SetLastError(platform::ErrNone);
            return false;
        }
    }
    // Written beside the target and put in its place when complete.
    platform::ReplacingFile out;
    if (!out.Open(path)) {
        return false;
    }
    // Clean-up keeps the error of the step that failed.
    auto fail = [&]() {
        const std::uint32_t error = platform::LastError();
        out.Discard();
        platform::SetLastError(error);
        return false;
    };

    const int mode = ValidMode(lineEndMode == LINEEND_DETECT ? lineEndMode_ : lineEndMode);
    const Separator sep = kSeparators[mode];

    auto buffer = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
    std::size_t used = 0;
    auto write = [&](const char* bytes, std::size_t count) { return out.Write(bytes, count); };
    auto flush = [&]() {
        const bool ok = used == 0 || write(buffer.get(), used);
        used = 0;
        return ok;
    };
    const int count = lines_.Size();
    // A character is about a byte of the file.
    platform::Progress progress(u"Saving", characters, kProgressShownFromBytes);
    std::uint64_t written = 0;
    for (int i = 0; i < count; ++i) {
        const LineRecord& line = lines_[i];
        const auto length = static_cast<std::size_t>(line.Length);
        written += length;
        progress.Advance(written);
        const std::size_t most = (line.SingleByte ? length : 3 * length) + sep.size;
        if (most > kWriteBufferSize - used && !flush()) {
            return fail();
        }
        if (line.SingleByte && most > kWriteBufferSize) {
            if (!write(line.Bytes(), length)) {
                return fail();
            }
        } else if (line.SingleByte) {
            std::memcpy(buffer.get() + used, line.Bytes(), length);
            used += length;
        } else if (most > kWriteBufferSize) {
            std::string bytes(most, '\0');
            bytes.resize(platform::EncodeText(page, line.Units(), length, bytes.data()));
            if (!write(bytes.data(), bytes.size())) {
                return fail();
            }
        } else if (line.Length > 0) {
            used += platform::EncodeText(page, line.Units(), length, buffer.get() + used);
        }
        if (i + 1 < count) {
            std::memcpy(buffer.get() + used, sep.bytes, sep.size);
            used += sep.size;
        }
    }
    if (!flush() || !out.Commit()) {
        return fail();
    }
    if (clearModified) {
        SetModifiedState(false);
        savedPosition_ = undoPosition_;
    }
    return true;
}
