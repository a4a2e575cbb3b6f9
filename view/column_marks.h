#pragma once
// ColumnMarks: the column of one very long line at marks every few thousand
// characters, so that the column of a character (the caret's, say) or the
// width of the line costs a few thousand characters of measuring instead of
// the whole line, and an edit within the line mends the marks after it in
// about as much: the text after an edit moves by the same number of columns
// up to its first tab, and by one other number from there on.

#include <vector>

class ColumnMarks {
  public:
    // The column of character `ch` of line `line`, whose text is `text` of
    // `length` units, by the view's width rule (AdvanceColumns from the line
    // start). The marks are made or mended as needed.
    int ColumnOf(int line, const char16_t* text, int length, int ch, int tabWidth);

    // Changes: text [start, oldEnd) of `line` became [start, newEnd); lines
    // `first` to `last` changed or went and the lines after them moved by
    // `shift`; everything went.
    void Edited(int line, int start, int oldEnd, int newEnd);
    void LinesChanged(int first, int last, int shift);
    void Clear();

    // Characters between marks.
    static constexpr int kSpacing = 4096;

  private:
    struct Mark {
        int pos;
        int column;
        bool tabBefore;  // a tab lies between the mark before and this one
    };
    void Build(const char16_t* text, int length);
    void Mend(const char16_t* text, int length);
    // Marks from (pos, column) up to `to`, appended to `out`; the column at `to`.
    int MeasureTo(const char16_t* text, int pos, int column, int to, std::vector<Mark>& out) const;

    int line_ = -1;
    int length_ = 0;
    int tabWidth_ = 0;
    std::vector<Mark> marks_;  // at 0 first, ascending
    // Pending edits: text before validBefore_ is as it was; text from
    // suffixFrom_ on (as it was numbered) is unchanged and lies delta_ on.
    bool stale_ = false;
    int validBefore_ = 0;
    int suffixFrom_ = 0;
    int delta_ = 0;
};
