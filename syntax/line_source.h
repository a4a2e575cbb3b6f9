#pragma once
// How the parsers read a line: the text view forwards these to its buffer.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LineSource {
  public:
    virtual ~LineSource() = default;
    // Length of the line in UTF-16 code units; the text is counted, not terminated.
    virtual int LineLength(int line) const = 0;
    virtual const char16_t* LineText(int line) const = 0;
    // The same units for a pass that reads each line once (the line-end
    // states of every line above the one shown): the source may give them
    // in `scratch` rather than keep them.
    virtual std::u16string_view LineTextIn(int line, std::u16string& /*scratch*/) const {
        return {LineText(line), static_cast<std::size_t>(LineLength(line))};
    }
};

// Lines held as strings; for tools, tests and benchmarks.
class VectorLineSource : public LineSource {
  public:
    VectorLineSource() = default;
    explicit VectorLineSource(std::vector<std::u16string> lines) : lines_(std::move(lines)) {}

    int LineLength(int line) const override { return static_cast<int>(lines_[line].size()); }
    const char16_t* LineText(int line) const override { return lines_[line].data(); }

    int LineCount() const { return static_cast<int>(lines_.size()); }
    std::vector<std::u16string>& Lines() { return lines_; }
    const std::vector<std::u16string>& Lines() const { return lines_; }

  private:
    std::vector<std::u16string> lines_;
};
