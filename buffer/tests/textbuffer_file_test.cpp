/*
 * Checks how CTextBuffer loads files into lines and stores them again, using real files in a
 * temporary folder. A typical test writes raw bytes, loads them through a device path, compares
 * lines, line-end mode and per-line storage with a table, a model or a simple reference splitter,
 * then saves and compares the bytes on disk. The fixture holds the folder, the buffer, its
 * recording view and the messages sent to the platform sink. The code page, the write fault and
 * the sink are platform settings outside the fixture, so each test ends by putting them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "buffer/tests/recordingview.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::u16string>;

// A fresh instance serves each test, so the buffer, the recorded calls and the folder start empty.
// Paths come in two forms: Host for the standard library and system calls, Device for the buffer's
// own load and store.
class FileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tessel-buffer-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // mkdtemp makes the folder for its owner alone (0700). The read-only test opens files here
        // as another user, who needs read and search rights, hence 0755.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        // The sink keeps a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        platform::SetMessageSink([this](std::u16string_view text) { messages.emplace_back(text); });
        buffer.AttachView(&view);
    }
    // Runs also when a fatal assertion leaves a test early, so a test may change the code page or
    // set a write fault and return without restoring it.
    void TearDown() override {
        platform::SetMessageSink(nullptr);
        platform::SetWriteFaultAfter(-1, 0);
        // Tests that set no code page of their own expect UTF-8 bytes, so a 1252 page left behind
        // would change their results.
        platform::SetActiveCodePage(platform::CodePage::Utf8);
        fs::remove_all(dir);
    }
    std::string Host(const std::string& name) const { return dir + "/" + name; }
    std::u16string Device(const std::string& name) const {
        return platform::HostToDevice(Host(name));
    }
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before the next load. Binary mode keeps CR, LF and zero bytes as given.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Host(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string Read(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the folder other than the test's own files.
    std::vector<std::string> Leftovers(const std::vector<std::string>& known) const {
        // Stores are expected to leave nothing beside their target, so callers compare the result
        // with an empty list. The folder's order is unspecified and would matter only for a list
        // of several names.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                out.push_back(name);
            }
        }
        return out;
    }

    std::string dir;
    std::vector<std::u16string> messages;
    CTextBuffer buffer;
    RecordingView view;
};

// The byte loop of the line splitter, one byte at a time, as the reference.
Strings ReferenceLines(const std::string& bytes, const std::string& sep) {
    // acc collects the current line with its separator bytes, and m counts how many bytes of sep
    // the latest bytes have matched.
    Strings lines;
    std::string acc;
    std::size_t m = 0;
    for (char b : bytes) {
        acc += b;
        if (b == sep[m]) {
            if (++m == sep.size()) {
                // The matched separator is at the end of acc and is cut off before the line is
                // converted in the active code page.
                acc.resize(acc.size() - m);
                lines.push_back(platform::BytesToText(acc));
                acc.clear();
                m = 0;
            }
        } else {
            // The byte that breaks a match is not tried again as the start of a new one. With CR
            // LF, "a\r\r\nb" goes m = 1, 0, 0 and stays one line, while a third CR sets m to 1
            // again and the LF then ends the line "a\r\r".
            m = 0;
        }
    }
    // What follows the last separator is a line even when empty: no bytes give one empty line, and
    // "a\n" split at LF gives "a" and "".
    lines.push_back(platform::BytesToText(acc));
    return lines;
}

// Indexed by line-end mode, so the order must follow LINEEND_CRLF = 0, LINEEND_LFCR = 1 and
// LINEEND_LF = 2. LINEEND_DETECT is -1 and must not be used as an index.
const std::string kSeparators[] = {"\r\n", "\n\r", "\n"};

struct LoadCase {
    const char* name;
    std::string bytes;
    int mode;  // argument
    // The mode the buffer must report after the load. It equals the argument for a fixed mode, and
    // is CRLF for a detected file without any LF.
    int detected;
    Strings lines;
};

TEST_F(FileTest, LoadsLinesByModeAndSavesTheSameBytes) {
    // Separators of another kind remain text: after CR LF is detected in "a\r\nb\nc", the lone LF
    // is part of the second line. In UTF-8 the invalid byte 0xFF becomes the unit 0xDCFF, which
    // the save must turn back into 0xFF.
    const LoadCase cases[] = {
        {"empty file", "", LINEEND_DETECT, LINEEND_CRLF, {u""}},
        {"crlf first wins", "a\r\nb\nc", LINEEND_DETECT, LINEEND_CRLF, {u"a", u"b\nc"}},
        {"lf cr", "a\n\rb\n\rc", LINEEND_DETECT, LINEEND_LFCR, {u"a", u"b", u"c"}},
        {"lf only", "a\nb\n", LINEEND_DETECT, LINEEND_LF, {u"a", u"b", u""}},
        {"ends with crlf", "a\r\n", LINEEND_DETECT, LINEEND_CRLF, {u"a", u""}},
        {"cr cr lf ends nothing", "a\r\r\nb\r\n", LINEEND_DETECT, LINEEND_CRLF, {u"a\r\r\nb", u""}},
        {"odd cr run ends", "a\r\r\r\nb", LINEEND_DETECT, LINEEND_CRLF, {u"a\r\r", u"b"}},
        {"zero byte kept",
         std::string("ab\0cd\r\nx", 8),
         LINEEND_DETECT,
         LINEEND_CRLF,
         {std::u16string(u"ab\0cd", 5), u"x"}},
        {"fixed lf cr", "x\n\n\ry\n\rz", LINEEND_LFCR, LINEEND_LFCR, {u"x\n\n\ry", u"z"}},
        {"fixed lf on crlf file", "a\r\nb", LINEEND_LF, LINEEND_LF, {u"a\r", u"b"}},
        {"only separators", "\r\n\r\n", LINEEND_DETECT, LINEEND_CRLF, {u"", u"", u""}},
        {"cr only, short",
         std::string(1000, 'a') + "\r" + std::string(999, 'b'),
         LINEEND_DETECT,
         LINEEND_CRLF,
         {std::u16string(1000, u'a') + u"\r" + std::u16string(999, u'b')}},
        {"long later line",
         "x\n" + std::string(5000, 'y') + "\nz",
         LINEEND_DETECT,
         LINEEND_LF,
         {u"x", std::u16string(5000, u'y'), u"z"}},
        {"no lf check with fixed mode",
         std::string(3000, 'q'),
         LINEEND_LF,
         LINEEND_LF,
         {std::u16string(3000, u'q')}},
        {"utf-8 and invalid bytes",
         "\xc3\xa9\xff\r\n",
         LINEEND_DETECT,
         LINEEND_CRLF,
         {u"\u00e9\xdcff", u""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("in.txt", c.bytes);
        buffer.ReleaseAll();
        // Cleared after the release, so that the count below covers the load alone.
        view.calls.clear();
        ASSERT_TRUE(buffer.LoadTextFile(Device("in.txt"), c.mode));
        EXPECT_TRUE(buffer.IsReady());
        EXPECT_FALSE(buffer.IsModified());
        EXPECT_EQ(buffer.LineEndMode(), c.detected);
        EXPECT_EQ(Lines(buffer), c.lines);
        // A load is announced once for the whole text, as a reset with line -1, and not line by
        // line.
        ASSERT_EQ(view.calls.size(), 1u);
        EXPECT_EQ(view.calls[0].hints, HINT_RESET);
        EXPECT_EQ(view.calls[0].line, -1);
        for (int i = 0; i < buffer.LineCount(); ++i) {
            // The capacity is the next multiple of 16 above the length, so at least one unit is
            // spare: length 0 or 15 gives 16, length 16 gives 32.
            EXPECT_EQ(buffer.Line(i).Capacity, (buffer.LineLength(i) / 16 + 1) * 16);
        }
        // LINEEND_DETECT on a save writes the mode kept from the load. Even a CR LF file loaded as
        // LF comes back unchanged, because each CR stayed at the end of its line's text.
        ASSERT_TRUE(buffer.StoreTextFile(Device("out.txt"), LINEEND_DETECT, true));
        EXPECT_EQ(Read("out.txt"), c.bytes);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileTest, SeparatorsAcrossBlockBoundariesAndRandomBytesRoundTrip) {
    // Random files, heavy in CR and LF, loaded in every mode under both code
    // pages and checked against the byte loop; every one saves back byte for
    // byte. The first files put runs of CR and LF across the 32768-byte block
    // boundary at every split.
    const std::string straddling[] = {"\r\n",     "\r\r\n",   "\n\r",   "\n\n\r",
                                      "\r\r\r\n", "\n\n\n\r", "\r\n\r", "\n\r\n"};
    std::vector<std::string> files;
    // The fixed seed gives the same files on each run, so a failing file number can be looked up
    // again.
    std::mt19937 rng(7);
    auto randomBytes = [&rng](std::size_t size) {
        std::string bytes(size, '\0');
        for (char& b : bytes) {
            const int r = std::uniform_int_distribution<int>(0, 9)(rng);
            // About one byte in ten is forced to CR and one to LF. The others take any value, so
            // invalid UTF-8 and zero bytes occur too.
            b = r == 0 ? '\r' : r == 1 ? '\n' : static_cast<char>(rng() & 0xff);
        }
        return bytes;
    };
    for (const std::string& run : straddling) {
        for (std::size_t split = 0; split <= run.size(); ++split) {
            // Eight bytes past the boundary leave room for the longest run, four bytes, when it
            // starts exactly at 32768.
            std::string bytes = randomBytes(32768 + 8);
            // The replacement has the same length, so the file size stays. For "\r\n", split 0
            // puts both bytes after the boundary, split 1 puts one on each side, and split 2 puts
            // both before it.
            bytes.replace(32768 - split, run.size(), run);
            files.push_back(bytes);
        }
    }
    for (int i = 0; i < 16; ++i) {
        // Up to 70000 bytes, so a file may be empty, lie within one block or reach into a third,
        // which begins at 65536.
        files.push_back(randomBytes(std::uniform_int_distribution<std::size_t>(0, 70000)(rng)));
    }
    for (platform::CodePage page : {platform::CodePage::Utf8, platform::CodePage::Windows1252}) {
        platform::SetActiveCodePage(page);
        for (std::size_t f = 0; f < files.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "file " << f << " page " << int(page));
            Write("r.bin", files[f]);
            // LINEEND_DETECT is left out because the mode also selects the separator for the
            // reference.
            for (int mode : {LINEEND_CRLF, LINEEND_LFCR, LINEEND_LF}) {
                buffer.ReleaseAll();
                ASSERT_TRUE(buffer.LoadTextFile(Device("r.bin"), mode));
                ASSERT_EQ(Lines(buffer), ReferenceLines(files[f], kSeparators[mode])) << mode;
                ASSERT_TRUE(buffer.StoreTextFile(Device("r.out"), LINEEND_DETECT, true));
                ASSERT_EQ(Read("r.out"), files[f]) << mode;
            }
        }
    }
}

// The load notes the lines of plain ASCII without a tab (a view measures them
// by their length); any byte from 0x80 or a tab anywhere, even past the first
// sixteen, makes the line not plain, and the first change forgets every note.
TEST_F(FileTest, LoadNotesAsciiLinesWithoutTabUntilTheFirstChange) {
    const std::string tail(20, 'x');
    struct Line {
        std::string bytes;
        bool plain;
    } lines[] = {{"", true},
                 {"int main() { return 0; }" + tail, true},
                 {std::string("nul\0and\rcr ") + tail, true},
                 {"\tindented", false},
                 {tail + "\t", false},
                 {tail + "\xe4\xb8\x80", false},  // U+4E00 in UTF-8
                 {tail + "\xe9", false},          // a 1252 letter, or a stray byte in UTF-8
                 {tail + "\x7f", true}};
    std::string file;
    // Each line is followed by LF, the last one too, so the load yields one more, empty line. The
    // count below allows for it.
    for (const Line& line : lines)
        file += line.bytes + "\n";
    Write("a.txt", file);
    for (const platform::CodePage page :
         {platform::CodePage::Utf8, platform::CodePage::Windows1252}) {
        platform::SetActiveCodePage(page);
        // In the second round this loads over a buffer that was changed and not released. The
        // notes must then be those of the new load.
        ASSERT_TRUE(buffer.LoadTextFile(Device("a.txt"), LINEEND_DETECT));
        ASSERT_EQ(buffer.LineCount(), static_cast<int>(std::size(lines)) + 1);
        for (int i = 0; i < static_cast<int>(std::size(lines)); ++i)
            EXPECT_EQ(buffer.LineReadAsAsciiWithoutTab(i), lines[i].plain) << i;
        int endLine = 0;
        int endChar = 0;
        ASSERT_TRUE(buffer.InsertAt(nullptr, 1, 0, u"\t", endLine, endChar));
        for (int i = 0; i < buffer.LineCount(); ++i)
            EXPECT_FALSE(buffer.LineReadAsAsciiWithoutTab(i)) << i;
    }
}

TEST_F(FileTest, SingleByteLinesReadEditAndSaveExactlyWhetherWidenedOrNot) {
    // Lines of bytes below 0x80 are kept as their bytes; the others as units.
    struct Line {
        std::string bytes;
        // Expected storage after the load. An empty line is kept as units, and a tab or 0x7F does
        // not prevent single-byte storage, though a tab does prevent the plain ASCII note.
        bool singleByte;
    } lines[] = {{"", false},
                 {"int main() { return 0; }", true},
                 {std::string("nul\0and\rcr", 10), true},
                 {"\tindented\x7f", true},
                 {std::string(200000, 'w'), true},  // longer than a block's line
                 {"caf\xc3\xa9 \xe4\xb8\x80", false},
                 {"stray \xe9", false},
                 {"last", true}};
    for (const platform::CodePage page :
         {platform::CodePage::Utf8, platform::CodePage::Windows1252}) {
        platform::SetActiveCodePage(page);
        for (int mode : {LINEEND_CRLF, LINEEND_LFCR, LINEEND_LF}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " page " << int(page));
            const std::string sep = kSeparators[mode];
            std::string file;
            // The separator goes between lines and not after the last one, so the line count
            // equals the table's size.
            for (std::size_t i = 0; i < std::size(lines); ++i)
                file += (i > 0 ? sep : "") + lines[i].bytes;
            Write("in.txt", file);
            const Strings expected = ReferenceLines(file, sep);
            ASSERT_TRUE(buffer.LoadTextFile(Device("in.txt"), mode));
            ASSERT_EQ(buffer.LineCount(), static_cast<int>(std::size(lines)));
            // Read without widening, copied, and saved, all as they are.
            std::u16string scratch;
            for (int i = 0; i < buffer.LineCount(); ++i) {
                EXPECT_EQ(buffer.Line(i).SingleByte != 0, lines[i].singleByte) << i;
                EXPECT_EQ(buffer.LineTextIn(i, scratch), expected[static_cast<std::size_t>(i)]);
                // Asked again because LineTextIn, unlike LineText, must leave the line's storage
                // as it was; it has the scratch string to work with.
                EXPECT_EQ(buffer.Line(i).SingleByte != 0, lines[i].singleByte) << i;
            }
            std::u16string all;
            std::u16string joined;
            // The end position 4 is the length of the last line, "last", so the copy covers the
            // whole text.
            buffer.CopyRange(0, 0, buffer.LineCount() - 1, 4, all, u"|");
            for (std::size_t i = 0; i < expected.size(); ++i)
                joined += (i > 0 ? u"|" : u"") + expected[i];
            EXPECT_EQ(all, joined);
            ASSERT_TRUE(buffer.StoreTextFile(Device("out.txt"), mode, false));
            ASSERT_EQ(Read("out.txt"), file);
            // Every other line widened by reading it; then edits across both
            // kinds, against a model, and all of them undone.
            for (int i = 1; i < buffer.LineCount(); i += 2)
                EXPECT_EQ(std::u16string_view(buffer.LineText(i),
                                              static_cast<std::size_t>(buffer.LineLength(i))),
                          expected[static_cast<std::size_t>(i)]);
            EXPECT_FALSE(buffer.Line(1).SingleByte);
            ASSERT_TRUE(buffer.StoreTextFile(Device("out.txt"), mode, false));
            ASSERT_EQ(Read("out.txt"), file);
            Strings model = expected;
            int endLine = 0;
            int endChar = 0;
            ASSERT_TRUE(buffer.InsertAt(nullptr, 2, 3, u"\u0101", endLine, endChar));
            model[2].insert(3, u"\u0101");
            ASSERT_TRUE(buffer.DeleteRange(nullptr, 3, 2, 4, 199990));
            model[3] = model[3].substr(0, 2) + model[4].substr(199990);
            model.erase(model.begin() + 4);
            // A line replaced whole is kept as compactly as a loaded one: in
            // one byte a character while every character fits.
            ASSERT_TRUE(buffer.ReplaceInLine(nullptr, 6, {0, 2}, 1, u"LA"));
            model[6] = u"LAaLAt";
            EXPECT_TRUE(buffer.Line(6).SingleByte);
            ASSERT_TRUE(buffer.ReplaceInLine(nullptr, 1, {0}, 3, u"\u0103"));
            model[1].replace(0, 3, u"\u0103");
            EXPECT_FALSE(buffer.Line(1).SingleByte);
            ASSERT_TRUE(buffer.InsertAt(nullptr, 0, 0, u"x\r\ny", endLine, endChar));
            model[0] = u"y" + model[0];
            model.insert(model.begin(), u"x");
            EXPECT_EQ(Lines(buffer), model);
            TextPos caret;
            while (buffer.HasUndo())
                ASSERT_TRUE(buffer.UndoStep(caret));
            // Undoing everything must restore the exact bytes, including the stray 0xE9, even
            // though storage kinds changed on the way.
            ASSERT_TRUE(buffer.StoreTextFile(Device("out.txt"), mode, false));
            EXPECT_EQ(Read("out.txt"), file);
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileTest, LoadedLinesGrowByTheCapacityRule) {
    Write("g.txt", std::string(15, 'a') + "\n\n" + std::string(16, 'b'));
    // The lengths are 15, 0 and 16.
    ASSERT_TRUE(buffer.LoadTextFile(Device("g.txt"), LINEEND_DETECT));
    const int capacities[] = {16, 16, 32};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buffer.Line(i).Capacity, capacities[i]);
        EXPECT_NE(buffer.LineText(i), nullptr);
    }
    int endLine = 0;
    int endChar = 0;
    // Length 16 now fills the capacity of 16 exactly. An edit grows a line only when the text no
    // longer fits, whereas a load gives a line of 16 characters a capacity of 32.
    buffer.InsertAt(nullptr, 0, 15, u"c", endLine, endChar);
    EXPECT_EQ(buffer.Line(0).Capacity, 16);
    // The seventeenth character does not fit, so the capacity goes to the next step, 32.
    buffer.InsertAt(nullptr, 0, 0, u"d", endLine, endChar);
    EXPECT_EQ(buffer.Line(0).Capacity, 32);
    buffer.InsertAt(nullptr, 1, 0, u"e", endLine, endChar);
    EXPECT_EQ(buffer.Line(1).Capacity, 16);
    // Leaves 6 of the 16 characters. The capacity is not reduced, so after two more it is still 32
    // for a length of 8.
    buffer.DeleteRange(nullptr, 2, 0, 2, 10);
    buffer.InsertAt(nullptr, 2, 6, u"fg", endLine, endChar);
    EXPECT_EQ(buffer.Line(2).Capacity, 32);
    const std::u16string first = std::u16string(u"d").append(15, u'a').append(u"c");
    EXPECT_EQ(Lines(buffer), (Strings{first, u"e", u"bbbbbbfg"}));
}

// A big file is loaded in parts on several threads. With parts of a few
// bytes the cuts fall everywhere: inside CR LF and LF CR pairs and runs of
// them, inside UTF-8 sequences, next to invalid bytes, and within lines longer
// than a part (which then has no line start of its own). Every mode and code
// page must give the lines, the mode and the ASCII notes of the load in one
// piece, and save back byte for byte.
TEST_F(FileTest, LoadInPartsMatchesTheLoadInOneThread) {
    std::mt19937 rng(21);
    const std::string pieces[] = {"\r\n",         "\r\r\n",
                                  "\r\r\r\n",     "\n\r",
                                  "\n\n\r",       "\xc3\xa9",
                                  "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                  "\xff",         "\xc3",
                                  "\xe2\x82",     "\t",
                                  "plain ascii",  std::string(1, '\0')};
    std::string body;
    // More than 32768 bytes, so even the first file does not fit in one block.
    while (body.size() < 36000) {
        body += pieces[rng() % std::size(pieces)];
        if (rng() % 200 == 0) {
            body += std::string(2500, 'L');  // longer than most parts
        }
    }
    const std::string files[] = {
        body,
        // The first LF decides the mode only beyond the first block.
        std::string(40000, 'h') + "\n\r" + body,
        body + "\r\n",
        // A part boundary, wherever it falls, is inside this one line.
        "a\r\n" + std::string(70000, 'x') + "\r\nz",
    };
    // The reference buffer. With the largest possible first value its loads stay in one piece,
    // while the 0 given to the other buffer below lets files of this size be split.
    CTextBuffer serial;
    serial.SetLoadSplit({std::numeric_limits<std::uint64_t>::max(), 1, 1});
    for (platform::CodePage page : {platform::CodePage::Utf8, platform::CodePage::Windows1252}) {
        platform::SetActiveCodePage(page);
        for (std::size_t f = 0; f < std::size(files); ++f) {
            Write("p.bin", files[f]);
            for (int mode : {LINEEND_DETECT, LINEEND_CRLF, LINEEND_LFCR, LINEEND_LF}) {
                ASSERT_TRUE(serial.LoadTextFile(Device("p.bin"), mode));
                // Taken before Lines reads the text, since that reading widens the lines and would
                // hide how the load stored them. The ASCII notes can be asked for later, because
                // reading is not a change.
                std::vector<bool> singleByte;
                for (int i = 0; i < serial.LineCount(); ++i)
                    singleByte.push_back(serial.Line(i).SingleByte != 0);
                const Strings expected = Lines(serial);
                // Parts of 1, 3 and 7 bytes cut through pairs and UTF-8 sequences. With 30000, a
                // body of just over 36000 bytes has a single cut, far from the block boundary.
                for (std::uint64_t part : {1, 3, 7, 4099, 30000}) {
                    SCOPED_TRACE(testing::Message() << "file " << f << " page " << int(page)
                                                    << " mode " << mode << " part " << part);
                    buffer.SetLoadSplit({0, part, 4});
                    ASSERT_TRUE(buffer.LoadTextFile(Device("p.bin"), mode));
                    EXPECT_EQ(buffer.LineEndMode(), serial.LineEndMode());
                    // Saved first, with the lines kept as the load kept them
                    // (reading them below widens them).
                    ASSERT_TRUE(buffer.StoreTextFile(Device("p.out"), LINEEND_DETECT, true));
                    ASSERT_EQ(Read("p.out"), files[f]);
                    ASSERT_EQ(buffer.LineCount(), static_cast<int>(singleByte.size()));
                    for (int i = 0; i < buffer.LineCount(); ++i) {
                        ASSERT_EQ(buffer.Line(i).SingleByte != 0, singleByte[i]) << i;
                        ASSERT_EQ(buffer.LineReadAsAsciiWithoutTab(i),
                                  serial.LineReadAsAsciiWithoutTab(i))
                            << i;
                    }
                    ASSERT_EQ(Lines(buffer), expected);
                }
            }
        }
    }
}

TEST_F(FileTest, LongFirstLinesOpenAndSaveBackByteForByte) {
    // The first line end decides the mode wherever it stands, also beyond
    // the first 32768-byte block; without any LF the file is one line.
    const std::string a(1500, 'a'), b(1499, 'b'), big(40000, 'x'), huge(100000, 'y');
    const struct {
        const char* name;
        std::string bytes;
        int mode;
        Strings lines;
    } cases[] = {
        {"cr only",
         a + "\r" + b,
         LINEEND_CRLF,
         {std::u16string(1500, u'a') + u"\r" + std::u16string(1499, u'b')}},
        {"lf at 2048",
         std::string(2048, 'a') + "\nb",
         LINEEND_LF,
         {std::u16string(2048, u'a'), u"b"}},
        {"lf at 2049",
         std::string(2049, 'a') + "\nb",
         LINEEND_LF,
         {std::u16string(2049, u'a'), u"b"}},
        {"lf beyond the first block",
         big + "\nb\n",
         LINEEND_LF,
         {std::u16string(40000, u'x'), u"b", u""}},
        {"cr lf beyond the first block",
         big + "\r\nb\nc\r\n",
         LINEEND_CRLF,
         {std::u16string(40000, u'x'), u"b\nc", u""}},
        {"lf cr beyond the first block",
         big + "\n\rb",
         LINEEND_LFCR,
         {std::u16string(40000, u'x'), u"b"}},
        // The LF ends the second block; the CR after it is in the third.
        {"lf cr across blocks",
         std::string(65535, 'z') + "\n\rq",
         LINEEND_LFCR,
         {std::u16string(65535, u'z'), u"q"}},
        {"no line break", huge, LINEEND_CRLF, {std::u16string(100000, u'y')}},
        {"cr lf in a later block",
         huge + "\r\n",
         LINEEND_CRLF,
         {std::u16string(100000, u'y'), u""}},
    };
    // A file without LF reports CRLF, but it has a single line, so the save writes no separator
    // and the bytes stay the same.
    for (const auto& c : cases) {
        Write("long.txt", c.bytes);
        buffer.ReleaseAll();
        ASSERT_TRUE(buffer.LoadTextFile(Device("long.txt"), LINEEND_DETECT)) << c.name;
        EXPECT_EQ(buffer.LineEndMode(), c.mode) << c.name;
        EXPECT_EQ(Lines(buffer), c.lines) << c.name;
        ASSERT_TRUE(buffer.StoreTextFile(Device("long.out"), LINEEND_DETECT, true)) << c.name;
        EXPECT_EQ(Read("long.out"), c.bytes) << c.name;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileTest, MissingFileFailsQuietlyAndLeavesBufferReleased) {
    EXPECT_FALSE(buffer.LoadTextFile(Device("absent.txt"), LINEEND_DETECT));
    // Opening a folder must fail in the same way as a missing file.
    EXPECT_FALSE(buffer.LoadTextFile(platform::HostToDevice(dir), LINEEND_DETECT));  // a folder
    EXPECT_FALSE(buffer.IsReady());
    // A released buffer has no lines at all, unlike an empty file, which loads as one empty line.
    EXPECT_EQ(buffer.LineCount(), 0);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileTest, FileTheUserCannotWriteLoadsReadOnly) {
    Write("ro.txt", "x\r\ny");
    Write("rw.txt", "x\r\ny");
    ::chmod(Host("ro.txt").c_str(), 0444);
    ::chmod(Host("rw.txt").c_str(), 0666);
    // Returns a plain result instead of using test assertions, because it may run in a forked
    // child, whose recorded failures the parent would not see. It uses its own buffers, not the
    // fixture's.
    auto check = [this]() {
        CTextBuffer ro;
        CTextBuffer rw;
        return ro.LoadTextFile(Device("ro.txt"), LINEEND_DETECT) && ro.ReadOnlyFlag() &&
               rw.LoadTextFile(Device("rw.txt"), LINEEND_DETECT) && !rw.ReadOnlyFlag();
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // Root may write anything; ask as an ordinary user.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must leave through _exit: returning would run the rest of the test program a
    // second time, and TearDown would delete the folder under the parent.
    if (pid == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit code, so it is counted as a failure as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FileTest, SaveUsesRequestedModeAndClearsModifiedOnlyWhenAsked) {
    // The empty last line makes a save end with a separator. Fill sets the mode to CRLF.
    Fill(buffer, {u"a", u"b", u""});
    int endLine = 0;
    int endChar = 0;
    buffer.InsertAt(nullptr, 0, 1, u"\u00e9", endLine, endChar);
    ASSERT_TRUE(buffer.IsModified());
    // With false as the last argument the file is written like a copy: the buffer stays modified
    // and the saved position stays 0.
    ASSERT_TRUE(buffer.StoreTextFile(Device("m.txt"), LINEEND_LFCR, false));
    EXPECT_EQ(Read("m.txt"), "a\xc3\xa9\n\rb\n\r");
    EXPECT_TRUE(buffer.IsModified());
    EXPECT_EQ(buffer.SavedPosition(), 0);
    EXPECT_EQ(buffer.LineEndMode(), LINEEND_CRLF);  // an explicit mode is not kept

    platform::SetActiveCodePage(platform::CodePage::Windows1252);
    // LINEEND_DETECT takes the buffer's own CRLF, not the LFCR of the save before, and the same
    // character is now the single byte 0xE9.
    ASSERT_TRUE(buffer.StoreTextFile(Device("m.txt"), LINEEND_DETECT, true));
    EXPECT_EQ(Read("m.txt"), "a\xe9\r\nb\r\n");
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_EQ(buffer.SavedPosition(), buffer.UndoPosition());

    // Not in 1252: refused before anything is written, never stored as '?'.
    Fill(buffer, {u"\u4e2d"});
    // The file must still hold the bytes of the previous save, so the text is checked against the
    // code page before the target is touched.
    EXPECT_FALSE(buffer.StoreTextFile(Device("m.txt"), LINEEND_DETECT, true));
    EXPECT_EQ(Read("m.txt"), "a\xe9\r\nb\r\n");
    platform::SetActiveCodePage(platform::CodePage::Utf8);
}

TEST_F(FileTest, UndoToSavedStateClearsModifiedAndRedoSetsIt) {
    Fill(buffer, {u""});
    int endLine = 0;
    int endChar = 0;
    buffer.InsertAt(nullptr, 0, 0, u"a", endLine, endChar);
    // Saved at undo position 1. The steps below visit positions 2, 1, 0, 1 and 2, and the buffer
    // is unmodified exactly at 1.
    ASSERT_TRUE(buffer.StoreTextFile(Device("s.txt"), LINEEND_DETECT, true));
    buffer.InsertAt(nullptr, 0, 1, u"b", endLine, endChar);
    EXPECT_TRUE(buffer.IsModified());
    TextPos caret;
    buffer.UndoStep(caret);
    EXPECT_FALSE(buffer.IsModified());
    buffer.UndoStep(caret);
    EXPECT_TRUE(buffer.IsModified());
    buffer.RedoStep(caret);
    EXPECT_FALSE(buffer.IsModified());
    buffer.RedoStep(caret);
    EXPECT_TRUE(buffer.IsModified());
}

TEST_F(FileTest, SavedStateStaysTrueWhenHistoryIsTrimmedOrRedoDropped) {
    int endLine = 0;
    int endChar = 0;
    // Trimming: saved at a full history, one more change drops the oldest
    // record. Undoing that change gives the saved text again, redoing it not.
    Fill(buffer, {u""});
    // Each insertion is a record of its own, so 1024 of them fill the history.
    for (int i = 0; i < 1024; ++i) {
        buffer.InsertAt(nullptr, 0, i, u"x", endLine, endChar);
    }
    ASSERT_TRUE(buffer.StoreTextFile(Device("t.txt"), LINEEND_DETECT, true));
    // Dropping the oldest record shifts the positions, so the saved one must go from 1024 to 1023.
    // Left at 1024, it would match the text with the "y" and report it as unmodified.
    buffer.InsertAt(nullptr, 0, 1024, u"y", endLine, endChar);
    TextPos caret;
    buffer.UndoStep(caret);
    EXPECT_FALSE(buffer.IsModified());
    buffer.RedoStep(caret);
    EXPECT_TRUE(buffer.IsModified());

    // Redo dropped: the saved text was only reachable by redo.
    Fill(buffer, {u""});
    for (int i = 0; i < 5; ++i) {
        buffer.InsertAt(nullptr, 0, i, u"x", endLine, endChar);
    }
    ASSERT_TRUE(buffer.StoreTextFile(Device("t.txt"), LINEEND_DETECT, true));
    buffer.UndoStep(caret);
    buffer.UndoStep(caret);
    // The position is 3 after two undos. This change drops the records leading to 5, where the
    // text was saved, so no position may count as saved any more.
    buffer.InsertAt(nullptr, 0, 3, u"p", endLine, endChar);
    buffer.InsertAt(nullptr, 0, 4, u"q", endLine, endChar);  // back at position 5, other text
    buffer.UndoStep(caret);
    buffer.RedoStep(caret);
    EXPECT_TRUE(buffer.IsModified());
    // -1 marks a saved text that neither undo nor redo can reach. Keeping 5 would make the
    // different text at position 5 look saved.
    EXPECT_EQ(buffer.SavedPosition(), -1);
}

TEST_F(FileTest, FailedSaveLeavesOldFileAndNoTemporaryFile) {
    const std::string old = "old text\r\nkept";
    Write("doc.txt", old);
    Fill(buffer, {std::u16string(200000, u'n'), u"tail"});
    int endLine = 0;
    int endChar = 0;
    buffer.InsertAt(nullptr, 1, 0, u"z", endLine, endChar);
    // The first line alone is 200000 bytes, so the failure comes in the middle of writing, after
    // some of the text has gone out.
    platform::SetWriteFaultAfter(70000, platform::ErrDiskFull);
    EXPECT_FALSE(buffer.StoreTextFile(Device("doc.txt"), LINEEND_DETECT, true));
    EXPECT_EQ(platform::LastError(), platform::ErrDiskFull);
    // Turned off here so that the later failures come from the paths themselves.
    platform::SetWriteFaultAfter(-1, 0);
    EXPECT_EQ(Read("doc.txt"), old);
    EXPECT_EQ(Leftovers({"doc.txt"}), std::vector<std::string>{});
    // A failed save must not count as one: the change stays marked and the saved position remains
    // where Fill left it.
    EXPECT_TRUE(buffer.IsModified());
    EXPECT_EQ(buffer.SavedPosition(), 0);

    EXPECT_FALSE(buffer.StoreTextFile(Device("nofolder/doc.txt"), LINEEND_DETECT, true));
    EXPECT_EQ(platform::LastError(), platform::ErrPathNotFound);
    EXPECT_EQ(Leftovers({"doc.txt"}), std::vector<std::string>{});

    // The text is written in full but cannot take the target's place.
    fs::create_directory(Host("folder"));
    // Here the failure comes at the last step, so the finished temporary file has to be removed as
    // well.
    EXPECT_FALSE(buffer.StoreTextFile(Device("folder"), LINEEND_DETECT, true));
    EXPECT_EQ(platform::LastError(), platform::ErrAccessDenied);
    EXPECT_TRUE(fs::is_directory(Host("folder")));
    EXPECT_EQ(Leftovers({"doc.txt", "folder"}), std::vector<std::string>{});
    EXPECT_TRUE(buffer.IsModified());
}

TEST_F(FileTest, SaveKeepsPermissionsAndFollowsLinks) {
    Write("run.sh", "#!/bin/sh\n");
    ::chmod(Host("run.sh").c_str(), 0754);
    ASSERT_TRUE(buffer.LoadTextFile(Device("run.sh"), LINEEND_DETECT));
    int endLine = 0;
    int endChar = 0;
    // The CR in inserted text is a line break, and the save writes it as the LF detected when the
    // script was loaded.
    buffer.InsertAt(nullptr, 1, 0, u"echo hi\r", endLine, endChar);
    ASSERT_TRUE(buffer.StoreTextFile(Device("run.sh"), LINEEND_DETECT, true));
    EXPECT_EQ(Read("run.sh"), "#!/bin/sh\necho hi\n");
    struct stat st;
    ASSERT_EQ(::stat(Host("run.sh").c_str(), &st), 0);
    // 0754 differs from the 0644 a new file gets under a usual umask, so the mode must have been
    // carried over from the old file.
    EXPECT_EQ(st.st_mode & 07777, 0754u);

    fs::create_directory(Host("real"));
    Write("real/target.txt", "before");
    fs::create_symlink(Host("real/target.txt"), Host("link.txt"));
    ASSERT_TRUE(buffer.StoreTextFile(Device("link.txt"), LINEEND_DETECT, true));
    // Replacing the link itself would leave a regular file here and the old text in the target, so
    // the save has to resolve the link first.
    EXPECT_TRUE(fs::is_symlink(Host("link.txt")));
    EXPECT_EQ(Read("real/target.txt"), "#!/bin/sh\necho hi\n");
    EXPECT_EQ(Leftovers({"run.sh", "real", "link.txt"}), std::vector<std::string>{});

    // A new file gets the default mode.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(buffer.StoreTextFile(Device("new.txt"), LINEEND_DETECT, true));
    ::umask(mask);
    ASSERT_EQ(::stat(Host("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
