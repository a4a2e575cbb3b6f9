// What painting shows: colours of runs and of the selection, the line-end
// cell, control characters, the margin icons, and the parse-state cache.

#include <random>

#include "platform/ui/gfx/bitmap.h"
#include "syntax/c_family_parser.h"
#include "view/tests/view_fixture.h"
#include "view/text_rules.h"

namespace {

using platform::Colour;
using platform::Rgb;

const Colour kSelBack = Rgb(0, 0, 0);
const Colour kWindow = platform::SystemColour(platform::SystemColourIndex::Window);

class PaintTest : public ViewTest {
  protected:
    // The top-left pixel of a cell: glyphs leave it to the background.
    Colour CellBack(TextPos pos) {
        const platform::Point p = view.PosToPoint(pos);
        return session.Pixel(p.x, p.y);
    }
    Colour CellBackAtColumn(int column, int line) {
        return session.Pixel(view.MarginWidth() + column * view.CharWidth(),
                             (line - view.FirstVisibleLine) * view.LineHeight());
    }
    // True when some pixel of the cells [x, x + count) of a line has `colour`.
    bool CellsHold(TextPos pos, int count, Colour colour) {
        const platform::Point p = view.PosToPoint(pos);
        for (int y = p.y; y < p.y + view.LineHeight(); ++y)
            for (int x = p.x; x < p.x + count * view.CharWidth(); ++x)
                if (session.Pixel(x, y) == colour)
                    return true;
        return false;
    }
    const platform::TextRun* RunWith(std::u16string_view text) {
        for (const platform::TextRun& run : session.App().Screen().Text().Runs())
            if (run.text.find(text) != std::u16string::npos)
                return &run;
        return nullptr;
    }
};

// The colour blocks kept for a long line colour the characters they cover
// (all the visible ones) as a whole-line parse does, and the kept end state
// is the parse's.
testing::AssertionResult KeptAsWhole(TestView& view, int line,
                                     const std::vector<ColourBlock>& whole,
                                     std::uint32_t wholeEnd) {
    std::vector<ColourBlock> kept;
    std::uint32_t keptEnd = 0;
    int from = 0;
    int to = 0;
    if (!view.KeptLineBlocks(line, kept, keptEnd, &from, &to))
        return testing::AssertionFailure() << "nothing kept";
    if (keptEnd != wholeEnd)
        return testing::AssertionFailure() << "end state " << keptEnd << ", parse " << wholeEnd;
    const int length = view.LineLength(line);
    const int first = view.CharNearColumn(line, view.FirstVisibleColumnIndex());
    const int last =
        view.CharNearColumn(line, view.FirstVisibleColumnIndex() + view.VisibleColumnCount());
    if (from > first || to < std::min(last, length))
        return testing::AssertionFailure()
               << "window " << from << ".." << to << " leaves out " << first << ".." << last;
    // Both lists walked side by side: the colour of a character is that of
    // the last block at or before it.
    std::size_t a = 0;
    std::size_t b = 0;
    int keptColour = CLR_TEXT;
    int wholeColour = CLR_TEXT;
    for (int pos = from; pos < to; ++pos) {
        for (; a < kept.size() && kept[a].CharPos <= pos; ++a)
            keptColour = kept[a].ColourIndex;
        for (; b < whole.size() && whole[b].CharPos <= pos; ++b)
            wholeColour = whole[b].ColourIndex;
        if (keptColour != wholeColour)
            return testing::AssertionFailure() << "character " << pos << " has colour "
                                               << keptColour << ", parse " << wholeColour;
    }
    // Each block is painted at the column measured from the line start.
    std::vector<int> columns;
    if (!view.KeptBlockColumns(line, columns) || columns.size() != kept.size())
        return testing::AssertionFailure() << "no column for each block";
    const char16_t* chars = view.LineText(line);
    int at = 0;
    int column = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const int pos = std::clamp(kept[k].CharPos, at, length);
        column = AdvanceColumns(chars + at, pos - at, column, view.TabWidth());
        at = pos;
        if (columns[k] != column)
            return testing::AssertionFailure()
                   << "block " << k << " at column " << columns[k] << ", measured " << column;
    }
    return testing::AssertionSuccess();
}

TEST_F(PaintTest, KeywordIsDrawnInBlueAndTextInTheWindowTextColour) {
    SetText(u"int count = 42; // note");
    const platform::TextRun* keyword = RunWith(u"int");
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(keyword->textColour, Rgb(0, 0, 255));
    EXPECT_TRUE(CellsHold({0, 0}, 3, Rgb(0, 0, 255)));
    EXPECT_FALSE(CellsHold({4, 0}, 5, Rgb(0, 0, 255)));  // "count" is not a keyword
    const platform::TextRun* comment = RunWith(u"// note");
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->textColour, Rgb(0, 130, 0));
    EXPECT_TRUE(session.TextShown(u"int count = 42; // note"));
}

TEST_F(PaintTest, SelectionShowsLineEndCellsAndTheEmptyLineCell) {
    SetText(u"abc\n\nxyz\nrest");
    view.MoveCaret({0, 3});  // the caret is drawn inverted; keep it off the cells looked at
    view.SelectRange({1, 0}, {2, 2});
    session.Settle();
    EXPECT_NE(CellBack({0, 0}), kSelBack);        // before the selection
    EXPECT_EQ(CellBack({1, 0}), kSelBack);        // selected text
    EXPECT_EQ(CellBack({3, 0}), kSelBack);        // the line break of line 0
    EXPECT_NE(CellBackAtColumn(4, 0), kSelBack);  // only one cell
    EXPECT_EQ(CellBack({0, 1}), kSelBack);        // the empty line: one cell
    EXPECT_NE(CellBackAtColumn(1, 1), kSelBack);
    EXPECT_EQ(CellBack({1, 2}), kSelBack);
    EXPECT_NE(CellBack({2, 2}), kSelBack);        // the end is exclusive
    EXPECT_NE(CellBackAtColumn(3, 2), kSelBack);  // no line-end cell on the last selected line
    const platform::TextRun* selected = RunWith(u"bc");
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->textColour, Rgb(255, 255, 255));
    EXPECT_EQ(selected->backColour, kSelBack);
}

TEST_F(PaintTest, UnfocusedViewHidesTheSelectionUnlessAsked) {
    SetText(u"abc\ndef");
    view.SelectRange({0, 0}, {2, 1});
    session.Settle();
    ASSERT_EQ(CellBack({1, 0}), kSelBack);

    platform::Window other;
    ASSERT_TRUE(other.Create(nullptr, {400, 600, 410, 610}, platform::WINDOW_VISIBLE));
    other.SetFocus();
    view.Invalidate(false);
    session.Settle();
    EXPECT_NE(CellBack({1, 0}), kSelBack);
    EXPECT_NE(CellBack({3, 0}), kSelBack);

    view.SetShowSelectionUnfocused(true);
    view.Invalidate(false);
    session.Settle();
    EXPECT_EQ(CellBack({1, 0}), kSelBack);
    other.Destroy();
}

TEST_F(PaintTest, ScrolledRightTheSelectedLineEndShowsAtTheLeftEdge) {
    SetText(std::u16string(200, u'w') + u"\n\nab\n" + std::u16string(200, u'w'));
    view.SelectRange({0, 1}, {0, 3});
    view.BringIntoView(200, 0);
    session.Settle();
    ASSERT_GT(view.FirstVisibleColumn, 3);
    EXPECT_EQ(CellBackAtColumn(0, 1), kSelBack);  // the empty line's cell
    EXPECT_NE(CellBackAtColumn(1, 1), kSelBack);
    EXPECT_EQ(CellBackAtColumn(0, 2), kSelBack);  // "ab" is out of view, its line end is not
    EXPECT_NE(CellBackAtColumn(1, 2), kSelBack);
}

TEST_F(PaintTest, RowsBelowTheTextAreWhitespaceWithAPlainMargin) {
    SetText(u"one");
    session.Settle();
    const int y = 5 * view.LineHeight() + 1;
    EXPECT_EQ(session.Pixel(view.MarginWidth() + 3, y), kWindow);
    EXPECT_EQ(session.Pixel(5, y), platform::SystemColour(platform::SystemColourIndex::ScrollBar));
}

TEST_F(PaintTest, ControlCharactersShowAsControlPictures) {
    std::u16string line = u"a";
    line.push_back(u'\0');
    line += u"b\nc";  // a LF kept inside the line
    int endLine = 0, endChar = 0;
    buffer.InsertRaw(nullptr, 0, 0, line, endLine, endChar);
    session.Settle();
    ASSERT_EQ(view.LineLength(0), 5);
    EXPECT_TRUE(session.TextShown(u"a\u2400b\u240Ac"));
    EXPECT_EQ(view.ColumnOfChar(0, 5), 5);  // one cell each
}

TEST_F(PaintTest, WideCharactersAreDrawnAndSelectedOverTwoCellsAlsoScrolled) {
    SetText(u"a\u4E2Db\U0001F600c");
    view.MoveCaret({0, 0});
    view.SelectRange({1, 0}, {2, 0});  // the ideograph
    session.Settle();
    const int cw = view.CharWidth();
    // Where each character of the line is drawn, by the screen's text runs.
    auto xOf = [&](char16_t ch) {
        for (const platform::TextRun& run : session.App().Screen().Text().Runs()) {
            const std::size_t at = run.text.find(ch);
            if (at != std::u16string::npos)
                return run.x[at];
        }
        return -1;
    };
    const int m = view.MarginWidth();
    // Cells: a 0, the ideograph 1-2, b 3, the emoji 4-5, c 6.
    EXPECT_EQ(xOf(u'a'), m);
    EXPECT_EQ(xOf(u'\u4E2D'), m + cw);
    EXPECT_EQ(xOf(u'b'), m + 3 * cw);
    EXPECT_EQ(xOf(u'\xD83D'), m + 4 * cw);
    EXPECT_EQ(xOf(u'c'), m + 6 * cw);
    // The selection covers both cells of the ideograph and no more.
    EXPECT_EQ(CellBackAtColumn(1, 0), kSelBack);
    EXPECT_TRUE(CellsHold({1, 0}, 2, kSelBack));
    EXPECT_EQ(session.Pixel(m + 3 * cw - 1, 0), kSelBack);  // the last column of its second cell
    EXPECT_NE(CellBackAtColumn(3, 0), kSelBack);

    // Scrolled by two columns the ideograph is cut at the left edge and b
    // stands in the second cell.
    view.SelectRange({0, 0}, {0, 0});
    view.ScrollHorzTo(2);
    session.Settle();
    EXPECT_EQ(xOf(u'b'), m + cw);
    EXPECT_EQ(xOf(u'c'), m + 4 * cw);
}

TEST_F(PaintTest, MarginShowsTheFirstBookmarkInTableOrder) {
    SetText(u"zero\none\ntwo");
    buffer.ChangeLineFlag(1, 1u << 0, true, true);
    buffer.ChangeLineFlag(1, 1u << 1, true, true);
    session.Settle();
    std::unique_ptr<platform::Bitmap> strip = platform::LoadBitmapResource(IDB_MARGIN_ICONS);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->Width(), 208);
    const int lh = view.LineHeight();
    const int iconTop = lh + (lh - 16) / 2;
    // Icon 3 (bookmark 1) wins over icon 12 (bookmark 0): compare the pixels
    // of both images where they differ and the row shows them.
    int matches3 = 0, matches12 = 0, compared = 0;
    for (int iy = 0; iy < 16; ++iy) {
        const int y = iconTop + iy;
        if (y < lh || y >= 2 * lh)
            continue;
        for (int ix = 0; ix < 16; ++ix) {
            const Colour a = strip->ColourAt(3 * 16 + ix, iy);
            const Colour b = strip->ColourAt(12 * 16 + ix, iy);
            if (a == b)
                continue;
            ++compared;
            const Colour shown = session.Pixel(2 + ix, y);
            const Colour margin = platform::SystemColour(platform::SystemColourIndex::ScrollBar);
            matches3 += shown == (a == Rgb(255, 255, 255) ? margin : a);
            matches12 += shown == (b == Rgb(255, 255, 255) ? margin : b);
        }
    }
    ASSERT_GT(compared, 0);
    EXPECT_EQ(matches3, compared);
    EXPECT_LT(matches12, compared);
    // Without the wide margin no icon is drawn: a bar at the left edge marks
    // the line, and a line without a bookmark has none.
    view.SetMarginShown(false);
    session.Settle();
    EXPECT_NE(session.Pixel(0, lh + lh / 2), kWindow);
    EXPECT_EQ(session.Pixel(3, lh + lh / 2), kWindow);
    EXPECT_EQ(session.Pixel(0, 2 * lh + lh / 2), kWindow);
}

TEST_F(PaintTest, PaintingParsesOnlyWhatIsNotCachedAndKeepsStatesAcrossLines) {
    std::u16string text = u"int a; /* open\n";
    for (int i = 0; i < 300; ++i)
        text += u"int inside;\n";
    text += u"close */ int after;";
    SetText(text);
    view.stateCalls = view.paintCalls = 0;
    Command(37124);  // Ctrl+End: every line above the last rows is parsed for its state once
    const int top = view.FirstVisibleLine;
    EXPECT_GT(top, 200);
    // The rows painted at first left their states behind; the rest up to
    // the new top is parsed once, state only.
    EXPECT_LE(view.stateCalls, top);
    EXPECT_GE(view.stateCalls, top - view.VisibleLineCount() - 1);
    EXPECT_GE(view.paintCalls, view.LineCount() - top);
    // Inside the comment "int" is not a keyword; after it, it is.
    bool insideBlue = false;
    bool afterBlue = false;
    for (const platform::TextRun& run : session.App().Screen().Text().Runs()) {
        if (run.text.find(u"inside") != std::u16string::npos && run.textColour == Rgb(0, 0, 255))
            insideBlue = true;
        if (run.text == u"int" && run.textColour == Rgb(0, 0, 255))
            afterBlue = true;
    }
    EXPECT_FALSE(insideBlue);
    EXPECT_TRUE(afterBlue);

    view.stateCalls = 0;
    view.Invalidate(false);
    session.Settle();
    EXPECT_EQ(view.stateCalls, 0);  // repainting needs no state pass
}

TEST_F(PaintTest, LongLineScrolledRightShowsTheRightCellsInTheirColours) {
    std::u16string line;
    while (line.size() < 20000)
        line += u"ab = 12;\tx";
    SetText(u"short\n" + line);
    std::u16string expanded;  // the line as cells
    for (char16_t c : line) {
        if (c == u'\t')
            expanded.append(4 - expanded.size() % 4, u' ');
        else
            expanded.push_back(c);
    }
    for (int target : {10001, 15003, 7}) {
        view.BringIntoView(0, 1);
        view.BringIntoView(target, 1);
        for (int paint = 0; paint < 2; ++paint) {  // parsed, then from the kept blocks
            view.Invalidate(false);
            session.Settle();
            const int first = view.FirstVisibleColumn;
            const std::u16string shown =
                expanded.substr(static_cast<std::size_t>(first),
                                static_cast<std::size_t>(view.VisibleColumnCount()));
            bool found = false;
            for (const platform::TextRow& row : session.DrawnTexts())
                found |= row.text.find(shown) != std::u16string::npos;
            EXPECT_TRUE(found) << "column " << first << " paint " << paint;
            bool number = false;
            for (const platform::TextRun& run : session.App().Screen().Text().Runs())
                number |= run.text == u"12" && run.textColour == Rgb(200, 0, 0);
            EXPECT_TRUE(number);
        }
    }
}

// Several very long lines on screen: a repaint (after any keystroke) must
// not parse each of them again, also after lines above them come and go.
TEST_F(PaintTest, SeveralLongLinesAreParsedOncePerChange) {
    std::u16string longLine;
    while (longLine.size() < 17000)
        longLine += u"int a; ";
    std::u16string text = u"short";
    for (int i = 0; i < 6; ++i)
        text += u"\n" + longLine;
    SetText(text);
    auto repaint = [&] {
        view.paintCalls = 0;
        view.Invalidate(false);
        session.Settle();
        return view.paintCalls;
    };
    EXPECT_EQ(repaint(), 1);  // only the short line
    const platform::TextRun* keyword = RunWith(u"int");
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(keyword->textColour, Rgb(0, 0, 255));

    int endLine = 0, endChar = 0;
    buffer.InsertAt(nullptr, 0, 0, u"\r\n", endLine, endChar);  // a line above them
    EXPECT_EQ(repaint(), 1);
    buffer.DeleteRange(nullptr, 2, longLine.size(), 3, 0);  // joins two of them
    EXPECT_EQ(repaint(), 2);                                // the joined line, parsed once
    EXPECT_EQ(repaint(), 1);
    buffer.InsertAt(nullptr, 4, 0, u"/*", endLine, endChar);  // a comment from line 4 on
    session.Settle();
    EXPECT_EQ(repaint(), 1);
    int blueRows = 0;
    for (const platform::TextRun& run : session.App().Screen().Text().Runs())
        blueRows += run.text == u"int" && run.textColour == Rgb(0, 0, 255);
    EXPECT_GT(blueRows, 0);  // lines 2 and 3 keep their keywords
    EXPECT_EQ(view.LineLength(2), 2 * static_cast<int>(longLine.size()));
    ASSERT_NE(RunWith(u"/*int a;"), nullptr);
    EXPECT_EQ(RunWith(u"/*int a;")->textColour, Rgb(0, 130, 0));
}

// Edits on very long lines mend the kept states from the point before the
// edit; whatever the edits, every painted long line colours what shows of it
// as a whole-line parse of its text does, and has the parse's end state.
TEST_F(PaintTest, LongLineColoursAfterEditsEqualAWholeLineParse) {
    // The C family's lines are coloured in windows, Basic's whole and mended.
    unsigned round = 0;
    for (const int language : {CFamily, Basic, Basic}) {
        SCOPED_TRACE("language " + std::to_string(language));
        SourceLanguage = language;
        std::mt19937 rng(99 + round++);
        // An apostrophe starts a comment to the line end in Basic: there it is rarer.
        // Basic's lines also hold their tabs thousands of characters apart, so that
        // the text after an edit often starts with no tab before its first block.
        const bool basic = language == Basic;
        const std::u16string quote = basic ? u"print " : u"'";
        const std::u16string tab = basic && rng() % 2 == 0 ? u"  " : u"\t";
        const std::u16string pieces[] = {u"int ", u"x1 ", u"\"", quote,   u" /* ", u" */ ", u"\\",
                                         u"#",    u" ",   tab,   u"0x1F", u"for(", u"abc"};
        // A line comment ends the parse of a line, so it comes rarely.
        auto piece = [&] {
            return rng() % 200 == 0 ? std::u16string(u"//") : pieces[rng() % std::size(pieces)];
        };
        std::u16string text = u"short\n";
        for (int line = 0; line < 2; ++line) {
            std::u16string longLine;
            while (longLine.size() < 40000) {
                longLine += pieces[rng() % std::size(pieces)];
                if (basic && rng() % 2000 == 0)
                    longLine += u"\t";
            }
            text += longLine + u"\n";
        }
        SetText(text + u"end");
        session.Settle();
        for (int step = 0; step < 150; ++step) {
            const int line = 1 + static_cast<int>(rng() % 2);
            const int length = buffer.LineLength(line);
            const int pos = static_cast<int>(rng() % static_cast<unsigned>(length + 1));
            int endLine = 0, endChar = 0;
            const int edits = 1 + static_cast<int>(rng() % 3);  // one or more before a paint
            for (int e = 0; e < edits; ++e) {
                const int at =
                    std::min(pos + static_cast<int>(rng() % 9000), buffer.LineLength(line));
                if (rng() % 3 == 0)
                    buffer.DeleteRange(
                        nullptr, line, at, line,
                        std::min(at + static_cast<int>(rng() % 5), buffer.LineLength(line)));
                else
                    buffer.InsertAt(nullptr, line, at, piece(), endLine, endChar);
            }
            view.BringIntoView({pos, line});
            view.Invalidate(false);
            session.Settle();

            std::uint32_t state = 0;
            for (int i = 0; i < 3; ++i) {
                std::vector<ColourBlock> whole(
                    static_cast<std::size_t>(BlockRoomFor(buffer.LineLength(i))));
                int count = 0;
                const std::uint32_t wholeEnd = ColourCFamilyLine(
                    view, state, i, whole.data(), count, static_cast<int>(whole.size()));
                whole.resize(static_cast<std::size_t>(count));
                if (i > 0) {
                    ASSERT_TRUE(KeptAsWhole(view, i, whole, wholeEnd))
                        << "step " << step << " line " << i;
                }
                state = wholeEnd;
            }
        }
    }
    SourceLanguage = CFamily;
}

// The states of a file long enough to be parsed in parts on several threads
// are those of one pass from the top, also where a comment, a string or a
// triple-quoted string runs over the line where a part begins.
TEST_F(PaintTest, StatesParsedInPartsEqualOnePassFromTheTop) {
    const std::u16string shapes[] = {u"int x = 1;", u"/* open", u"still inside", u"done */",
                                     u"s = \"a\\",  u"b\";",    u"#define X \\", u"\"\"\"",
                                     u"text",       u"// note", u"y = 'q';"};
    std::mt19937 rng(31);
    std::vector<std::u16string> lines;
    std::u16string text;
    for (int i = 0; i < 300000; ++i) {
        lines.push_back(shapes[rng() % std::size(shapes)]);
        text += lines.back() + u"\n";
    }
    SetText(text);
    VectorLineSource source(lines);
    for (const int language : {CFamily, Python, Ruby}) {
        SCOPED_TRACE("language " + std::to_string(language));
        SourceLanguage = language;
        // A view of its own: the test view counts its parser calls, which
        // threads must not share.
        CSourceTextView parts;
        parts.AttachBuffer(&buffer);
        const std::uint32_t last = parts.LineEndState(static_cast<int>(lines.size()) - 1);
        std::uint32_t state = 0;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            int scratch = 0;
            state = ColourCFamilyLine(source, state, i, nullptr, scratch, 0);
            ASSERT_EQ(parts.LineEndState(i), state) << "line " << i;
        }
        EXPECT_EQ(last, state);
        parts.AttachBuffer(nullptr);
    }
    SourceLanguage = CFamily;
}

TEST_F(PaintTest, LongLineAfterAShortFirstLinePaintsScrollsAndSearches) {
    const int n = 5 * 1000 * 1000;
    std::u16string text = u"short\n";
    text.reserve(static_cast<std::size_t>(n) + 32);
    for (int i = 0; i < n / 10; ++i)
        text += u"abc = 1;\t ";
    text += u"needle end";
    SetText(text);
    EXPECT_TRUE(session.TextShown(u"short"));
    Command(37124);  // Ctrl+End: the caret goes to the end of the long line
    ExpectCaret({view.LineLength(1), 1});
    EXPECT_GT(view.FirstVisibleColumn, n - view.VisibleColumnCount());
    EXPECT_TRUE(session.TextShown(u"needle end"));
    TextPos found;
    ASSERT_TRUE(view.SearchText(u"NEEDLE", {0, 0}, 0, true, found));
    EXPECT_EQ(found.y, 1);
    EXPECT_EQ(found.x, view.LineLength(1) - 10);
}

// Painting never changes a Basic line: "rem" is a keyword and stays as it is
// written, "Rem" opens a comment, short or very long (whose colours are kept),
// and the end state is that of the text as it stands.
TEST_F(PaintTest, PaintingLeavesBasicKeywordsAsWritten) {
    SourceLanguage = Basic;
    for (const int filler : {0, 20000}) {
        for (const std::u16string_view rem : {u"rem", u"Rem"}) {
            SCOPED_TRACE(testing::Message() << "filler " << filler);
            const std::u16string text = u"x = 1 " + std::u16string(rem) + u" note \"" +
                                        std::u16string(static_cast<std::size_t>(filler), u'y');
            SetText(text);
            EXPECT_EQ(std::u16string(buffer.LineView(0)), text);
            const platform::TextRun* comment = RunWith(std::u16string(rem) + u" note");
            if (rem == u"Rem") {
                ASSERT_NE(comment, nullptr);
                EXPECT_EQ(comment->textColour, Rgb(0, 130, 0));
            } else {
                EXPECT_EQ(comment, nullptr);
            }
            std::vector<ColourBlock> whole(
                static_cast<std::size_t>(BlockRoomFor(buffer.LineLength(0))));
            int count = 0;
            const std::uint32_t wholeEnd =
                ColourCFamilyLine(view, 0, 0, whole.data(), count, static_cast<int>(whole.size()));
            EXPECT_EQ(static_cast<std::uint32_t>(view.KnownState(0)), wholeEnd);
        }
    }
    SourceLanguage = CFamily;
}

// Random edits with the view attached, on short and very long lines, in
// several languages (switched now and then, as a Save As under another name
// does): after every paint the known end states equal a whole-file parse,
// every kept long line has the blocks and end state of a whole-line parse,
// painting changed no line, and every line's width and
// the widest equal a fresh measurement.
TEST_F(PaintTest, RandomEditsKeepColoursStatesAndWidthsEqualToAWholeFileParse) {
    const std::u16string pieces[] = {u"/*",     u"*/",    u"*",    u"/",    u"\"",     u"'",
                                     u"\\",     u"#",     u" ",    u"\t",   u"0x1F",   u"int ",
                                     u"print ", u"PRINT", u"rem ", u"goto", u"\u4e2d", u"<a ",
                                     u">",      u"\r\n",  u"x",    u"\t\t", u"end if"};
    const int languages[] = {CFamily, Basic, PlainText, JavaScript, Markup, Rust, Python};
    std::mt19937 rng(1234);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto longLine = [&](int length) {
        std::u16string out;
        while (static_cast<int>(out.size()) < length) {
            const std::u16string& p = pieces[below(static_cast<int>(std::size(pieces)))];
            if (p != u"\r\n")
                out += p;
        }
        return out;
    };
    SetText(u"short\n" + longLine(20000) + u"\nmiddle\n" + longLine(18000) + u"\n" +
            longLine(40000) + u"\nend");
    int steps = 0;
    for (int step = 0; step < 400; ++step) {
        const int what = below(24);
        TextPos caret;
        if (what == 0) {
            SourceLanguage = languages[below(static_cast<int>(std::size(languages)))];
            // What the document does when the language changes.
            view.OnTextChanged(nullptr, nullptr, HINT_SINGLELINE, 0);
        } else if (what == 1 && buffer.HasUndo()) {
            buffer.UndoStep(caret);
        } else if (what == 2 && buffer.HasRedo()) {
            buffer.RedoStep(caret);
        } else {
            for (int e = 1 + below(3); e > 0; --e) {
                const int line = below(buffer.LineCount());
                const int length = buffer.LineLength(line);
                // Edits gather near the points every 4,096 characters.
                int at = below(length + 1);
                if (below(2) == 0 && length > 4100)
                    at = std::clamp(4096 * (1 + below(length / 4096)) + below(7) - 3, 0, length);
                int endLine = 0, endChar = 0;
                if (below(3) == 0) {
                    int toLine = line;
                    if (below(8) == 0 && line + 1 < buffer.LineCount()) {
                        toLine = line + 1;  // joins the line's last characters to the next
                        at = std::max(0, length - below(6));
                    }
                    const int to = toLine == line
                                       ? std::min(at + below(6), length)
                                       : below(std::min(buffer.LineLength(toLine), 40) + 1);
                    buffer.DeleteRange(nullptr, line, at, toLine, to);
                } else {
                    std::u16string piece = pieces[below(static_cast<int>(std::size(pieces)))];
                    // Long lines are broken now and then only, so that some stay long.
                    if (piece == u"\r\n" &&
                        (buffer.LineCount() > 30 || (length >= 16384 && below(4) != 0)))
                        piece = u"x";
                    buffer.InsertAt(nullptr, line, at, piece, endLine, endChar);
                }
            }
        }
        view.Invalidate(false);
        session.Settle();
        ++steps;

        ASSERT_EQ(view.FirstVisibleLine, 0);
        const int shown = std::min(buffer.LineCount(), view.VisibleLineCount());
        std::uint32_t state = 0;
        int widest = 0;
        for (int i = 0; i < buffer.LineCount(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << "step " << step << " line " << i << " language " << SourceLanguage);
            const std::u16string before(buffer.LineView(i));
            std::vector<ColourBlock> whole(
                static_cast<std::size_t>(BlockRoomFor(buffer.LineLength(i))));
            int count = 0;
            const std::uint32_t wholeEnd = ColourCFamilyLine(view, state, i, whole.data(), count,
                                                             static_cast<int>(whole.size()));
            whole.resize(static_cast<std::size_t>(count));
            if (i < shown) {
                ASSERT_EQ(std::u16string(buffer.LineView(i)), before)
                    << "painting changed the line";
            }
            // Painting a line that holds text leaves its end state behind.
            if (i < shown && buffer.LineLength(i) > 0) {
                ASSERT_NE(view.KnownState(i), -1);
            }
            if (view.KnownState(i) != -1) {
                ASSERT_EQ(static_cast<std::uint32_t>(view.KnownState(i)), wholeEnd);
            }
            std::vector<ColourBlock> kept;
            std::uint32_t keptEnd = 0;
            if (view.KeptLineBlocks(i, kept, keptEnd)) {
                ASSERT_TRUE(KeptAsWhole(view, i, whole, wholeEnd));
            } else {
                ASSERT_FALSE(i < shown && buffer.LineLength(i) >= 16384) << "long line not kept";
            }
            state = wholeEnd;
            // Measured from the line start, not from the marks of a long line.
            const char16_t* chars = buffer.LineText(i);
            const int fresh = AdvanceColumns(chars, buffer.LineLength(i), 0, view.TabWidth());
            ASSERT_EQ(view.LineColumns(i), fresh);
            ASSERT_EQ(view.ColumnOfChar(i, buffer.LineLength(i) / 2),
                      AdvanceColumns(chars, buffer.LineLength(i) / 2, 0, view.TabWidth()));
            widest = std::max(widest, fresh);
        }
        ASSERT_EQ(view.MaxLineColumns(), widest) << "step " << step;
    }
    SourceLanguage = CFamily;
    EXPECT_EQ(steps, 400);
    int longLines = 0;  // the edits kept the long lines long
    for (int i = 0; i < buffer.LineCount(); ++i)
        longLines += buffer.LineLength(i) >= 16384;
    EXPECT_GE(longLines, 1);
}

}  // namespace
