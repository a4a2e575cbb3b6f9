// Recovery copies of unsaved text, in the real profile folder: kept while the
// document is modified, removed when its changes are saved or given up, and
// offered at the next start when the program that wrote them has ended.
// (A real kill of the running program is in recovery_test.sh.)

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "app/recovery_keeper.h"
#include "app/tests/app_fixture.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The copy the program has handed to its worker, once it is on the disk.
bool ReadCurrentCopy(AppFixture& f, RecoveryCopy& copy) {
    f.app.Recovery()->Flush();
    return CRecoveryKeeper::ReadCopy(f.app.Recovery()->CopyPath(), copy);
}

// The question for a copy of the file at `device`, shown as the host writes its path.
std::string Ask(const std::u16string& device) {
    const bool named = device.find(u'\\') != std::u16string::npos;
    return "expect-message Tessel was closed without saving " +
           (named ? platform::DeviceToHost(device) : platform::ToUtf8(device)) +
           ". Do you want to recover the unsaved text?\n";
}

TEST(Recovery, CopyRoundTripsEveryTextAndRefusesDamage) {
    RecoveryCopy copy;
    copy.path = u"\\My Documents\\x.cpp";
    copy.lineEndMode = 2;
    copy.owner = 4242;
    copy.lines = {u"int a;", u"", std::u16string(u"nul\0and\xDC80", 8), u"\xD83D\xDE00 last"};
    const std::string bytes = CRecoveryKeeper::Encode(copy);
    // After the magic line, owner, line-end mode and the counted path.
    const std::size_t countAt =
        std::string("TESSEL RECOVERY 1\n").size() + 8 + 4 + 2 * copy.path.size();
    RecoveryCopy back;
    ASSERT_TRUE(CRecoveryKeeper::Decode(bytes, back));
    EXPECT_EQ(back.path, copy.path);
    EXPECT_EQ(back.lineEndMode, 2);
    EXPECT_EQ(back.owner, 4242u);
    EXPECT_EQ(back.lines, copy.lines);
    const std::string damaged[] = {
        "", "TESSEL RECOVERY 1\n", bytes.substr(0, bytes.size() - 1), bytes + "x",
        "X" + bytes.substr(1),
        // A line count far beyond the bytes that follow.
        bytes.substr(0, countAt) + std::string(4, '\xFF') + bytes.substr(countAt + 4)};
    for (const std::string& d : damaged)
        EXPECT_FALSE(CRecoveryKeeper::Decode(d, back)) << d.size() << " bytes";
}

TEST(Recovery, WrittenWhenIdleAtMostOnceAPeriodWithTheDocumentsPathAndMode0600) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "int a;\n");
    ASSERT_TRUE(f.Start(path));
    const std::string copyPath = f.app.Recovery()->CopyPath();
    ASSERT_TRUE(f.Run("type x\nwait 1000\n")) << f.Failures();
    f.app.Recovery()->Flush();
    EXPECT_FALSE(Exists(copyPath)) << "written before a period was over";
    ASSERT_TRUE(f.Run("wait 1500\n")) << f.Failures();
    RecoveryCopy copy;
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(copy.path, path);
    EXPECT_EQ(copy.lines, (std::vector<std::u16string>{u"xint a;", u""}));
    EXPECT_EQ(copy.lineEndMode, 2);
    struct stat st;
    ASSERT_EQ(::stat(copyPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Typing on: the copy follows at the next tick, not at every key.
    ASSERT_TRUE(f.Run("type y\nwait 100\n")) << f.Failures();
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(copy.lines[0], u"xint a;");
    ASSERT_TRUE(f.Run("wait 2000\n")) << f.Failures();
    ASSERT_TRUE(ReadCurrentCopy(f, copy));
    EXPECT_EQ(copy.lines[0], u"xyint a;");
    EXPECT_EQ(f.ReadFile("a.cpp"), "int a;\n");  // the document's own file is untouched
}

TEST(Recovery, RemovedWhenTheChangesAreSavedOrGivenUp) {
    const struct {
        const char* what;
        const char* steps;
    } cases[] = {
        {"saved", "key Ctrl+S\n"},
        {"undone to the saved text", "key Ctrl+Z\nwait 2500\n"},
        {"discarded by New", "key Ctrl+N\nanswer No\n"},
        {"discarded at a clean exit", "menu File>Exit\nanswer No\n"},
        {"saved at a clean exit", "menu File>Exit\nanswer Yes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppFixture f;
        const std::u16string path = f.MakeFile("a.cpp", "int a;\n");
        ASSERT_TRUE(f.Start(path));
        ASSERT_TRUE(f.Run("type x\nwait 2500\n")) << f.Failures();
        f.app.Recovery()->Flush();
        const std::string copyPath = f.app.Recovery()->CopyPath();
        ASSERT_TRUE(Exists(copyPath));
        ASSERT_TRUE(f.Run(c.steps)) << f.Failures();
        EXPECT_FALSE(Exists(copyPath));
    }
}

TEST(Recovery, NextStartOffersTheTextOfAProgramThatDidNotEndCleanly) {
    const struct {
        const char* what;
        bool open;     // a.cpp was open (else a new document)
        bool deleted;  // a.cpp is gone before the next start
        bool yes;
    } cases[] = {
        {"a file, Yes", true, false, true},
        {"a file, No", true, false, false},
        {"a new document, Yes", false, false, true},
        {"a file deleted since, Yes", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string path;
        std::string copyPath;
        {
            AppFixture f;
            path = f.MakeFile("a.cpp", "int a;\n");
            ASSERT_TRUE(f.Start(c.open ? path : u""));
            ASSERT_TRUE(f.Run("type x\nwait 2500\n")) << f.Failures();
            f.app.Recovery()->Flush();
            copyPath = f.app.Recovery()->CopyPath();
            ASSERT_TRUE(Exists(copyPath));
            if (c.deleted)
                ::unlink(f.Host("a.cpp").c_str());
        }  // ended without the save prompt, as a killed program does
        AppFixture f(true);
        ASSERT_TRUE(f.Start(
            u"", Ask(c.open ? path : u"Untitled.cpp") + (c.yes ? "answer Yes\n" : "answer No\n")))
            << f.Failures();
        if (!c.yes) {
            EXPECT_FALSE(Exists(copyPath));
            EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");
            EXPECT_FALSE(f.Doc().IsModified());
            continue;
        }
        EXPECT_EQ(f.Doc().PathName(), c.open ? path : u"");
        EXPECT_EQ(f.Doc().TextBuffer().LineView(0), c.open ? u"xint a;" : u"x");
        EXPECT_TRUE(f.Doc().IsModified());
        if (c.open && !c.deleted) {
            // One undo step goes back to the file's own text.
            ASSERT_TRUE(f.Run("key Ctrl+Z\n")) << f.Failures();
            EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"int a;");
            ASSERT_TRUE(f.Run("key Ctrl+Y\n")) << f.Failures();
        }
        // The text is this program's to keep now: given up, its copy goes.
        ASSERT_TRUE(f.Run("key Ctrl+N\nanswer No\n")) << f.Failures();
        f.app.Recovery()->Flush();
        EXPECT_FALSE(Exists(copyPath));
        EXPECT_FALSE(Exists(f.app.Recovery()->CopyPath()));
    }
}

TEST(Recovery, RecoveredLinesAreExactlyTheUnsavedOnesAlsoWhereTheyHoldCr) {
    // A CR that is not a line break of the file's mode is a character of its
    // line; recovery must not turn it into a break.
    const struct {
        const char* what;
        const char* bytes;
    } cases[] = {
        {"LF file with lone CRs", "a\rb\nc\r\rd\n"},
        {"CR LF file with CR CR LF", "a\r\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string path;
        std::vector<std::u16string> unsaved;
        {
            AppFixture f;
            path = f.MakeFile("cr.txt", c.bytes);
            ASSERT_TRUE(f.Start(path));
            ASSERT_TRUE(f.Run("type x\nwait 2500\n")) << f.Failures();
            f.app.Recovery()->Flush();
            const CTextBuffer& buffer = f.Doc().TextBuffer();
            for (int i = 0; i < buffer.LineCount(); ++i)
                unsaved.emplace_back(buffer.LineView(i));
            ASSERT_NE(unsaved[0].find(u'\r'), std::u16string::npos);  // the fixture shows it
        }
        AppFixture f(true);
        ASSERT_TRUE(f.Start(u"", Ask(path) + "answer Yes\n")) << f.Failures();
        auto lines = [&f] {
            std::vector<std::u16string> out;
            const CTextBuffer& buffer = f.Doc().TextBuffer();
            for (int i = 0; i < buffer.LineCount(); ++i)
                out.emplace_back(buffer.LineView(i));
            return out;
        };
        EXPECT_EQ(lines(), unsaved);
        ASSERT_TRUE(f.Run("key Ctrl+Z\nkey Ctrl+Y\n")) << f.Failures();
        EXPECT_EQ(lines(), unsaved);
        ASSERT_TRUE(f.Run("key Ctrl+N\nanswer No\n")) << f.Failures();
    }
}

TEST(Recovery, StrangeFilesInTheFolderAreLeftAloneAndNeverFollowed) {
    AppFixture f;
    const std::string folder = f.profile + "/recovery";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A well-formed copy of a program that has ended, kept outside the folder.
    RecoveryCopy copy;
    copy.owner = static_cast<std::uint32_t>(::getpid()) + 100000;
    copy.path = f.MakeFile("b.cpp", "b\n");
    copy.lines = {u"from elsewhere"};
    const std::string outside = f.Host("outside.rec");
    std::ofstream(outside, std::ios::binary) << CRecoveryKeeper::Encode(copy);
    const std::string outsideBytes = f.ReadFile("outside.rec");
    // Reading any of these must not block, run without end or take the memory.
    ASSERT_EQ(::mkfifo((folder + "/fifo.rec").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder + "/zero.rec").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "/link.rec").c_str()), 0);
    ASSERT_EQ(::mkdir((folder + "/folder.rec").c_str(), 0700), 0);
    std::ofstream(folder + "/binary.rec", std::ios::binary) << std::string(
        "\x7F"
        "ELF\0\1\2",
        7);
    {
        // 64 GB that are all hole: no copy, and not read whole.
        const int fd = ::open((folder + "/huge.rec").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
        ::close(fd);
    }
    // A right header whose text is cut off.
    std::ofstream(folder + "/cut.rec", std::ios::binary)
        << CRecoveryKeeper::Encode(copy).substr(0, 60);
    ASSERT_TRUE(f.Start()) << f.Failures();  // asks nothing: no step would answer
    EXPECT_TRUE(f.messages.empty());
    for (const char* name : {"fifo", "zero", "link", "folder", "binary", "huge", "cut"}) {
        struct stat st;
        EXPECT_EQ(::lstat((folder + "/" + name + ".rec").c_str(), &st), 0) << name;
    }
    EXPECT_EQ(f.ReadFile("outside.rec"), outsideBytes);
    EXPECT_EQ(f.ReadFile("b.cpp"), "b\n");
}

TEST(Recovery, AQuestionLeftUnansweredKeepsTheCopy) {
    const struct {
        const char* what;
        const char* steps;
    } cases[] = {{"no step answers it", ""}, {"Escape", "key Escape\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string copyPath;
        {
            AppFixture f;
            ASSERT_TRUE(f.Start());
            ASSERT_TRUE(f.Run("type kept\nwait 2500\n")) << f.Failures();
            f.app.Recovery()->Flush();
            copyPath = f.app.Recovery()->CopyPath();
        }
        AppFixture f(true);
        f.Start(u"", Ask(u"Untitled.cpp") + c.steps);
        EXPECT_TRUE(Exists(copyPath));
        EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"");
        ::unlink(copyPath.c_str());
    }
}

TEST(Recovery, ACopyWhoseProgramStillRunsIsNotOffered) {
    RecoveryCopy copy;
    std::string copyPath;
    int lock = -1;
    {
        AppFixture f;
        const std::string folder = f.profile + "/recovery";
        ::mkdir(folder.c_str(), 0700);
        // Another program (this test stands in for it) holds its lock.
        copy.owner = static_cast<std::uint32_t>(::getpid()) + 100000;
        lock = ::open((folder + "/" + std::to_string(copy.owner) + ".lock").c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        copy.path = f.MakeFile("b.cpp", "b\n");
        copy.lines = {u"changed elsewhere"};
        copyPath = folder + "/other.rec";
        std::ofstream(copyPath, std::ios::binary) << CRecoveryKeeper::Encode(copy);
        ASSERT_TRUE(f.Start()) << f.Failures();  // asks nothing: no step would answer
        EXPECT_TRUE(f.messages.empty());
        EXPECT_TRUE(Exists(copyPath));
    }
    ::close(lock);  // that program has ended: the next start offers its copy
    AppFixture f(true);
    ASSERT_TRUE(f.Start(u"", Ask(copy.path) + "answer No\n")) << f.Failures();
    EXPECT_FALSE(Exists(copyPath));
}

}  // namespace
