#include "platform/system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

mode_t ModeOf(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class FilesTest : public ::testing::Test {
  protected:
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
    EXPECT_EQ(LastError(), ErrFileNotFound);
    EXPECT_FALSE(a.exists);
    EXPECT_FALSE(GetFileAttributes(tmp_.Device("nodir/missing.txt"), a));
    EXPECT_EQ(LastError(), ErrPathNotFound);
    EXPECT_FALSE(GetFileAttributes(tmp_.Device("file.txt/inside"), a));
    EXPECT_EQ(LastError(), ErrPathNotFound);
}

TEST_F(FilesTest, ReadOnlyMeansTheUserCannotWriteIt) {
    tmp_.Write("ro.txt", "x");
    ::chmod(tmp_.Host("ro.txt").c_str(), 0444);
    testing::AsUnprivileged(tmp_, [&] {
        FileAttributes a;
        ASSERT_TRUE(GetFileAttributes(tmp_.Device("ro.txt"), a));
        EXPECT_TRUE(a.readOnly);
        File f = File::Open(tmp_.Device("ro.txt"), FileAccess::Write, FileShare::None,
                            FileCreate::CreateAlways);
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(LastError(), ErrAccessDenied);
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
    File zero =
        File::Open(u"\\dev\\zero", FileAccess::Read, FileShare::Read, FileCreate::OpenExisting);
    EXPECT_FALSE(zero.IsOpen());  // endless data is no text file
    EXPECT_EQ(LastError(), ErrAccessDenied);
}

TEST_F(FilesTest, WriteThenReadBackWithShortReadAtTheEnd) {
    std::string data;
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
    EXPECT_EQ(f.Size(), 0);
}

TEST_F(FilesTest, WriteFaultSeam) {
    File f = File::Open(tmp_.Device("fault.txt"), FileAccess::Write, FileShare::None,
                        FileCreate::CreateAlways);
    ASSERT_TRUE(f.IsOpen());
    SetWriteFaultAfter(10, ErrDiskFull);
    std::size_t written = 0;
    EXPECT_TRUE(f.Write("12345678", 8, written));
    EXPECT_EQ(written, 8u);
    EXPECT_FALSE(f.Write("abcdefgh", 8, written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(LastError(), ErrDiskFull);
    EXPECT_FALSE(f.Write("x", 1, written));
    EXPECT_EQ(written, 0u);
    SetWriteFaultAfter(0, ErrWriteFault);
    EXPECT_FALSE(f.Write("x", 1, written));
    EXPECT_EQ(LastError(), ErrWriteFault);
    SetWriteFaultAfter(-1, ErrNone);
    EXPECT_TRUE(f.Write("z", 1, written));
    f.Close();
    EXPECT_EQ(tmp_.Read("fault.txt"), "12345678abz");
}

struct ShareCase {
    FileAccess firstAccess;
    FileShare firstShare;
    FileAccess secondAccess;
    FileShare secondShare;
    bool secondOpens;
};

TEST_F(FilesTest, SharingModes) {
    tmp_.Write("shared.txt", "content");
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
        File held = File::Open(tmp_.Device("shared.txt"), FileAccess::Write, FileShare::None,
                               FileCreate::OpenExisting);
        ASSERT_TRUE(held.IsOpen());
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
    File again = File::Open(tmp_.Device("shared.txt"), FileAccess::Write, FileShare::None,
                            FileCreate::OpenExisting);
    EXPECT_TRUE(again.IsOpen());
}

TEST_F(FilesTest, TempFilesAreNewEmptyAndUnique) {
    std::set<std::u16string> names;
    auto shaped = [](const std::string& name) {
        if (name.size() != 11 || name.compare(0, 3, "TES") != 0)
            return false;
        if (name.compare(7, 4, ".tmp") != 0)
            return false;
        for (int i = 3; i < 7; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::islower(name[i])) {
                return false;
            }
        }
        return true;
    };
    for (int i = 0; i < 300; ++i) {
        std::u16string path;
        ASSERT_TRUE(MakeTempFile(tmp_.Device(), u"TES", path));
        ASSERT_EQ(path.rfind(tmp_.Device() + u"\\", 0), 0u);
        std::string name = ToUtf8(path.substr(tmp_.Device().size() + 1));
        EXPECT_TRUE(shaped(name)) << name;
        EXPECT_TRUE(tmp_.Exists(name));
        EXPECT_EQ(tmp_.Read(name), "");
        EXPECT_TRUE(names.insert(path).second) << name;
    }
    // A folder given with its trailing backslash gives the same form.
    std::u16string path;
    ASSERT_TRUE(MakeTempFile(tmp_.Device() + u"\\", u"TES", path));
    EXPECT_EQ(path.find(u"\\\\"), std::u16string::npos);
}

TEST_F(FilesTest, TempFilesFromSeveralThreadsNeverCollide) {
    std::vector<std::vector<std::u16string>> made(4);
    std::vector<std::thread> threads;
    for (auto& list : made) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                std::u16string p;
                if (MakeTempFile(tmp_.Device(), u"TES", p))
                    list.push_back(p);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    std::set<std::u16string> all;
    for (auto& list : made) {
        EXPECT_EQ(list.size(), 200u);
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), 800u);
}

TEST_F(FilesTest, TempFileInAMissingFolderFails) {
    std::u16string path;
    EXPECT_FALSE(MakeTempFile(tmp_.Device("nodir"), u"TES", path));
    EXPECT_EQ(LastError(), ErrPathNotFound);
}

TEST_F(FilesTest, DeleteFile) {
    tmp_.Write("a.txt", "a");
    tmp_.MakeDir("dir");
    EXPECT_TRUE(DeleteFile(tmp_.Device("A.TXT")));
    EXPECT_FALSE(tmp_.Exists("a.txt"));
    EXPECT_FALSE(DeleteFile(tmp_.Device("a.txt")));
    EXPECT_EQ(LastError(), ErrFileNotFound);
    EXPECT_FALSE(DeleteFile(tmp_.Device("dir")));
    EXPECT_EQ(LastError(), ErrAccessDenied);

    tmp_.Write("held.txt", "h");
    File held = File::Open(tmp_.Device("held.txt"), FileAccess::Read, FileShare::Read,
                           FileCreate::OpenExisting);
    EXPECT_FALSE(DeleteFile(tmp_.Device("held.txt")));
    EXPECT_EQ(LastError(), ErrSharingViolation);
    held.Close();
    EXPECT_TRUE(DeleteFile(tmp_.Device("held.txt")));
}

TEST_F(FilesTest, MoveFile) {
    tmp_.Write("a.txt", "a");
    tmp_.Write("b.txt", "b");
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
    EXPECT_FALSE(CreateFolder(tmp_.Device("nodir/new")));
    EXPECT_EQ(LastError(), ErrPathNotFound);
}

// The save sequence of the text buffer: a temp file beside the target, then a replace.
std::u16string WriteTemp(const TempFolder& tmp, const std::string& folder,
                         const std::string& data) {
    std::u16string temp;
    EXPECT_TRUE(MakeTempFile(tmp.Device(folder), u"TES", temp));
    File f = File::Open(temp, FileAccess::Write, FileShare::None, FileCreate::CreateAlways);
    std::size_t written = 0;
    EXPECT_TRUE(f.Write(data.data(), data.size(), written));
    EXPECT_TRUE(f.Close());
    return temp;
}

TEST_F(FilesTest, ReplaceKeepsTheTargetsPermissions) {
    tmp_.Write("t.txt", "old");
    ::chmod(tmp_.Host("t.txt").c_str(), 0751);
    std::u16string temp = WriteTemp(tmp_, "", "new");
    ASSERT_TRUE(ReplaceFile(temp, tmp_.Device("t.txt")));
    EXPECT_EQ(tmp_.Read("t.txt"), "new");
    EXPECT_EQ(ModeOf(tmp_.Host("t.txt")), 0751u);
    FileAttributes a;
    EXPECT_FALSE(GetFileAttributes(temp, a));
}

TEST_F(FilesTest, TempFileIsPrivateUntilItReplacesTheTarget) {
    // A private file's new text must not be readable by others while it is written.
    tmp_.Write("secret.txt", "old");
    ::chmod(tmp_.Host("secret.txt").c_str(), 0600);
    mode_t old = ::umask(022);
    std::u16string temp = WriteTemp(tmp_, "", "new");
    ::umask(old);
    EXPECT_EQ(ModeOf(DeviceToHost(temp)), 0600u);
    ASSERT_TRUE(ReplaceFile(temp, tmp_.Device("secret.txt")));
    EXPECT_EQ(ModeOf(tmp_.Host("secret.txt")), 0600u);
}

TEST_F(FilesTest, ReplaceToANewFileGetsTheDefaultMode) {
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {0, 0666}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "fresh" + std::to_string(n++) + ".txt";
        mode_t old = ::umask(c.umask);
        std::u16string temp = WriteTemp(tmp_, "", "new");
        bool replaced = ReplaceFile(temp, tmp_.Device(name));
        ::umask(old);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(tmp_.Read(name), "new");
        EXPECT_EQ(ModeOf(tmp_.Host(name)), c.mode) << std::oct << c.umask;
    }
}

TEST_F(FilesTest, ReplaceFollowsSymbolicLinks) {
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
        if (tmp_.Exists(c.finalFile))
            ::chmod(tmp_.Host(c.finalFile).c_str(), 0600);
        std::u16string temp = WriteTemp(tmp_, "links", "new " + link);
        ASSERT_TRUE(ReplaceFile(temp, tmp_.Device(link))) << link << " " << LastError();
        struct stat st;
        ASSERT_EQ(::lstat(tmp_.Host(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
        EXPECT_EQ(tmp_.Read(c.finalFile), "new " + link);
        EXPECT_FALSE(tmp_.Exists(ToUtf8(temp.substr(tmp_.Device().size() + 1))));
        if (c.finalFile != "real/abs.txt") {
            EXPECT_EQ(ModeOf(tmp_.Host(c.finalFile)), 0600u);
        }
    }
    // Nothing but the links is left behind in either folder.
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(tmp_.Device("real/*.tmp"), entries));
    EXPECT_TRUE(entries.empty());
    ASSERT_TRUE(ListFolder(tmp_.Device("links/*.tmp"), entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(FilesTest, ReplaceRefusesAFileOpenElsewhere) {
    tmp_.Write("t.txt", "old");
    File held = File::Open(tmp_.Device("t.txt"), FileAccess::Read, FileShare::Read,
                           FileCreate::OpenExisting);
    std::u16string temp = WriteTemp(tmp_, "", "new");
    EXPECT_FALSE(ReplaceFile(temp, tmp_.Device("t.txt")));
    EXPECT_EQ(LastError(), ErrSharingViolation);
    EXPECT_EQ(tmp_.Read("t.txt"), "old");
}

TEST_F(FilesTest, ReplaceRefusesWhatIsNotARegularFile) {
    tmp_.MakeDir("dir");
    ASSERT_EQ(::mkfifo(tmp_.Host("fifo").c_str(), 0600), 0);
    for (const char* name : {"dir", "fifo"}) {
        std::u16string temp = WriteTemp(tmp_, "", "new");
        EXPECT_FALSE(ReplaceFile(temp, tmp_.Device(name))) << name;
        EXPECT_EQ(LastError(), ErrAccessDenied) << name;
        DeleteFile(temp);
    }
    struct stat st;
    ASSERT_EQ(::lstat(tmp_.Host("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(tmp_.Host("dir").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(FilesTest, ReplaceRefusesAFileTheUserCannotWrite) {
    tmp_.Write("t.txt", "old");
    ::chmod(tmp_.Host("t.txt").c_str(), 0444);
    testing::AsUnprivileged(tmp_, [&] {
        std::u16string temp = WriteTemp(tmp_, "", "new");
        EXPECT_FALSE(ReplaceFile(temp, tmp_.Device("t.txt")));
        EXPECT_EQ(LastError(), ErrAccessDenied);
        EXPECT_EQ(tmp_.Read("t.txt"), "old");
    });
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
    auto names = [&](const std::string& pattern) {
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(ListFolder(tmp_.Device(pattern), entries)) << pattern;
        std::string out;
        for (auto& e : entries)
            out += ToUtf8(e.name) + (e.directory ? "/ " : " ");
        return out;
    };
    EXPECT_EQ(names("*.cpp"), "a.cpp B.CPP ");
    EXPECT_EQ(names("*.CpP"), "a.cpp B.CPP ");
    EXPECT_EQ(names("*.*"), ".hidden a.cpp B.CPP c.h noext sub.d/ ");
    EXPECT_EQ(names("*"), ".hidden a.cpp B.CPP c.h noext sub.d/ ");
    EXPECT_EQ(names("?.h"), "c.h ");
    EXPECT_EQ(names("*o*"), "noext ");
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

}  // namespace
}  // namespace platform
