// Loading and saving the lines of a CTextBuffer.

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "buffer/textbuffer.h"
#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"
#include "platform/system/replacing_file.h"

namespace {

constexpr std::size_t kBlockSize = 32768;
constexpr std::size_t kWriteBufferSize = std::size_t{1} << 20;
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 30;
constexpr int kMaxLines = (1 << 30) + (1 << 29);  // well below INT_MAX, checked once a block

struct Separator {
    const char* bytes;
    std::size_t size;
};

// Indexed by line-end mode.
constexpr Separator kSeparators[3] = {{"\r\n", 2}, {"\n\r", 2}, {"\n", 1}};

// Every byte below 0x80 and none a tab: in every code page such bytes are
// the same characters, one unit each. Sixteen bytes at a time where the
// processor can.
bool AsciiWithoutTab(const char* bytes, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, tab))) != 0)
            return false;
    }
#endif
    for (; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 || b == '\t')
            return false;
    }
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

}  // namespace

bool CTextBuffer::LoadTextFile(std::u16string_view path, int lineEndMode) {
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
    const char first = sep.bytes[0];
    const char last = sep.bytes[sep.size - 1];
    const platform::CodePage page = platform::ActiveCodePage();

    // Source averages well over 16 bytes a line, so this reservation rarely
    // grows; capacity that is never written costs no memory.
    const std::int64_t fileSize = std::max<std::int64_t>(file.Size(), 0);
    lines_.Reserve(std::max<std::size_t>(4096, static_cast<std::size_t>(fileSize / 16)));
    // Every byte that is not part of a separator stays in its line: a zero
    // byte becomes U+0000, a stray CR or LF an ordinary character.
    readAscii_.clear();
    auto storeLine = [&](const char* bytes, std::size_t count) {
        char16_t* units = lines_.PoolSpace(count);  // never more units than bytes
        const std::size_t n = platform::DecodeBytes(page, bytes, count, units);
        lines_.AddPooledLine(units, static_cast<std::int32_t>(n));
        // The bytes are in the cache now; the views would read the units again.
        readAscii_.push_back(AsciiWithoutTab(bytes, count));
    };

    // The bytes of a line that began in an earlier block.
    std::string pending;
    // With a two-byte separator: the previous block ended with a matched first
    // separator byte.
    bool matched = false;
    for (bool fromHead = !head.empty();; fromHead = false) {
        const char* data = fromHead ? head.data() : block.get();
        const char* end = data + (fromHead ? head.size() : got);
        const char* lineStart = data;
        const char* scan = data;
        if (matched && scan < end) {
            matched = false;
            if (*scan == last) {
                // The separator spans the blocks; its first byte ends `pending`.
                pending.pop_back();
                storeLine(pending.data(), pending.size());
                pending.clear();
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
            const bool ends = sep.size == 1 || RunBefore(scan, at, first) % 2 == 1;
            scan = at + 1;
            if (!ends) {
                continue;
            }
            if (pending.empty()) {
                storeLine(lineStart, static_cast<std::size_t>(at + 1 - sep.size - lineStart));
            } else {
                pending.append(lineStart, at + 1);
                pending.resize(pending.size() - sep.size);
                storeLine(pending.data(), pending.size());
                pending.clear();
            }
            lineStart = scan;
        }
        if (sep.size == 2) {
            matched = RunBefore(scan, end, first) % 2 == 1;
        }
        pending.append(lineStart, end);
        // Line lengths and counts are 32-bit; a file beyond them is refused
        // rather than wrapped.
        if (pending.size() > kMaxLineBytes || lines_.Size() > kMaxLines) {
            ReleaseAll();
            platform::SetLastError(platform::ErrNotEnoughMemory);
            return false;
        }
        if (got < kBlockSize) {
            break;
        }
        if (!file.Read(block.get(), kBlockSize, got)) {
            ReleaseAll();
            return false;
        }
    }
    storeLine(pending.data(), pending.size());

    ResetContentState(mode);
    readOnly_ = attributes.readOnly;
    readAsciiFresh_ = true;
    NotifyViews(nullptr, nullptr, HINT_RESET, -1);
    return true;
}

bool CTextBuffer::StoreTextFile(std::u16string_view path, int lineEndMode, bool clearModified) {
    const platform::CodePage page = platform::ActiveCodePage();
    // Nothing is turned into '?' unasked: a character the code page cannot
    // store (half a surrogate pair, or one 1252 lacks) stops the save before
    // anything is written, and says where it is.
    for (int i = 0; i < lines_.Size(); ++i) {
        const LineRecord& line = lines_[i];
        const auto length = static_cast<std::size_t>(line.Length);
        if (platform::FirstUnstorable(page, line.Text, length) < length) {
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
    for (int i = 0; i < count; ++i) {
        const LineRecord& line = lines_[i];
        const std::size_t most = 3 * static_cast<std::size_t>(line.Length) + sep.size;
        if (most > kWriteBufferSize - used && !flush()) {
            return fail();
        }
        if (most > kWriteBufferSize) {
            std::string bytes(most, '\0');
            bytes.resize(platform::EncodeText(page, line.Text,
                                              static_cast<std::size_t>(line.Length), bytes.data()));
            if (!write(bytes.data(), bytes.size())) {
                return fail();
            }
        } else if (line.Length > 0) {
            used += platform::EncodeText(page, line.Text, static_cast<std::size_t>(line.Length),
                                         buffer.get() + used);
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
