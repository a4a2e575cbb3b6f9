#pragma once
// Reads a desktop project file line by line in 32768-byte chunks. A line ends
// at CR LF, LF CR, LF or CR wherever it stands, so files whose editors mixed
// line ends still give clean lines. Text is in the active code page (up to a
// line's first zero byte) unless a byte-order mark says UTF-8 or UTF-16.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ProjectLineReader {
  public:
    static constexpr std::size_t kChunkSize = 32768;
    // Project files from this size on (some thousand entries) show the
    // progress of their import; the XML importer's reader too.
    static constexpr std::uint64_t kProgressFromBytes = 65536;

    using LineHandler = std::function<void(std::u16string_view line)>;

    enum class Encoding { CodePage, Utf8, Utf16Le, Utf16Be };

    // The encoding a file's first bytes announce, and the length of the mark.
    static Encoding EncodingOf(std::string_view start, std::size_t& markLength);

    // Reads the file at the device path and hands every line to `handler`,
    // the text after the last line end (possibly none) as the last line.
    // False when the file does not exist, cannot be opened, or a read fails
    // (the partial line is then not handed on).
    [[nodiscard]] bool ReadFile(std::u16string_view path, const LineHandler& handler);

  private:
    void Take(char16_t unit, const LineHandler& handler);
    void Emit(const LineHandler& handler);

    Encoding encoding_ = Encoding::CodePage;
    std::string bytes_;     // the line so far, for the byte encodings
    std::u16string units_;  // the line so far, for UTF-16
    char16_t lastEnd_ = 0;  // CR or LF that just ended a line, else 0
};
