// Random edits checked against a plain model of the lines, then undone and
// redone step by step.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "buffer/tests/recordingview.h"
#include "platform/system/devicepath.h"

namespace {

using Strings = std::vector<std::u16string>;

// The insertion rule, written the obvious way: a CR (with one LF right after
// it) breaks the line, everything else is a character.
TextPos ModelInsert(Strings& lines, TextPos at, std::u16string_view text) {
    const std::u16string tail = lines[at.y].substr(at.x);
    lines[at.y].resize(at.x);
    int y = at.y;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            lines.insert(lines.begin() + ++y, std::u16string());
        } else {
            lines[y] += text[i];
        }
    }
    const TextPos end{static_cast<int>(lines[y].size()), y};
    lines[y] += tail;
    return end;
}

void ModelDelete(Strings& lines, TextPos s, TextPos e) {
    lines[s.y] = lines[s.y].substr(0, s.x) + lines[e.y].substr(e.x);
    lines.erase(lines.begin() + s.y + 1, lines.begin() + e.y + 1);
}

class Random {
  public:
    explicit Random(unsigned seed) : rng_(seed) {}
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::u16string Text() {
        static const std::u16string_view kUnits[] = {
            u"a",  u"b",  u"Z",    u" ",      u"\t",     std::u16string_view(u"\0", 1),
            u"\r", u"\n", u"\r\n", u"\u00e9", u"\u4e2d", u"\U0001D11E"};
        std::u16string out;
        for (int n = Below(7); n > 0; --n) {
            out += kUnits[Below(std::size(kUnits))];
        }
        return out;
    }
    TextPos Pos(const CTextBuffer& b) {
        const int y = Below(b.LineCount());
        return {Below(b.LineLength(y) + 1), y};
    }

  private:
    std::mt19937 rng_;
};

bool Valid(const CTextBuffer& b, TextPos p) {
    return p.y >= 0 && p.y < b.LineCount() && p.x >= 0 && p.x <= b.LineLength(p.y);
}

TEST(BufferModelTest, RandomEditsMatchModelAndUndoRedoRetraceThem) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Random random(seed);
        CTextBuffer buffer;
        RecordingView view;
        buffer.AttachView(&view);
        // The starting lines hold CR and LF characters, as a loaded file can;
        // odd seeds start from a loaded file, whose lines live in the load's
        // bulk storage until they grow.
        if (seed % 2) {
            std::string path = testing::TempDir() + "model-XXXXXX";
            const int fd = ::mkstemp(path.data());
            ASSERT_GE(fd, 0);
            ::close(fd);
            std::ofstream(path, std::ios::binary) << "int main()\n{\r\n\treturn\r0;\n\n}";
            ASSERT_TRUE(buffer.LoadTextFile(platform::HostToDevice(path), LINEEND_LF));
            std::filesystem::remove(path);
        } else {
            Fill(buffer, {u"int main()", u"{#", u"\treturn#0;", u"", u"}"});
            for (int i = 0; i < buffer.LineCount(); ++i) {
                char16_t* text = buffer.WritableLineText(i);
                for (int k = 0; k < buffer.LineLength(i); ++k) {
                    text[k] = text[k] == u'#' ? u'\r' : text[k];
                }
            }
        }
        ASSERT_EQ(Lines(buffer), (Strings{u"int main()", u"{\r", u"\treturn\r0;", u"", u"}"}));
        Strings model = Lines(buffer);
        std::vector<Strings> snapshots{model};  // snapshots[k]: after k records
        for (int i = 0; i < 8; ++i) {
            view.positions.push_back(random.Pos(buffer));
        }

        for (int step = 0; step < 400; ++step) {
            const int what = random.Below(20);
            TextPos caret;
            if (what == 0 && buffer.HasUndo()) {
                ASSERT_TRUE(buffer.UndoStep(caret));
                model = snapshots[buffer.UndoPosition()];
            } else if (what == 1 && buffer.HasRedo()) {
                ASSERT_TRUE(buffer.RedoStep(caret));
                model = snapshots[buffer.UndoPosition()];
            } else {
                const bool group = random.Below(3) == 0;
                if (group) {
                    buffer.OpenUndoGroup(random.Below(2) == 0);
                }
                for (int n = group ? 1 + random.Below(3) : 1; n > 0; --n) {
                    snapshots.resize(static_cast<std::size_t>(buffer.UndoPosition()) + 1);
                    if (random.Below(2) == 0) {
                        const TextPos at = random.Pos(buffer);
                        const std::u16string text = random.Text();
                        int endLine = 0;
                        int endChar = 0;
                        ASSERT_TRUE(buffer.InsertAt(&view, at.y, at.x, text, endLine, endChar));
                        EXPECT_EQ((TextPos{endChar, endLine}), ModelInsert(model, at, text));
                    } else {
                        TextPos s = random.Pos(buffer);
                        TextPos e = random.Pos(buffer);
                        if (e.y < s.y || (e.y == s.y && e.x < s.x)) {
                            std::swap(s, e);
                        }
                        ASSERT_TRUE(buffer.DeleteRange(&view, s.y, s.x, e.y, e.x));
                        ModelDelete(model, s, e);
                    }
                    snapshots.push_back(model);
                }
                if (group) {
                    buffer.CloseUndoGroup();
                }
            }
            ASSERT_EQ(Lines(buffer), model) << "step " << step;
            for (const TextPos& p : view.positions) {
                ASSERT_TRUE(Valid(buffer, p))
                    << "step " << step << " (" << p.x << "," << p.y << ")";
            }
            if (caret.y != 0 || caret.x != 0) {
                ASSERT_TRUE(Valid(buffer, caret));
            }
        }

        const Strings final = snapshots.back();  // the last recorded state
        TextPos caret;
        while (buffer.HasUndo()) {
            ASSERT_TRUE(buffer.UndoStep(caret));
            ASSERT_TRUE(Valid(buffer, caret));
            ASSERT_EQ(Lines(buffer), snapshots[buffer.UndoPosition()]);
        }
        EXPECT_EQ(Lines(buffer), snapshots[0]);
        EXPECT_FALSE(buffer.IsModified());  // back at the starting text
        while (buffer.HasRedo()) {
            ASSERT_TRUE(buffer.RedoStep(caret));
            ASSERT_TRUE(Valid(buffer, caret));
            ASSERT_EQ(Lines(buffer), snapshots[buffer.UndoPosition()]);
        }
        EXPECT_EQ(Lines(buffer), final);
        for (const TextPos& p : view.positions) {
            EXPECT_TRUE(Valid(buffer, p));
        }
    }
}

}  // namespace
