/*
 * Splits a text file into lines and hands each to a callback as UTF-16 text. ReadFile picks the
 * encoding from the first chunk and feeds Take one unit at a time; Take gathers them until a line
 * end, where Emit converts and delivers the line. Byte encodings are converted a whole line at a
 * time, so a character split by a chunk border still decodes. The line state lives in members,
 * reset at the start of each read.
 */
#include "project/projectlinereader.h"

#include <algorithm>
#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/files.h"
#include "platform/system/progress.h"

ProjectLineReader::Encoding ProjectLineReader::EncodingOf(std::string_view start,
                                                          std::size_t& markLength) {
    markLength = 0;
    if (start.starts_with("\xEF\xBB\xBF")) {
        markLength = 3;
        return Encoding::Utf8;
    }
    if (start.starts_with("\xFF\xFE")) {
        markLength = 2;
        return Encoding::Utf16Le;
    }
    if (start.starts_with("\xFE\xFF")) {
        markLength = 2;
        return Encoding::Utf16Be;
    }
    return Encoding::CodePage;
}

void ProjectLineReader::Emit(const LineHandler& handler) {
    if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
        handler(units_);
        units_.clear();
        return;
    }
    // A byte line ends at its first zero: "ab", zero, "cd" gives "ab". UTF-16 lines keep their
    // zeros.
    std::size_t zero = bytes_.find('\0');
    std::string_view bytes(bytes_.data(), zero == std::string::npos ? bytes_.size() : zero);
    handler(encoding_ == Encoding::Utf8 ? platform::FromUtf8(bytes) : platform::BytesToText(bytes));
    bytes_.clear();
}

void ProjectLineReader::Take(char16_t unit, const LineHandler& handler) {
    if (lastEnd_ != 0) {
        // The second half of a CR LF or LF CR pair ends nothing more.
        const bool pair =
            (lastEnd_ == u'\r' && unit == u'\n') || (lastEnd_ == u'\n' && unit == u'\r');
        // Cleared before the return, so a pair is used up once: "a\r\n\nb" gives "a", an empty
        // line and "b". As a member it also joins a pair split between chunks.
        lastEnd_ = 0;
        if (pair) {
            return;
        }
    }
    if (unit == u'\r' || unit == u'\n') {
        Emit(handler);
        lastEnd_ = unit;
        return;
    }
    if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
        units_.push_back(unit);
    } else {
        bytes_.push_back(static_cast<char>(unit));
    }
}

bool ProjectLineReader::ReadFile(std::u16string_view path, const LineHandler& handler) {
    bytes_.clear();
    units_.clear();
    lastEnd_ = 0;
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(path, attributes)) {
        return false;
    }
    platform::File file =
        platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::Read,
                             platform::FileCreate::OpenExisting);
    if (!file.IsOpen()) {
        return false;
    }
    std::vector<char> chunk(kChunkSize);
    std::size_t got = 0;
    if (!file.Read(chunk.data(), kChunkSize, got)) {
        return false;
    }
    // A project of thousands of entries shows how far its import has come.
    platform::Progress progress(u"Importing",
                                static_cast<std::uint64_t>(std::max<std::int64_t>(file.Size(), 0)),
                                kProgressFromBytes);
    std::uint64_t read = got;
    std::size_t from = 0;
    encoding_ = EncodingOf(std::string_view(chunk.data(), got), from);
    const bool wide = encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be;
    // A UTF-16 unit may be split by a chunk border: its first byte waits here.
    int pendingByte = -1;
    for (;;) {
        for (std::size_t i = from; i < got; ++i) {
            const auto b = static_cast<unsigned char>(chunk[i]);
            if (!wide) {
                Take(b, handler);
            } else if (pendingByte < 0) {
                pendingByte = b;
            } else {
                // The bytes 41 00 in little-endian order and 00 41 in big-endian both give 0x0041.
                const auto first = static_cast<unsigned>(pendingByte);
                Take(static_cast<char16_t>(encoding_ == Encoding::Utf16Le ? first | (b << 8)
                                                                          : (first << 8) | b),
                     handler);
                pendingByte = -1;
            }
        }
        // Only the first chunk has a mark to skip.
        from = 0;
        // A short chunk means the end of the file. A size that is an exact multiple of the chunk
        // takes one more read, of zero bytes.
        if (got < kChunkSize) {
            break;
        }
        progress.Advance(read);
        if (!file.Read(chunk.data(), kChunkSize, got)) {
            // Lines already handed over stay with the handler; only the unfinished one is dropped.
            bytes_.clear();
            units_.clear();
            return false;
        }
        read += got;
    }
    // Delivers a last line that has no line end. A file that does end with one, or is empty,
    // therefore gives a final empty line.
    Emit(handler);
    return true;
}
