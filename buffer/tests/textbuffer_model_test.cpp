// Random edits checked against a plain model of the lines, then undone and
// redone step by step.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "buffer/tests/recordingview.h"
#include "platform/system/codepage.h"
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

// The bytes a save in LF mode writes for these lines (UTF-8 code page).
std::string SavedBytes(const Strings& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += '\n';
        }
        out += platform::ToUtf8(lines[i]);
    }
    return out;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempPath(const char* stem) {
    std::string path = testing::TempDir() + stem + "-XXXXXX";
    const int fd = ::mkstemp(path.data());
    EXPECT_GE(fd, 0);
    ::close(fd);
    return path;
}

// A random position that does not split a surrogate pair, so every state of
// the text can be saved.
TextPos WholePos(Random& random, const CTextBuffer& b) {
    TextPos p = random.Pos(b);
    if (p.x > 0 && p.x < b.LineLength(p.y) && (b.LineText(p.y)[p.x] & 0xFC00) == 0xDC00) {
        --p.x;
    }
    return p;
}

// Many random steps on a loaded file: text and whole lines inserted and
// deleted anywhere, undo, redo, and now and then a save and a load of what
// was saved. After every step the lines equal those of a plain model, and
// often the bytes a save writes too.
TEST(BufferModelTest, LongSoakOfEditsUndoRedoAndSaveLoadRoundTrips) {
    const platform::CodePage page = platform::ActiveCodePage();
    platform::SetActiveCodePage(platform::CodePage::Utf8);
    const std::string path = TempPath("soak");
    const std::string saved = TempPath("soak-saved");
    int steps = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Random random(seed);
        Strings model;
        for (int i = 0; i < 300; ++i) {
            std::u16string line;
            for (int n = random.Below(12); n > 0; --n) {
                line += random.Below(4) == 0 ? u"\u00e9\t" : u"word ";
            }
            model.push_back(line);
        }
        std::ofstream(path, std::ios::binary) << SavedBytes(model);
        CTextBuffer buffer;
        ASSERT_TRUE(buffer.LoadTextFile(platform::HostToDevice(path), LINEEND_LF));
        ASSERT_EQ(Lines(buffer), model);
        std::vector<Strings> snapshots{model};  // snapshots[k]: after k records
        for (int step = 0; step < 1500; ++step, ++steps) {
            const int what = random.Below(30);
            TextPos caret;
            if (what == 0 && buffer.HasUndo()) {
                ASSERT_TRUE(buffer.UndoStep(caret));
                model = snapshots[buffer.UndoPosition()];
            } else if (what == 1 && buffer.HasRedo()) {
                ASSERT_TRUE(buffer.RedoStep(caret));
                model = snapshots[buffer.UndoPosition()];
            } else if (what == 2) {
                ASSERT_TRUE(buffer.StoreTextFile(platform::HostToDevice(path), LINEEND_LF, true));
                ASSERT_TRUE(buffer.LoadTextFile(platform::HostToDevice(path), LINEEND_LF));
                // A LF inside a line is a line break in the file.
                Strings split{u""};
                for (const std::u16string& line : model) {
                    for (const char16_t c : line) {
                        if (c == u'\n') {
                            split.emplace_back();
                        } else {
                            split.back() += c;
                        }
                    }
                    split.emplace_back();
                }
                split.pop_back();
                model = split;
                snapshots.assign(1, model);
            } else {
                snapshots.resize(static_cast<std::size_t>(buffer.UndoPosition()) + 1);
                int endLine = 0;
                int endChar = 0;
                if (what <= 6) {
                    // Whole lines, kept as they are (a CR in them stays a character).
                    Strings lines(static_cast<std::size_t>(1 + random.Below(5)));
                    for (std::u16string& line : lines) {
                        line = random.Text();
                    }
                    const TextPos at = WholePos(random, buffer);
                    ASSERT_TRUE(buffer.InsertLinesAt(nullptr, at.y, at.x, lines, endLine, endChar));
                    const std::u16string tail = model[at.y].substr(at.x);
                    model[at.y].resize(at.x);
                    model[at.y] += lines[0];
                    model.insert(model.begin() + at.y + 1, lines.begin() + 1, lines.end());
                    const int last = at.y + static_cast<int>(lines.size()) - 1;
                    EXPECT_EQ((TextPos{static_cast<int>(model[last].size()), last}),
                              (TextPos{endChar, endLine}));
                    model[last] += tail;
                } else if (what <= 9 && buffer.LineCount() > 1) {
                    // Whole lines away.
                    const int y = random.Below(buffer.LineCount() - 1);
                    const int to = std::min(buffer.LineCount() - 1, y + 1 + random.Below(4));
                    ASSERT_TRUE(buffer.DeleteRange(nullptr, y, 0, to, 0));
                    ModelDelete(model, {0, y}, {0, to});
                } else if (what <= 19) {
                    const TextPos at = WholePos(random, buffer);
                    const std::u16string text = random.Text();
                    ASSERT_TRUE(buffer.InsertAt(nullptr, at.y, at.x, text, endLine, endChar));
                    EXPECT_EQ((TextPos{endChar, endLine}), ModelInsert(model, at, text));
                } else {
                    TextPos s = WholePos(random, buffer);
                    TextPos e = WholePos(random, buffer);
                    if (e.y < s.y || (e.y == s.y && e.x < s.x)) {
                        std::swap(s, e);
                    }
                    // Mostly short ranges, so the file keeps its size.
                    if (e.y > s.y + 2) {
                        e = {0, s.y + 2};
                    }
                    ASSERT_TRUE(buffer.DeleteRange(nullptr, s.y, s.x, e.y, e.x));
                    ModelDelete(model, s, e);
                }
                snapshots.push_back(model);
            }
            ASSERT_EQ(buffer.LineCount(), static_cast<int>(model.size())) << "step " << step;
            ASSERT_EQ(Lines(buffer), model) << "step " << step;
            // A save is made safe on disk, which costs time: every 20 steps.
            if (step % 20 == 0) {
                ASSERT_TRUE(buffer.StoreTextFile(platform::HostToDevice(saved), LINEEND_LF, false));
                ASSERT_EQ(FileBytes(saved), SavedBytes(model)) << "step " << step;
            }
        }
    }
    EXPECT_EQ(steps, 4 * 1500);
    std::filesystem::remove(path);
    std::filesystem::remove(saved);
    platform::SetActiveCodePage(page);
}

// A file whose lines fill more than one block of the load's storage: lines
// of every size around the block limits, a line too long for the storage,
// characters of two and four bytes; every line is read whole, an edit moves a
// line out of the storage, and the save writes exactly the edited text.
TEST(BufferModelTest, FileLargerThanOneStorageBlockLoadsEditsAndSavesExactly) {
    const platform::CodePage page = platform::ActiveCodePage();
    platform::SetActiveCodePage(platform::CodePage::Utf8);
    const int sizes[] = {0, 1, 100, 4095, 4096, 4097, 65535, 65536, 65537, 70000, 30001, 16384};
    Strings model;
    std::size_t units = 0;
    for (int i = 0; units < (std::size_t{1} << 24) + 3 * 70000; ++i) {
        std::u16string line;
        const int size = sizes[i % std::size(sizes)];
        for (int k = 0; static_cast<int>(line.size()) < size; ++k) {
            line += k % 97 == 0 ? u"\u00e9" : k % 89 == 0 ? u"\U0001D11E" : u"";
            line += static_cast<char16_t>(u'a' + (i + k) % 26);
        }
        line.resize(static_cast<std::size_t>(size));
        if (size > 0 && (line.back() & 0xFC00) == 0xD800) {
            line.back() = u'z';  // never half a pair
        }
        units += line.size();
        model.push_back(std::move(line));
    }
    const std::string path = TempPath("blocks");
    std::ofstream(path, std::ios::binary) << SavedBytes(model);
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.LoadTextFile(platform::HostToDevice(path), LINEEND_LF));
    ASSERT_EQ(buffer.LineCount(), static_cast<int>(model.size()));
    for (int i = 0; i < buffer.LineCount(); ++i) {
        ASSERT_EQ(buffer.LineView(i), model[static_cast<std::size_t>(i)]) << "line " << i;
    }
    // Edits in the first and in the last block.
    int endLine = 0;
    int endChar = 0;
    for (const int y : {5, 7, buffer.LineCount() - 4, buffer.LineCount() - 2}) {
        const TextPos at{buffer.LineLength(y), y};
        ASSERT_TRUE(buffer.InsertAt(nullptr, y, at.x, u"+\u4e2d", endLine, endChar));
        ModelInsert(model, at, u"+\u4e2d");
    }
    ASSERT_TRUE(buffer.DeleteRange(nullptr, 8, 0, 11, 0));
    ModelDelete(model, {0, 8}, {0, 11});
    ASSERT_TRUE(buffer.StoreTextFile(platform::HostToDevice(path), LINEEND_LF, true));
    EXPECT_TRUE(FileBytes(path) == SavedBytes(model));
    buffer.ReleaseAll();
    ASSERT_TRUE(buffer.LoadTextFile(platform::HostToDevice(path), LINEEND_LF));
    EXPECT_TRUE(Lines(buffer) == model);
    std::filesystem::remove(path);
    platform::SetActiveCodePage(page);
}

}  // namespace
