#pragma once
// Small fixtures for the parser tests: a line source whose lines live in
// exact-size heap arrays (so a read past a line's end trips the address
// sanitizer), a language guard and one-call painting helpers.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "syntax/c_family_parser.h"
#include "syntax/colour_model.h"
#include "syntax/line_source.h"

inline void PrintTo(const ColourBlock& b, std::ostream* os) {
    *os << "(" << b.CharPos << ", " << b.ColourIndex << ")";
}

class ExactLineSource : public LineSource {
  public:
    explicit ExactLineSource(const std::vector<std::u16string>& lines) {
        for (const std::u16string& l : lines)
            Add(l);
    }
    void Add(const std::u16string& text) {
        auto chars = std::make_unique<char16_t[]>(text.size() == 0 ? 1 : text.size());
        std::copy(text.begin(), text.end(), chars.get());
        lines_.push_back({std::move(chars), static_cast<int>(text.size())});
    }
    int LineLength(int line) const override { return lines_[line].length; }
    const char16_t* LineText(int line) const override { return lines_[line].chars.get(); }
    std::u16string Text(int line) const {
        return std::u16string(lines_[line].chars.get(), lines_[line].length);
    }

  private:
    struct Line {
        std::unique_ptr<char16_t[]> chars;
        int length;
    };
    std::vector<Line> lines_;
};

class LanguageScope {
  public:
    explicit LanguageScope(int language) : saved_(SourceLanguage) { SourceLanguage = language; }
    ~LanguageScope() { SourceLanguage = saved_; }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

  private:
    int saved_;
};

struct Painted {
    std::vector<ColourBlock> blocks;
    uint32_t state;
};

// Paints one line of `source` with the painter's room of three blocks per character.
inline Painted PaintLine(LineSource& source, int line, uint32_t state) {
    std::vector<ColourBlock> room(BlockRoomFor(source.LineLength(line)) + 1);
    int count = 0;
    const uint32_t result = ColourCFamilyLine(source, state, line, room.data(), count,
                                              BlockRoomFor(source.LineLength(line)));
    room.resize(count);
    return {room, result};
}

inline uint32_t LineState(LineSource& source, int line, uint32_t state) {
    int count = 0;
    return ColourCFamilyLine(source, state, line, nullptr, count, 0);
}

// Collects a point every `spacing` characters and never ends the pass.
class EveryFew : public ParseStops {
  public:
    explicit EveryFew(int spacing) : spacing_(spacing) {}
    int NextStop() const override {
        return points.empty() ? spacing_ : points.back().Pos + spacing_;
    }
    bool Stop(const ParsePoint& point) override {
        points.push_back(point);
        return false;
    }
    std::vector<ParsePoint> points;

  private:
    int spacing_;
};
