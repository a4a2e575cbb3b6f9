/*
 * Exercises file access by device path in a scratch folder: opening and sharing, temporary files,
 * deleting, moving, listing, and the save sequence that writes a new version and puts it in place.
 * A failure is judged by the return value together with LastError, read before another call can
 * change it. Two process-wide seams steer the code: a write fault that strikes after a count of
 * bytes, and a hook called at named steps of a save, where a test swaps names or ends a child
 * process. The fixtures reset both in TearDown. Many tests finish by listing the folder, so a
 * forgotten temporary file makes them fail.
 */
#include "platform/system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/replacing_file.h"
#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Follows links, as stat does. A file that cannot be examined gives 0, which none of the modes
// expected below equals, so a missing file fails the comparison. The mask keeps the set-id and
// sticky bits along with the nine permission bits.
mode_t ModeOf(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class FilesTest : public ::testing::Test {
  protected:
    // The fault is process state and would strike the writes of the next test. Clearing it here
    // also covers a test that an ASSERT left early; -1 means no fault is pending.
    void TearDown() override { SetWriteFaultAfter(-1, ErrNone); }
    TempFolder tmp_;
};

TEST_F(FilesTest, AttributesAndTheirErrors) {
    tmp_.Write("file.txt", "x");
    tmp_.MakeDir("dir");
    FileAttributes a;
    ASSERT_TRUE(GetFileAttributes(tmp_.Device("file.txt"), a));
    EXPECT_TRUE(a.exists);
    EXPECT_FALSE(a.directory);
    EXPECT_FALSE(a.readOnly);
    ASSERT_TRUE(GetFileAttributes(tmp_.Device("dir"), a));
    EXPECT_TRUE(a.directory);

    EXPECT_FALSE(GetFileAttributes(tmp_.Device("missing.txt"), a));
    // The two errors tell which part is missing: file-not-found when only the last component is,
    // path-not-found when a folder before it is missing or, as with file.txt/inside, is no folder.
    EXPECT_EQ(LastError(), ErrFileNotFound);
    // The same variable was filled for "dir" just before, so a failed call has to reset exists and
    // not merely return false.
    EXPECT_FALSE(a.exists);
    EXPECT_FALSE(GetFileAttributes(tmp_.Device("nodir/missing.txt"), a));
    EXPECT_EQ(LastError(), ErrPathNotFound);
    EXPECT_FALSE(GetFileAttributes(tmp_.Device("file.txt/inside"), a));
    EXPECT_EQ(LastError(), ErrPathNotFound);
}

TEST_F(FilesTest, ReadOnlyMeansTheUserCannotWriteIt) {
    tmp_.Write("ro.txt", "x");
    ::chmod(tmp_.Host("ro.txt").c_str(), 0444);
    // Permission bits do not hold root back, so the checks run through AsUnprivileged; run
    // directly by root, the write open would succeed.
    testing::AsUnprivileged(tmp_, [&] {
        FileAttributes a;
        ASSERT_TRUE(GetFileAttributes(tmp_.Device("ro.txt"), a));
        EXPECT_TRUE(a.readOnly);
        File f = File::Open(tmp_.Device("ro.txt"), FileAccess::Write, FileShare::None,
                            FileCreate::CreateAlways);
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(LastError(), ErrAccessDenied);
        // CreateAlways empties the file when it succeeds. The text still being there shows that
        // the refusal came first.
        EXPECT_EQ(tmp_.Read("ro.txt"), "x");
    });
}

TEST_F(FilesTest, OpenErrors) {
    tmp_.MakeDir("dir");
    ASSERT_EQ(::mkfifo(tmp_.Host("fifo").c_str(), 0600), 0);
    struct Case {
        std::string rel;
        FileAccess access;
        FileCreate create;
        std::uint32_t error;
    };
    // Opening for writing with OpenExisting must not create the file. A folder is refused for
    // reading as well as for writing, and a FIFO has to be recognised without a blocking open,
    // since no writer exists here that would let such an open return.
    const Case cases[] = {
        {"missing.txt", FileAccess::Read, FileCreate::OpenExisting, ErrFileNotFound},
        {"missing.txt", FileAccess::Write, FileCreate::OpenExisting, ErrFileNotFound},
        {"nodir/x.txt", FileAccess::Read, FileCreate::OpenExisting, ErrPathNotFound},
        {"nodir/x.txt", FileAccess::Write, FileCreate::CreateAlways, ErrPathNotFound},
        {"dir", FileAccess::Read, FileCreate::OpenExisting, ErrAccessDenied},
        {"dir", FileAccess::Write, FileCreate::CreateAlways, ErrAccessDenied},
        {"fifo", FileAccess::Read, FileCreate::OpenExisting, ErrAccessDenied},  // must not hang
    };
    for (const Case& c : cases) {
        File f = File::Open(tmp_.Device(c.rel), c.access, FileShare::Read, c.create);
        EXPECT_FALSE(f.IsOpen()) << c.rel;
        EXPECT_EQ(LastError(), c.error) << c.rel;
    }
    // The device \dev\zero can be opened and read on the host, so the refusal has to come from a
    // look at the kind of file. A reader that goes on until a short read would not finish on it.
    File zero =
        File::Open(u"\\dev\\zero", FileAccess::Read, FileShare::Read, FileCreate::OpenExisting);
    EXPECT_FALSE(zero.IsOpen());  // endless data is no text file
    EXPECT_EQ(LastError(), ErrAccessDenied);
}

TEST_F(FilesTest, WriteThenReadBackWithShortReadAtTheEnd) {
    std::string data;
    // Multiplying by 7 runs through all 256 byte values before repeating, as 7 and 256 share no
    // factor. Zero bytes, line ends and bytes above 127 therefore all have to pass unchanged.
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>(i * 7);
    {
        File f = File::Open(tmp_.Device("data.bin"), FileAccess::Write, FileShare::None,
                            FileCreate::CreateAlways);
        ASSERT_TRUE(f.IsOpen());
        std::size_t written = 0;
        ASSERT_TRUE(f.Write(data.data(), data.size(), written));
        EXPECT_EQ(written, data.size());
        EXPECT_TRUE(f.Sync());
        EXPECT_EQ(f.Size(), 100000);
        EXPECT_TRUE(f.Close());
        EXPECT_FALSE(f.IsOpen());
    }
    File f = File::Open(tmp_.Device("data.bin"), FileAccess::Read, FileShare::Read,
                        FileCreate::OpenExisting);
    ASSERT_TRUE(f.IsOpen());
    std::string back;
    char block[32768];
    std::size_t got = 0;
    // A read that fills less than the block marks the end. The 100000 bytes come as three full
    // blocks, 98304 bytes, and a last one of 1696. Had the size been a multiple of the block, a
    // final read of 0 bytes would end the loop.
    do {
        ASSERT_TRUE(f.Read(block, sizeof block, got));
        back.append(block, got);
    } while (got == sizeof block);
    EXPECT_EQ(got, 100000u % 32768u);
    EXPECT_EQ(back, data);
}

TEST_F(FilesTest, CreateAlwaysEmptiesAnExistingFile) {
    tmp_.Write("old.txt", "old content");
    File f = File::Open(tmp_.Device("old.txt"), FileAccess::Write, FileShare::None,
                        FileCreate::CreateAlways);
    ASSERT_TRUE(f.IsOpen());
    // The file is empty as soon as it is open, before anything is written.
    EXPECT_EQ(f.Size(), 0);
}

TEST_F(FilesTest, WriteFaultSeam) {
    File f = File::Open(tmp_.Device("fault.txt"), FileAccess::Write, FileShare::None,
                        FileCreate::CreateAlways);
    ASSERT_TRUE(f.IsOpen());
    // The count runs over successive writes. The first 8 bytes fit in the 10, the second write
    // gets 2 through and reports them in written although it fails, and the third gets none.
    SetWriteFaultAfter(10, ErrDiskFull);
    std::size_t written = 0;
    EXPECT_TRUE(f.Write("12345678", 8, written));
    EXPECT_EQ(written, 8u);
    EXPECT_FALSE(f.Write("abcdefgh", 8, written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(LastError(), ErrDiskFull);
    EXPECT_FALSE(f.Write("x", 1, written));
    EXPECT_EQ(written, 0u);
    // A new setting replaces the old one, with its count and its error; 0 makes the very next
    // write fail.
    SetWriteFaultAfter(0, ErrWriteFault);
    EXPECT_FALSE(f.Write("x", 1, written));
    EXPECT_EQ(LastError(), ErrWriteFault);
    SetWriteFaultAfter(-1, ErrNone);
    EXPECT_TRUE(f.Write("z", 1, written));
    EXPECT_TRUE(f.Close());
    // The two bytes of the failed write, "ab", really are in the file, and z follows them: a
    // failed write does not move the position back.
    EXPECT_EQ(tmp_.Read("fault.txt"), "12345678abz");
}

// One row is a pair of opens of the same file, the second made while the first is still held. An
// open has to be admitted by both sides: what it wants to do must be shared by the first, and what
// the first does must be shared by it.
struct ShareCase {
    FileAccess firstAccess;
    FileShare firstShare;
    FileAccess secondAccess;
    FileShare secondShare;
    bool secondOpens;
};

TEST_F(FilesTest, SharingModes) {
    tmp_.Write("shared.txt", "content");
    // The last row shows the second half of the rule. The first open writes and shares reading, so
    // the reader would be let in, but the reader shares only reading and therefore cannot live
    // beside a writer.
    const ShareCase cases[] = {
        {FileAccess::Read, FileShare::Read, FileAccess::Read, FileShare::Read, true},
        {FileAccess::Read, FileShare::Read, FileAccess::Write, FileShare::None, false},
        {FileAccess::Write, FileShare::None, FileAccess::Read, FileShare::Read, false},
        {FileAccess::Write, FileShare::None, FileAccess::Write, FileShare::None, false},
        {FileAccess::Read, FileShare::None, FileAccess::Read, FileShare::Read, false},
        {FileAccess::Write, FileShare::Read, FileAccess::Read, FileShare::Read, false},
    };
    int row = 0;
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(row++);
        // The first open uses OpenExisting even for writing, so it leaves the text alone. A
        // writing second open uses CreateAlways, the mode that would destroy the text if the
        // sharing check came too late.
        File first = File::Open(tmp_.Device("shared.txt"), c.firstAccess, c.firstShare,
                                FileCreate::OpenExisting);
        ASSERT_TRUE(first.IsOpen());
        File second = File::Open(tmp_.Device("shared.txt"), c.secondAccess, c.secondShare,
                                 c.secondAccess == FileAccess::Write ? FileCreate::CreateAlways
                                                                     : FileCreate::OpenExisting);
        EXPECT_EQ(second.IsOpen(), c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(LastError(), ErrSharingViolation);
        }
    }
    // Another process is refused the same way.
    {
        // This block's File is the only claim on the file: those of the loop ended with their
        // rows. It stays open in the parent while the child process tries.
        File held = File::Open(tmp_.Device("shared.txt"), FileAccess::Write, FileShare::None,
                               FileCreate::OpenExisting);
        ASSERT_TRUE(held.IsOpen());
        // The child answers through its exit status, 0 for a refusal with the sharing error. It
        // leaves by _Exit, which runs no destructors, so the child does not tidy up objects that
        // belong to the parent.
        EXPECT_EXIT(
            {
                File other = File::Open(tmp_.Device("shared.txt"), FileAccess::Read,
                                        FileShare::Read, FileCreate::OpenExisting);
                std::_Exit(!other.IsOpen() && LastError() == ErrSharingViolation ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    // A refused CreateAlways must not have emptied the file.
    EXPECT_EQ(tmp_.Read("shared.txt"), "content");
    // Asking for writing and sharing nothing works only if every earlier claim on the file was
    // given up when its File was destroyed.
    File again = File::Open(tmp_.Device("shared.txt"), FileAccess::Write, FileShare::None,
                            FileCreate::OpenExisting);
    EXPECT_TRUE(again.IsOpen());
}

TEST_F(FilesTest, TempFilesAreNewEmptyAndUnique) {
    std::set<std::u16string> names;
    // A name is the prefix, four hexadecimal digits in capitals and .tmp, as in TES0A3F.tmp: 3 + 4
    // + 4 = 11 characters. The length is checked first, so the fixed positions used below exist.
    auto shaped = [](const std::string& name) {
        if (name.size() != 11 || name.compare(0, 3, "TES") != 0)
            return false;
        if (name.compare(7, 4, ".tmp") != 0)
            return false;
        for (int i = 3; i < 7; ++i) {
            // isxdigit takes a to f as well, so lower case is refused separately. The cast matters
            // because isxdigit is undefined for negative values, which a plain char may hold.
            if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::islower(name[i])) {
                return false;
            }
        }
        return true;
    };
    for (int i = 0; i < 300; ++i) {
        std::u16string path;
        ASSERT_TRUE(MakeTempFile(tmp_.Device(), u"TES", path));
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. The folder and its backslash are then cut off to leave the bare name.
        ASSERT_EQ(path.rfind(tmp_.Device() + u"\\", 0), 0u);
        std::string name = ToUtf8(path.substr(tmp_.Device().size() + 1));
        EXPECT_TRUE(shaped(name)) << name;
        EXPECT_TRUE(tmp_.Exists(name));
        EXPECT_EQ(tmp_.Read(name), "");
        // The files stay in the folder, so each later call has to avoid the names already taken;
        // insert reports false for a repeated one.
        EXPECT_TRUE(names.insert(path).second) << name;
    }
    // A folder given with its trailing backslash gives the same form.
    std::u16string path;
    ASSERT_TRUE(MakeTempFile(tmp_.Device() + u"\\", u"TES", path));
    // Joining the folder and the name must not add a second separator.
    EXPECT_EQ(path.find(u"\\\\"), std::u16string::npos);
}

TEST_F(FilesTest, TempFilesFromSeveralThreadsNeverCollide) {
    std::vector<std::vector<std::u16string>> made(4);
    std::vector<std::thread> threads;
    for (auto& list : made) {
        // Each thread fills a list of its own, so no lock is needed. The reference list stays
        // valid after the loop has moved on, because it names an element of made, which has its
        // full size from the start.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                std::u16string p;
                // A failed call adds nothing and shows up later as a list shorter than 200.
                if (MakeTempFile(tmp_.Device(), u"TES", p))
                    list.push_back(p);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Read only after the joins. A name handed out twice would collapse in the set, so 4 lists of
    // 200 must still give 800.
    std::set<std::u16string> all;
    for (auto& list : made) {
        EXPECT_EQ(list.size(), 200u);
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), 800u);
}

TEST_F(FilesTest, TempFileInAMissingFolderFails) {
    std::u16string path;
    // The folder is not created on the way; its absence is an error of the path, not of the file.
    EXPECT_FALSE(MakeTempFile(tmp_.Device("nodir"), u"TES", path));
    EXPECT_EQ(LastError(), ErrPathNotFound);
}

TEST_F(FilesTest, DeleteFile) {
    tmp_.Write("a.txt", "a");
    tmp_.MakeDir("dir");
    // The capitals find a.txt, since device names ignore case. The second call then has nothing
    // left to find.
    EXPECT_TRUE(DeleteFile(tmp_.Device("A.TXT")));
    EXPECT_FALSE(tmp_.Exists("a.txt"));
    EXPECT_FALSE(DeleteFile(tmp_.Device("a.txt")));
    EXPECT_EQ(LastError(), ErrFileNotFound);
    EXPECT_FALSE(DeleteFile(tmp_.Device("dir")));
    EXPECT_EQ(LastError(), ErrAccessDenied);

    tmp_.Write("held.txt", "h");
    File held = File::Open(tmp_.Device("held.txt"), FileAccess::Read, FileShare::Read,
                           FileCreate::OpenExisting);
    // An open that only reads, and even shares reading, is enough to block the deletion.
    EXPECT_FALSE(DeleteFile(tmp_.Device("held.txt")));
    EXPECT_EQ(LastError(), ErrSharingViolation);
    // Closed by hand because the File would otherwise hold its claim until the end of the test and
    // the next deletion would be refused too.
    EXPECT_TRUE(held.Close());
    EXPECT_TRUE(DeleteFile(tmp_.Device("held.txt")));
}

TEST_F(FilesTest, MoveFile) {
    tmp_.Write("a.txt", "a");
    tmp_.Write("b.txt", "b");
    // An existing target is not overwritten, unlike with a plain POSIX rename. This and the
    // following refusals must also leave a.txt where it is, as the successful move below still
    // needs it.
    EXPECT_FALSE(MoveFile(tmp_.Device("a.txt"), tmp_.Device("b.txt")));
    EXPECT_EQ(LastError(), ErrAlreadyExists);
    EXPECT_FALSE(MoveFile(tmp_.Device("a.txt"), tmp_.Device("B.TXT")));  // same name to the device
    EXPECT_EQ(LastError(), ErrAlreadyExists);
    EXPECT_EQ(tmp_.Read("b.txt"), "b");
    EXPECT_FALSE(MoveFile(tmp_.Device("missing"), tmp_.Device("c.txt")));
    EXPECT_EQ(LastError(), ErrFileNotFound);
    EXPECT_FALSE(MoveFile(tmp_.Device("a.txt"), tmp_.Device("nodir/c.txt")));
    EXPECT_EQ(LastError(), ErrPathNotFound);

    EXPECT_TRUE(MoveFile(tmp_.Device("a.txt"), tmp_.Device("c.txt")));
    EXPECT_EQ(tmp_.Read("c.txt"), "a");
    EXPECT_FALSE(tmp_.Exists("a.txt"));
    // A new spelling of the same name.
    EXPECT_TRUE(MoveFile(tmp_.Device("c.txt"), tmp_.Device("C.txt")));
    // B.TXT was refused above because it named another file. C.txt is accepted since the file
    // found under that name, ignoring case, is the source itself.
    EXPECT_TRUE(tmp_.Exists("C.txt"));
    EXPECT_FALSE(tmp_.Exists("c.txt"));
}

TEST_F(FilesTest, CreateFolder) {
    EXPECT_TRUE(CreateFolder(tmp_.Device("new")));
    FileAttributes a;
    ASSERT_TRUE(GetFileAttributes(tmp_.Device("new"), a));
    EXPECT_TRUE(a.directory);
    EXPECT_FALSE(CreateFolder(tmp_.Device("new")));
    EXPECT_EQ(LastError(), ErrAlreadyExists);
    // One level is made per call: the missing parent nodir is reported and not created.
    EXPECT_FALSE(CreateFolder(tmp_.Device("nodir/new")));
    EXPECT_EQ(LastError(), ErrPathNotFound);
}

// The save sequence: a new version written beside the target, then put in place.
bool Replace(const std::u16string& target, const std::string& data) {
    // The chain stops at the first step that fails, and out is destroyed on return with its work
    // dropped if Commit did not succeed. Callers read LastError after that, so dropping the
    // temporary file must leave the error as it was.
    ReplacingFile out;
    return out.Open(target) && out.Write(data.data(), data.size()) && out.Commit();
}

// The names in a host folder, "." and ".." left out.
std::set<std::string> NamesIn(const std::string& folder) {
    // A set, so comparisons do not depend on the order in which the folder is read. Links are
    // listed under their own names, dangling ones included.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// A surrogate half without its partner cannot be part of a host name; it was
// written as '?', so "a<half>b.txt" opened, replaced or made "a?b.txt".
TEST_F(FilesTest, APathHoldingAHalfOfAPairNamesNoFile) {
    tmp_.Write("a?b.txt", "other");
    tmp_.Write("src.txt", "s");
    // Both halves are tried, the first of a pair and the second, each with an ordinary letter
    // after it where a partner would have to be.
    const std::u16string half = tmp_.Device("a") + u'\xD83D' + u"b.txt";
    const std::u16string lowHalf = tmp_.Device("a") + u'\xDE00' + u"b.txt";
    for (const std::u16string& path : {half, lowHalf}) {
        SCOPED_TRACE(ToUtf8(path));
        // The translation reports such a path by an empty host path. The calls below have to turn
        // that into ErrInvalidName before they touch the disk.
        EXPECT_EQ(DeviceToHost(path), "");
        File f = File::Open(path, FileAccess::Write, FileShare::None, FileCreate::CreateAlways);
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(LastError(), ErrInvalidName);
        EXPECT_FALSE(Replace(path, "new"));
        EXPECT_EQ(LastError(), ErrInvalidName);
        EXPECT_FALSE(CreateFolder(path));
        EXPECT_EQ(LastError(), ErrInvalidName);
        EXPECT_FALSE(MoveFile(tmp_.Device("src.txt"), path));
        EXPECT_EQ(LastError(), ErrInvalidName);
        EXPECT_FALSE(DeleteFile(path));
        EXPECT_EQ(LastError(), ErrInvalidName);
    }
    EXPECT_EQ(tmp_.Read("a?b.txt"), "other");
    // The source of the refused move is still there, and no attempt left a new file behind.
    EXPECT_EQ(NamesIn(tmp_.Host()), (std::set<std::string>{"a?b.txt", "src.txt"}));
    // A whole pair and an escaped byte are stored as they are.
    EXPECT_TRUE(Replace(tmp_.Device("a") + u"\U0001F600" + u"b.txt", "pair"));
    // The pair D83D DE00 is U+1F600, whose UTF-8 form is F0 9F 98 80. The literal is split before
    // "b.txt" because b is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(tmp_.Read(std::string("a\xF0\x9F\x98\x80") + "b.txt"), "pair");
    // DCE9 is a lone half as well, but it carries the single byte E9 in its low eight bits and is
    // written as that byte. DE00 above carries no byte and is refused.
    EXPECT_TRUE(Replace(tmp_.Device("a") + u'\xDCE9' + u"b.txt", "byte"));
    EXPECT_EQ(tmp_.Read(std::string("a\xE9") + "b.txt"), "byte");
}

class ReplacingFileTest : public FilesTest {
  protected:
    // The hooks capture locals of their test by reference, so one that outlived the test would use
    // dead objects in the next save. The base class then clears the write fault.
    void TearDown() override {
        SetReplaceStepHook({});
        FilesTest::TearDown();
    }
};

TEST_F(ReplacingFileTest, KeepsTheTargetsPermissions) {
    tmp_.Write("t.txt", "old");
    ::chmod(tmp_.Host("t.txt").c_str(), 0751);
    ASSERT_TRUE(Replace(tmp_.Device("t.txt"), "new"));
    EXPECT_EQ(tmp_.Read("t.txt"), "new");
    // 0751 has execute bits, which a newly made text file would not get, so the mode can only have
    // been copied from the old file.
    EXPECT_EQ(ModeOf(tmp_.Host("t.txt")), 0751u);
    EXPECT_EQ(NamesIn(tmp_.Host()), std::set<std::string>{"t.txt"});
}

TEST_F(ReplacingFileTest, TempFileIsPrivateUntilItReplacesTheTarget) {
    // A private file's new text must not be readable by others while it is written.
    tmp_.Write("secret.txt", "old");
    ::chmod(tmp_.Host("secret.txt").c_str(), 0600);
    std::vector<mode_t> seen;
    // The hook is given the temporary file's host path and notes its mode at the first moment it
    // exists. The comparison below wants exactly one entry, so a save that skipped the step would
    // fail too.
    SetReplaceStepHook([&](ReplaceStep step, const std::string& temp) {
        if (step == ReplaceStep::Created)
            seen.push_back(ModeOf(temp));
    });
    // With this umask a file made with default rights would be 0644, so 0600 cannot come about by
    // chance. The old mask is put back before the ASSERT, which may leave the test.
    mode_t old = ::umask(022);
    const bool replaced = Replace(tmp_.Device("secret.txt"), "new");
    ::umask(old);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(seen, std::vector<mode_t>{0600u});
    EXPECT_EQ(ModeOf(tmp_.Host("secret.txt")), 0600u);
}

TEST_F(ReplacingFileTest, ANewFileGetsTheDefaultModeOrTheOneAskedFor) {
    // With 0 asked for, the mode is 0666 less the umask: 022 gives 0644 and 027 gives 0640. A mode
    // asked for replaces the 0666, so 0600 stays 0600.
    const struct {
        mode_t umask;
        unsigned asked;
        mode_t mode;
    } cases[] = {{022, 0, 0644}, {027, 0, 0640}, {0, 0, 0666}, {022, 0600, 0600}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "fresh" + std::to_string(n++) + ".txt";
        // The umask holds for the whole process. The outcome is kept in a variable so that the
        // mask is restored before anything can leave the test.
        mode_t old = ::umask(c.umask);
        ReplacingFile out;
        const bool replaced =
            out.Open(tmp_.Device(name), u"TES", c.asked) && out.Write("new", 3) && out.Commit();
        ::umask(old);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(tmp_.Read(name), "new");
        EXPECT_EQ(ModeOf(tmp_.Host(name)), c.mode) << std::oct << c.umask << " " << c.asked;
    }
}

TEST_F(ReplacingFileTest, FollowsSymbolicLinks) {
    tmp_.MakeDir("real");
    tmp_.MakeDir("links");
    struct Case {
        std::string target;  // what the link points at, relative to the link's folder or absolute
        std::string finalFile;
    };
    tmp_.Write("links/same.txt", "old");
    tmp_.Write("real/other.txt", "old");
    const Case cases[] = {
        {"same.txt", "links/same.txt"},               // into its own folder
        {"../real/other.txt", "real/other.txt"},      // into another folder
        {tmp_.Host("real/abs.txt"), "real/abs.txt"},  // dangling, absolute: created there
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string link = "links/link" + std::to_string(n++);
        ASSERT_EQ(::symlink(c.target.c_str(), tmp_.Host(link).c_str()), 0);
        // Files that exist already get a mode unlike the default, to show that permissions are
        // taken from the file behind the link. The third target does not exist yet, so it has no
        // mode to keep.
        if (tmp_.Exists(c.finalFile))
            ::chmod(tmp_.Host(c.finalFile).c_str(), 0600);
        ASSERT_TRUE(Replace(tmp_.Device(link), "new " + link)) << link << " " << LastError();
        struct stat st;
        // lstat looks at the link itself. A rename onto the link's name, without resolving it
        // first, would have put a regular file there.
        ASSERT_EQ(::lstat(tmp_.Host(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
        EXPECT_EQ(tmp_.Read(c.finalFile), "new " + link);
        if (c.finalFile != "real/abs.txt") {
            EXPECT_EQ(ModeOf(tmp_.Host(c.finalFile)), 0600u);
        }
    }
    // Nothing but the files and links is left behind in either folder.
    EXPECT_EQ(NamesIn(tmp_.Host("real")), (std::set<std::string>{"abs.txt", "other.txt"}));
    // The target of a link may lie in another folder than the link, so both are searched for
    // remains.
    EXPECT_EQ(NamesIn(tmp_.Host("links")),
              (std::set<std::string>{"link0", "link1", "link2", "same.txt"}));
}

TEST_F(ReplacingFileTest, RefusesAFileOpenElsewhere) {
    tmp_.Write("t.txt", "old");
    File held = File::Open(tmp_.Device("t.txt"), FileAccess::Read, FileShare::Read,
                           FileCreate::OpenExisting);
    // Replacing counts as writing, which the reader does not share, even though a rename by itself
    // would not disturb a file that is open.
    EXPECT_FALSE(Replace(tmp_.Device("t.txt"), "new"));
    EXPECT_EQ(LastError(), ErrSharingViolation);
    EXPECT_EQ(tmp_.Read("t.txt"), "old");
}

TEST_F(ReplacingFileTest, RefusesWhatIsNotARegularFile) {
    tmp_.MakeDir("dir");
    ASSERT_EQ(::mkfifo(tmp_.Host("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", tmp_.Host("to-fifo").c_str()), 0);
    // The third name checks that the kind is judged after following the link. The answer has to
    // come without opening the FIFO in a way that waits for a partner.
    for (const char* name : {"dir", "fifo", "to-fifo"}) {
        EXPECT_FALSE(Replace(tmp_.Device(name), "new")) << name;
        EXPECT_EQ(LastError(), ErrAccessDenied) << name;
    }
    // On the host a rename can replace a FIFO by a regular file, so the test looks at the kind of
    // what is there now and not just at the error.
    struct stat st;
    ASSERT_EQ(::lstat(tmp_.Host("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(tmp_.Host("dir").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(NamesIn(tmp_.Host()), (std::set<std::string>{"dir", "fifo", "to-fifo"}));
}

TEST_F(ReplacingFileTest, RefusesAFileTheUserCannotWrite) {
    tmp_.Write("t.txt", "old");
    ::chmod(tmp_.Host("t.txt").c_str(), 0444);
    testing::AsUnprivileged(tmp_, [&] {
        // A rename needs rights to the folder, not to the file it replaces. The file's own
        // permission must therefore be checked separately, or a read-only document would be
        // replaced all the same.
        EXPECT_FALSE(Replace(tmp_.Device("t.txt"), "new"));
        EXPECT_EQ(LastError(), ErrAccessDenied);
        EXPECT_EQ(tmp_.Read("t.txt"), "old");
    });
}

TEST_F(ReplacingFileTest, AMissingFolderIsPathNotFound) {
    // The new version is written beside the target, so without the folder there is nowhere to put
    // even the temporary file.
    EXPECT_FALSE(Replace(tmp_.Device("nodir/t.txt"), "new"));
    EXPECT_EQ(LastError(), ErrPathNotFound);
}

// Someone who may write the folder swaps the temporary file's name for a link
// to a file of theirs choosing, between two steps of the save. The victim must
// keep its owner, mode and text, the document its old text, and the save must
// fail.
TEST_F(ReplacingFileTest, ASwappedTempNameIsNeverFollowedNorRenamed) {
    // Each step gets a full round of its own, with the document and the victim written afresh.
    const ReplaceStep steps[] = {ReplaceStep::Created, ReplaceStep::Written,
                                 ReplaceStep::BeforeRename};
    for (ReplaceStep swapAt : steps) {
        SCOPED_TRACE(static_cast<int>(swapAt));
        tmp_.Write("doc.txt", "old text");
        ::chmod(tmp_.Host("doc.txt").c_str(), 0666);
        // The victim's 0600 differs from the document's 0666 on purpose. Setting the permissions
        // through the temporary name would follow the link and leave the victim at 0666.
        tmp_.Write("victim", "victim text");
        ::chmod(tmp_.Host("victim").c_str(), 0600);
        SetReplaceStepHook([&](ReplaceStep step, const std::string& temp) {
            // The hook is called at other steps too and must act at one only. An ASSERT in here
            // leaves just the lambda; the save goes on and has to notice the swap by itself.
            if (step != swapAt)
                return;
            // The real temporary file stays open in the save under its new name, so the writes can
            // still succeed. Only comparing the name with the open file tells that they have
            // parted.
            ASSERT_EQ(::rename(temp.c_str(), tmp_.Host("moved-away").c_str()), 0);
            ASSERT_EQ(::symlink(tmp_.Host("victim").c_str(), temp.c_str()), 0);
        });
        EXPECT_FALSE(Replace(tmp_.Device("doc.txt"), "new text"));
        // Cleared within the round, because the hook refers to swapAt, which ends with it.
        SetReplaceStepHook({});
        EXPECT_EQ(tmp_.Read("doc.txt"), "old text");
        EXPECT_EQ(ModeOf(tmp_.Host("doc.txt")), 0666u);
        struct stat st;
        ASSERT_EQ(::lstat(tmp_.Host("doc.txt").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(tmp_.Read("victim"), "victim text");
        EXPECT_EQ(ModeOf(tmp_.Host("victim")), 0600u);
        // The planted link is the other user's; it is left alone.
        std::set<std::string> names = NamesIn(tmp_.Host());
        EXPECT_EQ(names.count("victim"), 1u);
        for (const std::string& name : names) {
            // A name with the prefix that is still here may only be the planted link, since the
            // save must not delete what it did not make. It is removed by the test, so the next
            // round starts without it.
            if (name.rfind("TES", 0) == 0) {
                ASSERT_EQ(::lstat(tmp_.Host(name).c_str(), &st), 0);
                EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
                ::unlink(tmp_.Host(name).c_str());
            }
        }
        ::unlink(tmp_.Host("moved-away").c_str());
    }
}

TEST_F(ReplacingFileTest, ANameSwappedJustBeforeTheRenameIsPutRightAfterIt) {
    // The swap lands between the last check of the name and the rename, so the
    // other user's link is what the rename moves over the document.
    tmp_.Write("doc.txt", "old text");
    tmp_.Write("victim", "victim text");
    // Renaming is the last step announced before the rename, later than BeforeRename in the test
    // above. No check of the name can catch this swap, so the save has to look at the result.
    SetReplaceStepHook([&](ReplaceStep step, const std::string& temp) {
        if (step != ReplaceStep::Renaming)
            return;
        ASSERT_EQ(::rename(temp.c_str(), tmp_.Host("moved-away").c_str()), 0);
        ASSERT_EQ(::symlink(tmp_.Host("victim").c_str(), temp.c_str()), 0);
    });
    // Unlike the earlier swaps this one ends in success: the open file still holds the new text
    // and can be given the document's name again.
    EXPECT_TRUE(Replace(tmp_.Device("doc.txt"), "new text"));
    SetReplaceStepHook({});
    struct stat st;
    ASSERT_EQ(::lstat(tmp_.Host("doc.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(tmp_.Read("doc.txt"), "new text");
    EXPECT_EQ(tmp_.Read("victim"), "victim text");
    // No second name of the new text is left behind.
    EXPECT_EQ(st.st_nlink, 2u);  // doc.txt and the name the other user moved it to
    for (const std::string& name : NamesIn(tmp_.Host()))
        EXPECT_NE(name.rfind("TES", 0), 0u) << name;
}

TEST_F(ReplacingFileTest, ALinkInAStickyFolderIsFollowedOnlyWhenItsOwnerMayBeTrusted) {
    // A shared folder like /tmp: anyone may put a link there under the name a
    // user is about to save to, pointing at one of that user's files.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    // The owners are real user ids, compared by the save with its own. The other id only has to
    // differ from that of the running user.
    const uid_t me = ::geteuid(), other = 65534;
    struct Case {
        uid_t folderOwner, linkOwner;
        bool followed;
    } cases[] = {
        {me, other, false},    // a stranger's link in my shared folder
        {other, me, true},     // my own link
        {other, other, true},  // the folder owner's link
    };
    // The folder is built anew for each row, as owner and link change. In short, the link is
    // followed when it belongs to the user saving or to the owner of the folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.folderOwner << " " << c.linkOwner);
        std::filesystem::remove_all(tmp_.Host("shared"));
        tmp_.Write("victim", "victim text");
        ASSERT_EQ(::mkdir(tmp_.Host("shared").c_str(), 0777), 0);
        ASSERT_EQ(::chown(tmp_.Host("shared").c_str(), c.folderOwner, c.folderOwner), 0);
        // Set by chmod because the mode given to mkdir is cut by the umask. The leading 1 is the
        // sticky bit, which makes this a shared folder in the sense of the test.
        ASSERT_EQ(::chmod(tmp_.Host("shared").c_str(), 01777), 0);
        const std::string link = tmp_.Host("shared") + "/notes.txt";
        ASSERT_EQ(::symlink(tmp_.Host("victim").c_str(), link.c_str()), 0);
        // lchown changes the owner of the link; chown would go through it and give the victim
        // away.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        EXPECT_EQ(Replace(tmp_.Device("shared/notes.txt"), "notes"), c.followed);
        EXPECT_EQ(tmp_.Read("victim"), c.followed ? "notes" : "victim text");
        struct stat st;
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // Holds for both outcomes: a refused save leaves no temporary file beside the link, and a
        // followed one makes no second name there.
        EXPECT_EQ(NamesIn(tmp_.Host("shared")), std::set<std::string>{"notes.txt"});
    }
    std::filesystem::remove_all(tmp_.Host("shared"));
}

TEST_F(ReplacingFileTest, APlantedLinkUnderATempNameIsNotWrittenThrough) {
    // Every name the writer could pick is a link to the victim: none is used.
    tmp_.Write("victim", "victim text");
    // Four hexadecimal digits allow 0x10000 = 65536 names, from TES0000.tmp to TESFFFF.tmp, and
    // all are taken. The links are relative, so they lead to victim in the same folder.
    for (unsigned n = 0; n < 0x10000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "TES%04X.tmp", n);
        ASSERT_EQ(::symlink("victim", tmp_.Host(name).c_str()), 0);
    }
    // With no free name the search has to give up and report failure, not go round for ever.
    // Creating the file must also refuse an existing link, even one whose target could be opened.
    EXPECT_FALSE(Replace(tmp_.Device("doc.txt"), "new text"));
    EXPECT_EQ(tmp_.Read("victim"), "victim text");
    EXPECT_FALSE(tmp_.Exists("doc.txt"));
}

// A save in a child process that dies at `at`, as a killed program would.
void SaveKilledAt(ReplaceStep at, const std::u16string& target, const std::string& text);

TEST_F(ReplacingFileTest, OnlyTempFilesAKilledSaveLeftAreRemovedUnlessHeld) {
    tmp_.Write("doc.txt", "old");
    // Dying at Written leaves a temporary file with its whole text, with no destructor run to
    // remove it.
    SaveKilledAt(ReplaceStep::Written, tmp_.Device("doc.txt"), std::string(1000, 'x'));
    std::set<std::string> left = NamesIn(tmp_.Host());
    // The name was chosen by the save, so it is found by taking away the one name known before.
    left.erase("doc.txt");
    ASSERT_EQ(left.size(), 1u);  // the killed save's temporary file
    const std::string leftover = *left.begin();
    // This file has the same shape of name as a real leftover, and it must stay. The name alone is
    // thus not enough for the sweep; it needs another sign that a save made the file.
    tmp_.Write("TES0001.tmp", "the user's own file of that shape");
    tmp_.Write("TES0002.tmp", "held");  // a save running now
    tmp_.Write("TES3.tmp", "not our shape");
    tmp_.Write("TESABCD.bak", "a backup");
    tmp_.Write("csp0001.tmp", "another writer's prefix");
    ASSERT_EQ(::symlink("doc.txt", tmp_.Host("TES0004.tmp").c_str()), 0);
    tmp_.Write("TES0005.tmp", "another user's");
    ASSERT_EQ(::chown(tmp_.Host("TES0005.tmp").c_str(), 65534, 65534), ::geteuid() == 0 ? 0 : -1);
    // An open that shares nothing stands in for the claim of a save in progress. The File has to
    // live past the Replace below.
    File running = File::Open(tmp_.Device("TES0002.tmp"), FileAccess::Write, FileShare::None,
                              FileCreate::OpenExisting);
    ASSERT_TRUE(running.IsOpen());
    // The sweep is part of an ordinary save: no separate call is made to clear the folder.
    ASSERT_TRUE(Replace(tmp_.Device("doc.txt"), "new"));
    std::set<std::string> expected = {"doc.txt",     "TES0001.tmp", "TES0002.tmp", "TES3.tmp",
                                      "TESABCD.bak", "csp0001.tmp", "TES0004.tmp", "TES0005.tmp"};
    if (::geteuid() != 0)
        expected.erase("TES0005.tmp");  // an ordinary user cannot give a file away
    EXPECT_EQ(NamesIn(tmp_.Host()), expected) << leftover << " should have gone";
    EXPECT_EQ(tmp_.Read("doc.txt"), "new");
    EXPECT_EQ(tmp_.Read("TES0001.tmp"), "the user's own file of that shape");
}

TEST_F(ReplacingFileTest, AHardLinkKeepsSharingTheNewText) {
    tmp_.Write("a.txt", "old text");
    // Both names now mean one file. A rename onto a.txt would give that name a new file and leave
    // b.txt with the old text, so here the text must be rewritten in place.
    ASSERT_EQ(::link(tmp_.Host("a.txt").c_str(), tmp_.Host("b.txt").c_str()), 0);
    ::chmod(tmp_.Host("a.txt").c_str(), 0640);
    ASSERT_TRUE(Replace(tmp_.Device("a.txt"), "the new text"));
    EXPECT_EQ(tmp_.Read("a.txt"), "the new text");
    EXPECT_EQ(tmp_.Read("b.txt"), "the new text");
    struct stat a, b;
    ASSERT_EQ(::stat(tmp_.Host("a.txt").c_str(), &a), 0);
    ASSERT_EQ(::stat(tmp_.Host("b.txt").c_str(), &b), 0);
    // Equal text could also come from two copies; the same inode number shows that it is still one
    // file.
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(tmp_.Host()), (std::set<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ReplacingFileTest, AHardLinkGetsItsOldTextBackWhenTheRewriteFails) {
    // Faults at each write: in the new text, in the backup copy, in the rewrite.
    const std::string oldText(5000, 'o');
    const std::string newText(7000, 'n');
    // The count runs on through the files of one save. 10 falls in the 7000 bytes of new text,
    // 7010 is 10 bytes into the 5000 of the backup, and 12010 is 10 bytes into the rewrite of the
    // file itself.
    const std::int64_t faults[] = {10, 7000 + 10, 7000 + 5000 + 10};
    for (std::int64_t after : faults) {
        SCOPED_TRACE(after);
        tmp_.Write("a.txt", oldText);
        ::unlink(tmp_.Host("b.txt").c_str());
        ASSERT_EQ(::link(tmp_.Host("a.txt").c_str(), tmp_.Host("b.txt").c_str()), 0);
        SetWriteFaultAfter(after, ErrDiskFull);
        // In the third round the file has already lost its old text when the fault strikes. The
        // fault is cleared only after this call, so the old text has to be put back while it is
        // still set.
        EXPECT_FALSE(Replace(tmp_.Device("a.txt"), newText));
        // Undoing the save involves further file work, which must not replace the error that
        // caused it.
        EXPECT_EQ(LastError(), ErrDiskFull);
        SetWriteFaultAfter(-1, ErrNone);
        EXPECT_EQ(tmp_.Read("a.txt"), oldText);
        EXPECT_EQ(tmp_.Read("b.txt"), oldText);
        EXPECT_EQ(NamesIn(tmp_.Host()), (std::set<std::string>{"a.txt", "b.txt"}));
    }
}

// A save in a child process that dies at `at`, as a killed program would.
void SaveKilledAt(ReplaceStep at, const std::u16string& target, const std::string& text) {
    // After the fork the child has its own copy of the memory, so the hook set there does not
    // reach the parent's saves.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit runs no destructors, so the ReplacingFile gets no chance to tidy up. Status 9
        // differs from the 0 of a save that ran to its end without meeting the step.
        SetReplaceStepHook([at](ReplaceStep step, const std::string&) {
            if (step == at)
                ::_exit(9);
        });
        Replace(target, text);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9);  // killed at the step, not finished
}

TEST_F(ReplacingFileTest, ABackupCutShortByAKillIsRemovedByTheNextSave) {
    // A save of a hard-linked file dies while it copies the old text aside:
    // the file itself is untouched, so the partial copy is of no use to anyone.
    tmp_.Write("a.txt", std::string(5000, 'o'));
    ASSERT_EQ(::link(tmp_.Host("a.txt").c_str(), tmp_.Host("b.txt").c_str()), 0);
    SaveKilledAt(ReplaceStep::BackingUp, tmp_.Device("a.txt"), "new text");
    // The backup is made before the file is touched, so at this step the old text is still
    // complete under both names.
    EXPECT_EQ(tmp_.Read("a.txt"), std::string(5000, 'o'));
    EXPECT_TRUE(Replace(tmp_.Device("a.txt"), "new text"));
    EXPECT_EQ(tmp_.Read("b.txt"), "new text");
    // The later save removed the partial backup as well as its own temporary files.
    EXPECT_EQ(NamesIn(tmp_.Host()), (std::set<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ReplacingFileTest, ARewriteCutShortByAKillIsFoundAndSettledAtTheNextOpen) {
    // A save of a hard-linked file dies once the file is emptied for its new
    // text: the old text is whole in the backup, found by the file's identity.
    const std::string oldText(5000, 'o');
    // Both answers are tried from the same start: true puts the old text back, false drops the
    // backup and keeps the file as the killed save left it.
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        tmp_.Write("a.txt", oldText);
        ::unlink(tmp_.Host("b.txt").c_str());
        ASSERT_EQ(::link(tmp_.Host("a.txt").c_str(), tmp_.Host("b.txt").c_str()), 0);
        EXPECT_FALSE(HasInterruptedRewrite(tmp_.Device("a.txt")));
        SaveKilledAt(ReplaceStep::Rewriting, tmp_.Device("a.txt"), "new text");
        // Read through the other name, which shows that the shared file itself was emptied.
        EXPECT_EQ(tmp_.Read("b.txt"), "");
        EXPECT_TRUE(HasInterruptedRewrite(tmp_.Device("a.txt")));
        EXPECT_TRUE(HasInterruptedRewrite(tmp_.Device("b.txt")));  // the same file
        // A save of the file running now holds it: it is not offered.
        {
            ReplacingFile running;
            // Open alone takes the claim on the file; nothing is written. At the end of the block
            // the object is destroyed without a Commit and the claim ends.
            ASSERT_TRUE(running.Open(tmp_.Device("a.txt")));
            EXPECT_FALSE(HasInterruptedRewrite(tmp_.Device("a.txt")));
            EXPECT_FALSE(SettleInterruptedRewrite(tmp_.Device("a.txt"), restore));
        }
        // The backup has to outlive that dropped save and the refused settling. It holds the only
        // copy of the old text, so it must not be swept away like an ordinary leftover.
        ASSERT_EQ(NamesIn(tmp_.Host()).size(), 3u);  // the two names and the backup
        ASSERT_TRUE(SettleInterruptedRewrite(tmp_.Device("a.txt"), restore));
        // Without restoring, the file stays empty, because the kill came before any new text was
        // written.
        EXPECT_EQ(tmp_.Read("b.txt"), restore ? oldText : "");
        EXPECT_EQ(tmp_.Read("a.txt"), restore ? oldText : "");
        // Once settled, the backup is gone in both cases, so the question is not raised again.
        EXPECT_FALSE(HasInterruptedRewrite(tmp_.Device("a.txt")));
        EXPECT_EQ(NamesIn(tmp_.Host()), (std::set<std::string>{"a.txt", "b.txt"}));
        struct stat a, b;
        ASSERT_EQ(::stat(tmp_.Host("a.txt").c_str(), &a), 0);
        ASSERT_EQ(::stat(tmp_.Host("b.txt").c_str(), &b), 0);
        EXPECT_EQ(a.st_ino, b.st_ino);
    }
}

TEST_F(ReplacingFileTest, DiscardLeavesTheTargetAndNoTempFile) {
    tmp_.Write("t.txt", "old");
    {
        ReplacingFile out;
        ASSERT_TRUE(out.Open(tmp_.Device("t.txt")));
        ASSERT_TRUE(out.Write("new", 3));
        // The target and the temporary file. Leaving the block without a Commit must take the
        // second one away.
        EXPECT_EQ(NamesIn(tmp_.Host()).size(), 2u);
    }
    EXPECT_EQ(tmp_.Read("t.txt"), "old");
    EXPECT_EQ(NamesIn(tmp_.Host()), std::set<std::string>{"t.txt"});
}

TEST_F(ReplacingFileTest, CopiesSavingInOneFolderAtOnceNeverTakeEachOthersTemporaryFiles) {
    // Each save sweeps the folder for temporary files a killed save left;
    // another copy's file in the instant between its making and its lock
    // must not look like one.
    constexpr int kCopies = 4;
    constexpr int kSaves = 300;
    std::vector<pid_t> copies;
    for (int c = 0; c < kCopies; ++c) {
        // Processes and not threads, as in several running copies of the program, so nothing held
        // in memory can keep them apart. Only the folder is shared: each copy saves to a target of
        // its own.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::u16string target = tmp_.Device("copy" + std::to_string(c) + ".txt");
            for (int i = 0; i < kSaves; ++i) {
                // A copy stops at its first failed save. It ends with _exit in either case, so
                // that it does not run on into the parent's checks and the cleaning up of the
                // fixture.
                if (!Replace(target, "save " + std::to_string(i)))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        copies.push_back(pid);
    }
    for (const pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a save of copy " << pid << " failed";
    }
    // The saves are numbered from 0, so the last text is "save 299". The 1200 saves together must
    // leave just the four targets.
    for (int c = 0; c < kCopies; ++c)
        EXPECT_EQ(tmp_.Read("copy" + std::to_string(c) + ".txt"),
                  "save " + std::to_string(kSaves - 1));
    EXPECT_EQ(NamesIn(tmp_.Host()).size(), static_cast<std::size_t>(kCopies));
}

TEST_F(FilesTest, AccessDeniedInAFolderWithoutWriteRights) {
    tmp_.MakeDir("locked");
    ::chmod(tmp_.Host("locked").c_str(), 0555);
    testing::AsUnprivileged(tmp_, [&] {
        std::u16string temp;
        EXPECT_FALSE(MakeTempFile(tmp_.Device("locked"), u"TES", temp));
        EXPECT_EQ(LastError(), ErrAccessDenied);
        File f = File::Open(tmp_.Device("locked/new.txt"), FileAccess::Write, FileShare::None,
                            FileCreate::CreateAlways);
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(LastError(), ErrAccessDenied);
        std::vector<FolderEntry> entries;
        // Mode 0555 still allows reading and searching, so listing works where creating is
        // refused. That nothing matches in the empty folder is no failure.
        EXPECT_TRUE(ListFolder(tmp_.Device("locked/*.*"), entries));
    });
}

TEST_F(FilesTest, ListFolderWithDeviceWildcards) {
    tmp_.Write("a.cpp", "12345");
    tmp_.Write("B.CPP", "");
    tmp_.Write("c.h", "");
    tmp_.Write("noext", "");
    tmp_.Write(".hidden", "");
    tmp_.MakeDir("sub.d");
    // Joins the result into one string, a slash marking folders, so that one comparison covers
    // names, order and kind.
    auto names = [&](const std::string& pattern) {
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(ListFolder(tmp_.Device(pattern), entries)) << pattern;
        std::string out;
        for (auto& e : entries)
            out += ToUtf8(e.name) + (e.directory ? "/ " : " ");
        return out;
    };
    // The order ignores case: by plain character codes B.CPP would come before a.cpp.
    EXPECT_EQ(names("*.cpp"), "a.cpp B.CPP ");
    EXPECT_EQ(names("*.CpP"), "a.cpp B.CPP ");
    // "*.*" means every name on the device, with or without a dot, so noext and the folder are
    // listed too, just as with "*".
    EXPECT_EQ(names("*.*"), ".hidden a.cpp B.CPP c.h noext sub.d/ ");
    EXPECT_EQ(names("*"), ".hidden a.cpp B.CPP c.h noext sub.d/ ");
    EXPECT_EQ(names("?.h"), "c.h ");
    EXPECT_EQ(names("*o*"), "noext ");
    // No match gives success with an empty list; a missing folder, further down, gives failure.
    EXPECT_EQ(names("*.xyz"), "");

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(tmp_.Device("a.*"), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, 5);
    EXPECT_FALSE(entries[0].hidden);
    EXPECT_GT(entries[0].modifiedSeconds, 1600000000);
    EXPECT_FALSE(ListFolder(tmp_.Device("nodir/*.*"), entries));
    EXPECT_EQ(LastError(), ErrPathNotFound);
}

TEST_F(FilesTest, ListFolderSaysWhatItCouldNotReadOrName) {
    // A folder that may be read but not searched: the names are there, their
    // sizes and times are not, and a sub-folder is still known as one.
    tmp_.MakeDir("blind");
    tmp_.MakeDir("blind/sub");
    tmp_.Write("blind/f.txt", "12345");
    tmp_.MakeDir("open");
    tmp_.Write("open/a\\b.txt", "");
    tmp_.Write("open/plain.txt", "123");
    ::chmod(tmp_.Host("blind").c_str(), 0444);
    testing::AsUnprivileged(tmp_, [&] {
        std::vector<FolderEntry> entries;
        // Reading the folder gives the names, but examining an entry needs the right to search it,
        // which mode 0444 lacks. The call must still succeed and mark the entries, not drop them.
        ASSERT_TRUE(ListFolder(tmp_.Device("blind/*.*"), entries));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name, u"f.txt");
        EXPECT_FALSE(entries[0].detailsKnown);
        EXPECT_FALSE(entries[0].directory);
        EXPECT_EQ(entries[1].name, u"sub");
        EXPECT_FALSE(entries[1].detailsKnown);
        // Known without examining the entry, so it can be relied on even where detailsKnown is
        // false.
        EXPECT_TRUE(entries[1].directory);
    });
    ::chmod(tmp_.Host("blind").c_str(), 0755);
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(tmp_.Device("open/*.*"), entries));
    ASSERT_EQ(entries.size(), 2u);
    // On the host a backslash is an ordinary character in a name. The entry is listed with its
    // size known, and is only marked as one that no device path can reach.
    EXPECT_EQ(entries[0].name, u"a\\b.txt");
    EXPECT_FALSE(entries[0].usable);  // as a device path it would be b.txt in the folder a
    EXPECT_TRUE(entries[0].detailsKnown);
    EXPECT_EQ(entries[1].name, u"plain.txt");
    EXPECT_TRUE(entries[1].usable);
    EXPECT_TRUE(entries[1].detailsKnown);
    EXPECT_EQ(entries[1].size, 3);
}

}  // namespace
}  // namespace platform
