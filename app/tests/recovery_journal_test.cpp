// The journal form of recovery copies: the edits a buffer hears of, replayed
// on the text they were made to, give that buffer's lines exactly; a journal
// cut anywhere gives the text as of its last whole record; damage before the
// records is refused. And through the program: the journal goes on after a
// save, and a file changed on disk before the first copy is copied whole.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/recovery_journal.h"
#include "app/recovery_keeper.h"
#include "app/tests/app_fixture.h"
#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "platform/system/devicepath.h"
#include "platform/system/replacing_file.h"

namespace {

using Lines = std::vector<std::u16string>;

Lines LinesOf(const CTextBuffer& buffer) {
    Lines out;
    for (int i = 0; i < buffer.LineCount(); ++i)
        out.emplace_back(buffer.LineView(i));
    return out;
}

// Logs every edit of the buffer it is attached to, as the keeper does.
struct LoggingView : CTextBufferView {
    explicit LoggingView(CTextBuffer& b) : buffer(b) { buffer.AttachView(this); }
    ~LoggingView() override { buffer.DetachView(this); }
    void OnTextChanged(CTextBufferView*, const ChangeContext* context, unsigned hints,
                       int) override {
        if (context != nullptr && (hints & HINT_RESET) == 0)
            log.Record(buffer, *context);
    }
    CTextBuffer& buffer;
    recovery::EditLog log;
};

struct JournalFixture : testing::Test {
    void SetUp() override {
        folder = testing::TempDir() + "tessel-journal-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(folder.c_str(), 0700);
    }
    void TearDown() override { (void)std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The journal's start for a text loaded from `source`, as the worker writes it.
    std::string Start(const CTextBuffer& buffer, const std::string& source) {
        recovery::JournalHeader header;
        header.owner = 4242;
        header.lineEndMode = buffer.LineEndMode();
        header.path = platform::HostToDevice(source);
        header.base.kind = recovery::JournalBase::FileBytes;
        header.base.lineEndMode = static_cast<std::uint32_t>(buffer.Origin().lineEndMode);
        header.base.size = static_cast<std::uint64_t>(buffer.Origin().stamp.size);
        const std::string path = folder + "/start.rec";
        platform::ReplacingFile out;
        EXPECT_TRUE(out.OpenHost(path, u"TES", 0600));
        EXPECT_EQ(recovery::WriteJournalStart(out, header, buffer.Origin().path,
                                              buffer.Origin().stamp, {}),
                  recovery::StartResult::Written);
        EXPECT_TRUE(out.Commit());
        return ReadFile(path);
    }
    recovery::ReadOutcome Read(const std::string& bytes, RecoveryCopy& copy) {
        std::string why;
        return recovery::ReadJournal(folder, bytes, copy, why);
    }
    std::string folder;
};

// Edits of every kind the buffer announces, CRs inside lines included.
struct Where {
    int endLine = 0, endChar = 0;
    TextPos caret;
};
void EditEverything(CTextBuffer& b, Where& w, std::vector<std::function<void()>>& steps) {
    int& endLine = w.endLine;
    int& endChar = w.endChar;
    TextPos& caret = w.caret;
    steps = {
        [&] { b.InsertAt(nullptr, 0, 1, u"new\r\nlines\r\n", endLine, endChar); },
        [&] {
            b.InsertLinesAt(nullptr, 1, 0, {u"cr\rinside", u"and\r", u""}, endLine, endChar);
        },
        [&] { b.DeleteRange(nullptr, 0, 2, 2, 1); },
        [&] {
            // Refused or done, the journal must replay to what the buffer holds.
            (void)b.ReplaceInLine(nullptr, b.LineCount() - 2, {0, 2}, 1, u"[xy]");
        },
        [&] { b.UndoStep(caret); },
        [&] { b.UndoStep(caret); },
        [&] { b.RedoStep(caret); },
        [&] {
            b.InsertAt(nullptr, b.LineCount() - 1, 0, std::u16string(u"nul\0\xDC80", 5), endLine,
                       endChar);
        },
        [&] { b.DeleteRange(nullptr, 0, 0, b.LineCount() - 1, 0); },
    };
}

TEST_F(JournalFixture, RecordsReplayToTheLinesAndACutJournalStopsAtItsLastWholeRecord) {
    const std::string source = WriteFile("a.txt", "one\rtwo\nthree\nab ab ab\n\nlast");
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.LoadTextFile(platform::HostToDevice(source), LINEEND_DETECT));
    LoggingView view(buffer);
    std::string journal = Start(buffer, source);
    // The text after each record, and where each record ends.
    std::vector<Lines> states = {LinesOf(buffer)};
    std::vector<std::size_t> ends = {journal.size()};
    std::vector<std::function<void()>> steps;
    Where where;
    EditEverything(buffer, where, steps);
    for (auto& step : steps) {
        step();
        journal += view.log.TakeRecords(buffer.LineEndMode(), u"\\a.txt");
        states.push_back(LinesOf(buffer));
        ends.push_back(journal.size());
    }
    ASSERT_NE(states[2][1].find(u'\r'), std::u16string::npos);  // the fixture shows it
    RecoveryCopy copy;
    ASSERT_EQ(Read(journal, copy), recovery::ReadOutcome::Read);
    EXPECT_EQ(copy.lines, states.back());
    EXPECT_EQ(copy.path, u"\\a.txt");
    EXPECT_EQ(copy.owner, 4242u);
    // Cut at every byte of the records: the last whole record's text.
    std::size_t state = 0;
    for (std::size_t cut = ends.front(); cut < journal.size(); ++cut) {
        while (state + 1 < ends.size() && ends[state + 1] <= cut)
            ++state;
        ASSERT_EQ(Read(journal.substr(0, cut), copy), recovery::ReadOutcome::Read) << cut;
        ASSERT_EQ(copy.lines, states[state]) << "cut at " << cut;
    }
    // A byte changed in a record ends the journal there, like a cut.
    std::string flipped = journal;
    flipped[ends[3] + 30] ^= 0x01;
    ASSERT_EQ(Read(flipped, copy), recovery::ReadOutcome::Read);
    EXPECT_EQ(copy.lines, states[3]);
}

TEST_F(JournalFixture, DamageBeforeTheRecordsOrEditsThatDoNotFitAreRefused) {
    const std::string source = WriteFile("b.txt", "alpha\r\nbeta\r\n");
    CTextBuffer buffer;
    ASSERT_TRUE(buffer.LoadTextFile(platform::HostToDevice(source), LINEEND_DETECT));
    LoggingView view(buffer);
    const std::string start = Start(buffer, source);
    int endLine = 0, endChar = 0;
    buffer.InsertAt(nullptr, 1, 0, u"x", endLine, endChar);
    const std::string records = view.log.TakeRecords(buffer.LineEndMode(), u"\\b.txt");
    // The same edit on a line the text does not have, with a right checksum.
    CTextBuffer other;
    other.InitEmpty(LINEEND_CRLF);
    LoggingView otherView(other);
    other.InsertAt(nullptr, 0, 0, u"1\r\n2\r\n3\r\n4", endLine, endChar);
    otherView.log.Clear();
    other.InsertAt(nullptr, 3, 0, u"x", endLine, endChar);
    const std::string misfit = otherView.log.TakeRecords(LINEEND_CRLF, u"\\b.txt");
    const std::size_t baseAt = start.size() - 8 - 13;  // inside the copied file's bytes
    std::string header = start, base = start;
    header[20] ^= 0x40;
    base[baseAt] ^= 0x40;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the header changed", header + records},
        {"the base changed", base + records},
        {"the base cut short", start.substr(0, baseAt)},
        {"an edit beyond the text", start + misfit},
        {"not a journal", "TESSEL RECOVERY 3\n" + start.substr(18) + records},
    };
    for (const auto& c : cases) {
        RecoveryCopy copy;
        EXPECT_EQ(Read(c.bytes, copy), recovery::ReadOutcome::Unusable) << c.what;
        EXPECT_TRUE(copy.lines.empty()) << c.what;
    }
    RecoveryCopy copy;
    ASSERT_EQ(Read(start + records, copy), recovery::ReadOutcome::Read);
    EXPECT_EQ(copy.lines, (Lines{u"alpha", u"xbeta", u""}));
}

// Through the program.

bool ReadCurrentCopy(AppFixture& f, RecoveryCopy& copy) {
    f.app.Recovery()->Flush();
    return CRecoveryKeeper::ReadCopy(f.app.Recovery()->CopyPath(), copy);
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(RecoveryJournal, GoesOnAfterASaveAndFollowsASaveAs) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "int a;\nint b;\n");
    ASSERT_TRUE(f.Start(path));
    ASSERT_TRUE(f.Run("type x\nwait 2500\nkey Ctrl+S\n")) << f.Failures();
    f.app.Recovery()->Flush();
    EXPECT_FALSE(Exists(f.app.Recovery()->CopyPath()));
    ASSERT_TRUE(f.Run("key Ctrl+End\ntype y\nwait 2500\n")) << f.Failures();
    RecoveryCopy copy;
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(copy.lines, LinesOf(f.Doc().TextBuffer()));
    EXPECT_EQ(copy.lines, (Lines{u"xint a;", u"int b;", u"y"}));
    // Undone to the saved text and done again: the same journal goes on.
    ASSERT_TRUE(f.Run("key Ctrl+Z\nwait 2500\nkey Ctrl+Y\ntype z\nwait 2500\n")) << f.Failures();
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(copy.lines, (Lines{u"xint a;", u"int b;", u"yz"}));
    // A new name (the document saved elsewhere, then changed): the copy follows it.
    const std::u16string moved = f.Device("b.cpp");
    f.Doc().SetPathName(moved);
    ASSERT_TRUE(f.Run("type w\nwait 2500\n")) << f.Failures();
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(copy.path, moved);
    EXPECT_EQ(copy.lines, (Lines{u"xint a;", u"int b;", u"yzw"}));
    std::vector<std::string> names;
    ASSERT_TRUE(platform::ListHostFolder(f.profile + "/recovery", names));
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".rec"); }),
              1);
}

TEST(RecoveryJournal, AFileChangedOnDiskBeforeTheFirstCopyIsCopiedWhole) {
    std::string copyPath;
    Lines unsaved;
    {
        AppFixture f;
        const std::u16string path = f.MakeFile("a.cpp", "int a;\n");
        ASSERT_TRUE(f.Start(path));
        ASSERT_TRUE(f.Run("type x\n")) << f.Failures();
        // Another program writes the file before the copy is taken: the
        // journal cannot start from it.
        std::ofstream(f.Host("a.cpp"), std::ios::binary) << "changed on disk, longer\n";
        ASSERT_TRUE(f.Run("wait 2500\n")) << f.Failures();
        f.app.Recovery()->Flush();  // the worker has found out, as it has by the next tick
        ASSERT_TRUE(f.Run("wait 2500\n")) << f.Failures();
        RecoveryCopy copy;
        ASSERT_TRUE(ReadCurrentCopy(f, copy));
        unsaved = LinesOf(f.Doc().TextBuffer());
        EXPECT_EQ(copy.lines, unsaved);
        EXPECT_EQ(unsaved, (Lines{u"xint a;", u""}));
        copyPath = f.app.Recovery()->CopyPath();
    }  // ended without the save prompt, as a killed program does
    EXPECT_TRUE(Exists(copyPath));
}

TEST(RecoveryJournal, AJournalThatOutgrowsItsTextIsRewrittenWholeAndGoesOn) {
    struct Limit {
        Limit() { CRecoveryKeeper::SetJournalLimit(256); }
        ~Limit() { CRecoveryKeeper::SetJournalLimit(std::uint64_t{64} << 20); }
    } limit;
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "int a;\n");
    ASSERT_TRUE(f.Start(path));
    auto kind = [&f] {
        std::ifstream in(f.app.Recovery()->CopyPath(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        recovery::JournalHeader header;
        std::size_t end = 0;
        return recovery::DecodeJournalHeader(bytes, header, end) ? header.base.kind : 99u;
    };
    RecoveryCopy copy;
    ASSERT_TRUE(f.Run("type first words\nwait 2500\n")) << f.Failures();
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(kind(), recovery::JournalBase::FileBytes);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(f.Run("key Enter\ntype more words on a line of their own\nwait 2500\n"))
            << f.Failures();
        f.app.Recovery()->Flush();
    }
    EXPECT_EQ(kind(), recovery::JournalBase::WholeCopy);
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(copy.lines, LinesOf(f.Doc().TextBuffer()));
    // Edits after the rewrite go on the rewritten journal.
    ASSERT_TRUE(f.Run("key Ctrl+Home\ntype top \nwait 2500\n")) << f.Failures();
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(copy.lines, LinesOf(f.Doc().TextBuffer()));
    EXPECT_EQ(copy.lines.front().substr(0, 4), u"top ");
}

TEST(RecoveryJournal, LeftoversOfAProgramThatEndedAreSweptAndOthersLeftAlone) {
    AppFixture f;
    const std::string folder = f.profile + "/recovery";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A journal set aside by a program long gone, a reading's file it left,
    // and a user's own file that merely looks alike.
    recovery::JournalHeader header;
    header.owner = static_cast<std::uint32_t>(::getpid()) + 100000;
    const std::string held = folder + "/" + std::to_string(header.owner) + "-1-2.held";
    std::ofstream(held, std::ios::binary)
        << recovery::EncodeJournalHeader(header) << std::string(8, '\0');
    ::chmod(held.c_str(), 0600);
    const std::string reading = folder + "/REC" + std::to_string(header.owner) + "-ABCD.tmp";
    std::ofstream(reading, std::ios::binary) << "bytes";
    ::chmod(reading.c_str(), 0600);
    const std::string mine = folder + "/notes.held";
    std::ofstream(mine, std::ios::binary) << "not a journal";
    ASSERT_TRUE(f.Start()) << f.Failures();
    EXPECT_TRUE(f.messages.empty());
    EXPECT_FALSE(Exists(held));
    EXPECT_FALSE(Exists(reading));
    EXPECT_TRUE(Exists(mine));
}

}  // namespace
