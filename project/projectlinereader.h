#pragma once
// Reads a desktop project file line by line in 32768-byte chunks, with the
// line separator chosen from the first chunk. Lines are converted from the
// active code page (up to their first zero byte) before they are handed on.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class ProjectLineReader {
  public:
    static constexpr std::size_t kChunkSize = 32768;

    using LineHandler = std::function<void(std::u16string_view line)>;

    // The separator for a first chunk: CR LF unless its first LF stands
    // without a CR before it; then LF CR if a CR follows it, else LF.
    static std::string ChooseSeparator(std::string_view firstChunk);

    // Reads the file at the device path and hands every line to `handler`,
    // the bytes after the last separator (possibly none) as the last line.
    // False when the file does not exist, cannot be opened, or a read fails
    // (the partial line is then not handed on).
    bool ReadFile(std::u16string_view path, const LineHandler& handler);

    const std::string& Separator() const { return separator_; }

  private:
    void Emit(const LineHandler& handler);

    std::string line_;
    std::string separator_;
    std::size_t matched_ = 0;
};
