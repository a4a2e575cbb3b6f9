/*
 * Checks SettingsStore against real files in a scratch folder, from the text format to how the
 * file is replaced on disk. The usual path is to write through one store, or lay a file down by
 * hand, and then open a second store on the same path, so that the values must come from the file
 * and not from memory. An empty SetAsidePath says that the file was accepted as it stood. Tests
 * that need a file in advance make the profile folder first, while a store that writes creates it
 * itself.
 */
#include "platform/system/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <string>

#include "platform/system/errors.h"
#include "platform/system/replacing_file.h"
#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

constexpr std::u16string_view kKey = u"software\\Brannock Tessel\\tessel";
constexpr auto CU = SettingsRoot::CurrentUser;
constexpr auto CR = SettingsRoot::Classes;

// Tells a replaced file from an untouched one: a file put in place of another has a new inode,
// even when name and size are the same. A path that cannot be examined gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SettingsTest : public ::testing::Test {
  protected:
    // The profile folder is not made by the fixture, so a test that calls tmp_.Write on this path
    // needs MakeDir("profile") before it; the stream would otherwise fail to open and write
    // nothing, without a word.
    std::string File() const { return tmp_.Host("profile/registry.reg"); }
    TempFolder tmp_;
};

TEST_F(SettingsTest, RoundTripThroughTheFile) {
    {
        SettingsStore store(File());  // the folder does not exist yet
        EXPECT_FALSE(store.KeyExists(CU, kKey));
        ASSERT_TRUE(
            store.WriteNumber(CU, u"software\\Brannock Tessel\\tessel\\Options", u"FontSize", 10));
        ASSERT_TRUE(store.WriteString(CU, u"software\\Brannock Tessel\\tessel\\Recent File List",
                                      u"File1", u"\\My Documents\\a \"quoted\" \\ name.cpp"));
        // The length is given because the text holds a zero: 3 + 2 + 5 characters, the zero, and
        // 11 more make 22. A view made from the bare literal would end at the zero, after 10.
        ASSERT_TRUE(store.WriteString(CU, u"software\\Brannock Tessel\\tessel\\Editor\\Replace",
                                      u"FindWhat",
                                      std::u16string_view(u"two\r\nlines\0 and a zero", 22)));
        ASSERT_TRUE(store.WriteString(CR, u".cpp", u"", u"tessel_file"));
        ASSERT_TRUE(store.WriteString(CR, u"tessel_file\\DefaultIcon", u"",
                                      u"\\Program Files\\Tessel\\tessel.exe, -101"));
        ASSERT_TRUE(store.WriteNumber(CU, kKey, u"Max", 0xFFFFFFFFu));
    }
    SettingsStore store(File());
    EXPECT_TRUE(store.SetAsidePath().empty());
    std::uint32_t n = 0;
    std::u16string s;
    // Key and value names are spelled in another case than they were written in, so the lookup has
    // to ignore case in both.
    EXPECT_TRUE(
        store.ReadNumber(CU, u"SOFTWARE\\brannock tessel\\TESSEL\\options", u"fontsize", n));
    EXPECT_EQ(n, 10u);
    EXPECT_TRUE(store.ReadNumber(CU, kKey, u"Max", n));
    EXPECT_EQ(n, 0xFFFFFFFFu);
    EXPECT_TRUE(
        store.ReadString(CU, u"software\\Brannock Tessel\\tessel\\Recent File List", u"File1", s));
    EXPECT_EQ(s, u"\\My Documents\\a \"quoted\" \\ name.cpp");
    EXPECT_TRUE(store.ReadString(CU, u"software\\Brannock Tessel\\tessel\\Editor\\Replace",
                                 u"FindWhat", s));
    EXPECT_EQ(s, std::u16string(u"two\r\nlines\0 and a zero", 22));
    EXPECT_TRUE(store.ReadString(CR, u".CPP", u"", s));
    EXPECT_EQ(s, u"tessel_file");
    EXPECT_TRUE(store.KeyExists(CR, u"tessel_file"));  // parents are created
    EXPECT_TRUE(store.KeyExists(CU, u"software"));
    EXPECT_FALSE(store.KeyExists(CR, u"software"));  // the roots are separate
}

// Compares the whole file, so order, blank lines and line ends count too. Numbers are eight hex
// digits, backslashes and quotes inside a string get a backslash before them, and the value with
// the empty name is written as @.
TEST_F(SettingsTest, FileIsTheReadableExportForm) {
    {
        SettingsStore store(File());
        ASSERT_TRUE(
            store.WriteNumber(CU, u"Software\\Brannock Tessel\\tessel\\Options", u"FontSize", 8));
        // A later spelling of the key does not change the stored case.
        ASSERT_TRUE(store.WriteString(CU, u"software\\brannock tessel\\TESSEL\\options", u"Path",
                                      u"C:\\x \"y\""));
        ASSERT_TRUE(store.WriteString(CR, u".h", u"", u"tessel_header_file"));
    }
    // A key's parents are implied by its own section (as an import reads it),
    // so a deep key costs one line, not one ever longer line per level.
    EXPECT_EQ(tmp_.Read("profile/registry.reg"),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brannock Tessel\\tessel\\Options]\n"
              "\"FontSize\"=dword:00000008\n"
              "\"Path\"=\"C:\\\\x \\\"y\\\"\"\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\.h]\n"
              "@=\"tessel_header_file\"\n"
              "\n");
}

// Accepts more than the store writes itself: a byte order mark, CRLF line ends, comments, the
// short root name HKCU, spaces around the equals sign and fewer than eight digits. Lines take
// effect in order, so "Gone" is set and then deleted by "=-", and the key "old" is made and then
// removed by the section with a minus.
TEST_F(SettingsTest, ReadsHandEditedFiles) {
    tmp_.MakeDir("profile");
    tmp_.Write("profile/registry.reg",
               "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
               "\r\n"
               "; a comment\r\n"
               "[HKCU\\software\\x]\r\n"
               "\"Num\" = dword:1f\r\n"
               "\"Text\"=\"a\\\\b\"\r\n"
               "\"Gone\"=\"soon\"\r\n"
               "\"Gone\"=-\r\n"
               "\"Wide\"=hex(1):48,00,69,00,\\\r\n"
               "  00,00\r\n"
               "[HKEY_CLASSES_ROOT\\old]\r\n"
               "@=\"x\"\r\n"
               "[-HKEY_CLASSES_ROOT\\old]\r\n");
    SettingsStore store(File());
    EXPECT_TRUE(store.SetAsidePath().empty());
    std::uint32_t n = 0;
    std::u16string s;
    EXPECT_TRUE(store.ReadNumber(CU, u"software\\x", u"Num", n));
    EXPECT_EQ(n, 0x1Fu);
    EXPECT_TRUE(store.ReadString(CU, u"software\\x", u"Text", s));
    EXPECT_EQ(s, u"a\\b");
    // The hex(1) value runs over two lines, joined by the trailing backslash. Its bytes are read
    // in pairs, low byte first, and the closing zero pair is not part of the string:
    // 48,00,69,00,00,00 gives the two characters "Hi".
    EXPECT_TRUE(store.ReadString(CU, u"software\\x", u"Wide", s));
    EXPECT_EQ(s, u"Hi");
    EXPECT_FALSE(store.ReadString(CU, u"software\\x", u"Gone", s));
    EXPECT_FALSE(store.KeyExists(CR, u"old"));
}

TEST_F(SettingsTest, MissingValuesAndWrongTypes) {
    SettingsStore store(File());
    ASSERT_TRUE(store.WriteNumber(CU, kKey, u"N", 1));
    std::u16string s;
    // Starts at a value no write here uses, so the check for 7 below shows that the failed reads
    // left the caller's variable alone.
    std::uint32_t n = 7;
    EXPECT_FALSE(store.ReadString(CU, kKey, u"N", s));
    // A value of the other type is told apart from one that is absent: the first gives
    // ErrInvalidData, the second ErrFileNotFound.
    EXPECT_EQ(LastError(), ErrInvalidData);
    EXPECT_FALSE(store.ReadNumber(CU, kKey, u"Absent", n));
    EXPECT_EQ(LastError(), ErrFileNotFound);
    EXPECT_FALSE(store.ReadNumber(CU, u"no\\such\\key", u"N", n));
    EXPECT_EQ(n, 7u);
    // A value may change its type.
    ASSERT_TRUE(store.WriteString(CU, kKey, u"N", u"text"));
    EXPECT_TRUE(store.ReadString(CU, kKey, u"N", s));
    // Deletes by another spelling of the name. The second deletion then fails, as there is nothing
    // left to remove.
    EXPECT_TRUE(store.DeleteValue(CU, kKey, u"n"));
    EXPECT_FALSE(store.ReadString(CU, kKey, u"N", s));
    EXPECT_FALSE(store.DeleteValue(CU, kKey, u"N"));
    EXPECT_EQ(LastError(), ErrFileNotFound);
    // The key has no values, so it must get a section of its own in the file; the reread at the
    // end of the test would not find it otherwise.
    EXPECT_TRUE(store.CreateKey(CU, u"a\\b\\c"));
    EXPECT_TRUE(store.KeyExists(CU, u"A\\B"));
    // Names the file could not hold are refused; the file stays sound.
    EXPECT_FALSE(store.WriteNumber(CU, u"bad\nkey", u"N", 1));
    EXPECT_EQ(LastError(), ErrInvalidName);
    EXPECT_FALSE(store.WriteString(CU, kKey, u"bad\rname", u"x"));
    EXPECT_FALSE(store.CreateKey(CU, u"a\tb"));
    // Opened after the refused names: had one of them reached the file, its line break could have
    // split a line and the file would be set aside here.
    SettingsStore reread(File());
    EXPECT_TRUE(reread.SetAsidePath().empty());
    EXPECT_TRUE(reread.KeyExists(CU, u"a\\b\\c"));
}

TEST_F(SettingsTest, DamagedFilesAreSetAsideAndTheStoreStartsEmpty) {
    // Each entry breaks one rule, and one broken line is enough to reject the whole file. Among
    // the less obvious ones, 123456789 has nine hex digits and does not fit in 32 bits, plain hex:
    // is not a type the store takes, and HKEY_LOCAL_MACHINE is not one of its two roots.
    const char* damaged[] = {
        "garbage",
        "",                                                       // no header
        "[HKEY_CURRENT_USER\\software]\n\"a\"=dword:1\n",         // no header
        "Windows Registry Editor Version 5.00\n\"a\"=dword:1\n",  // value outside a key
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\"=dword:xyz\n",
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\"=dword:123456789\n",
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\"=\"open\n",
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n\"a\"=hex:00,01\n",
        "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\x]\n",
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x\n",
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\nloose text\n",
    };
    tmp_.MakeDir("profile");
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        tmp_.Write("profile/registry.reg", content);
        SettingsStore store(File());
        ASSERT_FALSE(store.SetAsidePath().empty());
        EXPECT_FALSE(store.KeyExists(CU, u"x"));
        // The damaged file is moved and not copied: its old name is free afterwards, and its text
        // is found unchanged under the new name.
        EXPECT_FALSE(tmp_.Exists("profile/registry.reg"));
        struct stat st;
        ASSERT_EQ(::stat(store.SetAsidePath().c_str(), &st), 0);
        // Read takes a path relative to the scratch folder, so the folder's own path and the slash
        // after it are cut off the front.
        EXPECT_EQ(tmp_.Read(store.SetAsidePath().substr(tmp_.Host().size() + 1)), content);
        EXPECT_NE(store.SetAsidePath().find("registry.reg.damaged-"), std::string::npos);
        // The store works on; the next write starts a sound file.
        ASSERT_TRUE(store.WriteNumber(CU, kKey, u"FontSize", 9));
        SettingsStore reread(File());
        std::uint32_t n = 0;
        EXPECT_TRUE(reread.ReadNumber(CU, kKey, u"FontSize", n));
        EXPECT_TRUE(reread.SetAsidePath().empty());
    }
}

TEST_F(SettingsTest, UnreadableFileIsNeverOverwritten) {
    // The folder is opened to everyone so that the unprivileged user could replace the file in it.
    // The refusal must then come from the store, which cannot read the old settings and would lose
    // them by writing.
    tmp_.MakeDir("profile");
    ::chmod(tmp_.Host("profile").c_str(), 0777);
    tmp_.Write("profile/registry.reg", "Windows Registry Editor Version 5.00\n");
    ::chmod(File().c_str(), 0);
    // Root reads files whatever their mode, so the check runs under a user the mode applies to.
    // When that takes a child process, its work on the file is still visible to the read below.
    testing::AsUnprivileged(tmp_, [&] {
        SettingsStore store(File());
        EXPECT_FALSE(store.WriteNumber(CU, kKey, u"FontSize", 9));
    });
    ::chmod(File().c_str(), 0600);
    EXPECT_EQ(tmp_.Read("profile/registry.reg"), "Windows Registry Editor Version 5.00\n");
}

// A key `depth` levels deep with one value, in the export form.
std::string DeepKeyFile(int depth) {
    // Laid out just as the store writes it, blank lines included, so the sizes can be compared. A
    // depth of 2 gives the section [HKEY_CURRENT_USER\k\k].
    std::string out = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER";
    for (int i = 0; i < depth; ++i)
        out += "\\k";
    return out + "]\n\"v\"=dword:00000001\n\n";
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Moves on by one character after a hit, so overlapping matches count as well: "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Guards against work that grows with the square of the depth. The one section line takes about
// 64,000 bytes, whereas a section for each parent would add up to about 1 GB.
TEST_F(SettingsTest, ADeepKeyIsReadAndWrittenInItsOwnSize) {
    tmp_.MakeDir("profile");
    const std::string deep = DeepKeyFile(32000);
    tmp_.Write("profile/registry.reg", deep);
    {
        SettingsStore store(File());
        EXPECT_TRUE(store.SetAsidePath().empty());
        std::u16string key;
        // The first level has no backslash before it, so n levels take 2n - 1 characters; the
        // first 1,999 characters are therefore the parent 1,000 levels down.
        for (int i = 0; i < 32000; ++i)
            key += i == 0 ? u"k" : u"\\k";
        std::uint32_t n = 0;
        EXPECT_TRUE(store.ReadNumber(CU, key, u"v", n));
        EXPECT_EQ(n, 1u);
        EXPECT_TRUE(store.KeyExists(CU, key.substr(0, 2 * 1000 - 1)));  // a parent, 1,000 deep
        EXPECT_TRUE(store.KeyExists(CU, u"K"));
        // A key that is merely absent next to the deep one must not be taken for one of its
        // parents.
        EXPECT_FALSE(store.KeyExists(CU, u"k\\x"));
        ASSERT_TRUE(store.WriteNumber(CU, kKey, u"FontSize", 9));
    }
    // Written back as the one key it is, plus the new one.
    const std::string written = tmp_.Read("profile/registry.reg");
    // The 200 bytes leave room for the one new section and its value, and for nothing on the scale
    // of the deep key.
    EXPECT_LT(written.size(), deep.size() + 200);
    EXPECT_EQ(Count(written, "[HKEY_CURRENT_USER"), 2u);
    SettingsStore reread(File());
    std::uint32_t n = 0;
    EXPECT_TRUE(reread.ReadNumber(CU, kKey, u"FontSize", n));
    // Removing a parent removes the deep key with it.
    tmp_.Write("profile/registry.reg", deep + "[-HKEY_CURRENT_USER\\k\\k]\n");
    SettingsStore removed(File());
    EXPECT_TRUE(removed.SetAsidePath().empty());
    EXPECT_FALSE(removed.KeyExists(CU, u"k\\k"));
    // "k" had no section of its own. It existed only as a parent of the deep key, so it goes when
    // that key is removed.
    EXPECT_FALSE(removed.KeyExists(CU, u"k"));
}

// Large enough that searching the earlier values one by one for each line would take billions of
// steps. The file is about 2.2 MB, which stays below the 4 MB limit tested further down.
TEST_F(SettingsTest, AKeyWithManyValuesAndDeletionsLoads) {
    tmp_.MakeDir("profile");
    std::string file = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n";
    for (int i = 0; i < 100000; ++i)
        file += "\"v" + std::to_string(i) + "\"=dword:1\n";
    // Deletes the values with even numbers, named with a capital V, so the fast path for deletions
    // has to ignore case too.
    for (int i = 0; i < 100000; i += 2)
        file += "\"V" + std::to_string(i) + "\"=-\n";
    tmp_.Write("profile/registry.reg", file);
    SettingsStore store(File());
    EXPECT_TRUE(store.SetAsidePath().empty());
    std::uint32_t n = 0;
    EXPECT_FALSE(store.ReadNumber(CU, u"x", u"v0", n));
    EXPECT_TRUE(store.ReadNumber(CU, u"x", u"v99999", n));
    ASSERT_TRUE(store.DeleteValue(CU, u"x", u"v1"));
    ASSERT_TRUE(store.WriteNumber(CU, u"x", u"v0", 2));
    const std::string written = tmp_.Read("profile/registry.reg");
    // 100,000 values less the 50,000 deleted ones leave 50,000; removing v1 and adding v0 again
    // keeps the count there.
    EXPECT_EQ(Count(written, "=dword:"), 50000u);
    EXPECT_EQ(written.find("\"v1\""), std::string::npos);
    EXPECT_NE(written.find("\"v0\"=dword:00000002"), std::string::npos);
}

TEST_F(SettingsTest, StoresThatAreNoFileOrTooLargeAreNeitherReadNorReplaced) {
    tmp_.MakeDir("profile");
    ASSERT_EQ(::mkfifo(tmp_.Host("fifo").c_str(), 0600), 0);
    const struct {
        const char* target;  // what registry.reg links to; null: a large file
        // Whether the store moves the file out of the way. That also decides if a write succeeds,
        // since only a name that has been freed may be taken by a new file.
        bool setAside;
    } cases[] = {{"/dev/zero", false}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target ? c.target : "large");
        ::unlink(File().c_str());
        if (c.target) {
            // Reading this device never reaches an end, so a store that read first and checked
            // afterwards would hang here.
            ASSERT_EQ(::symlink(c.target, File().c_str()), 0);
        } else {
            std::string big = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\x]\n";
            // Stops at the first size above 4 MB. The lines are well formed and just set the same
            // value again, so size is the only reason to turn the file down.
            while (big.size() <= (std::size_t{4} << 20))
                big += "\"a\"=\"" + std::string(1000, 'x') + "\"\n";
            tmp_.Write("profile/registry.reg", big);
        }
        ::testing::internal::CaptureStderr();
        {
            SettingsStore store(File());
            EXPECT_FALSE(store.KeyExists(CU, u"x"));
            EXPECT_EQ(store.SetAsidePath().empty(), !c.setAside);
            // Asking again does not read it again, nor say it again.
            EXPECT_FALSE(store.KeyExists(CU, u"x"));
            const bool wrote = store.WriteNumber(CU, kKey, u"FontSize", 9);
            EXPECT_EQ(wrote, c.setAside);  // a device is never replaced by a file
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        // One message for two lookups and a write: the outcome of the first attempt is remembered,
        // not found out anew.
        EXPECT_EQ(Count(said, "tessel: the settings file " + File()), 1u) << said;
        EXPECT_NE(said.find(c.setAside ? "larger than 4 MB" : "not a regular file"),
                  std::string::npos)
            << said;
        struct stat st;
        // Looks at the name itself and does not follow a link. The link to the device must still
        // be there, while the large file has given way to the regular file just written.
        ASSERT_EQ(::lstat(File().c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.target != nullptr);
    }
    // A pipe as the store: the open does not wait for a writer.
    ::unlink(File().c_str());
    // Opening a pipe for reading normally blocks until someone opens the other end, and nobody
    // does here, so a mistake would show as a test that hangs.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    {
        SettingsStore store(File());
        EXPECT_FALSE(store.WriteNumber(CU, kKey, u"FontSize", 9));
    }
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a regular file"),
              std::string::npos);
    struct stat st;
    ASSERT_EQ(::lstat(File().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SettingsTest, TwoStoresOnOneFileKeepEachOthersWrites) {
    // Both stores exist before anything is written. The second must take in A from the file before
    // it writes B, or its write would drop A, and the first must notice B on its next read.
    SettingsStore first(File());
    SettingsStore second(File());
    ASSERT_TRUE(first.WriteNumber(CU, kKey, u"A", 1));
    ASSERT_TRUE(second.WriteNumber(CU, kKey, u"B", 2));
    std::uint32_t n = 0;
    EXPECT_TRUE(first.ReadNumber(CU, kKey, u"B", n));
    EXPECT_EQ(n, 2u);
    SettingsStore third(File());
    EXPECT_TRUE(third.ReadNumber(CU, kKey, u"A", n));
    EXPECT_EQ(n, 1u);
}

TEST_F(SettingsTest, UnchangedWritesDoNotReplaceTheFile) {
    SettingsStore store(File());
    ASSERT_TRUE(store.WriteString(CR, u".c", u"", u"tessel_file"));
    ino_t before = InodeOf(File());
    // Only the case of the key differs and the value is the same, so there is nothing to save and
    // the file keeps its inode.
    ASSERT_TRUE(store.WriteString(CR, u".C", u"", u"tessel_file"));
    EXPECT_EQ(InodeOf(File()), before);
    ASSERT_TRUE(store.WriteString(CR, u".c", u"", u"other"));
    EXPECT_NE(InodeOf(File()), before);
    // Only the new file is left: no temporary files beside it.
    EXPECT_EQ(tmp_.Read("profile/registry.reg").find("other") != std::string::npos, true);
    std::error_code ec;
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(tmp_.Host("profile"), ec)) {
        (void)e;
        ++files;
    }
    // Counts what is in the folder, so a temporary file left by any of the writes above would make
    // it 2.
    EXPECT_EQ(files, 1);
}

TEST(SettingsInstance, LivesInTheProfileFolder) {
    TempFolder tmp;
    testing::ScopedEnv profile("TESSEL_PROFILE", tmp.Host("p").c_str());
    // Checks the order of the sources: TESSEL_PROFILE is used as it is, then XDG_CONFIG_HOME with
    // /tessel added, then HOME with /.config/tessel.
    EXPECT_EQ(ProfileFolder(), tmp.Host("p"));
    {
        testing::ScopedEnv none("TESSEL_PROFILE", nullptr);
        testing::ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(ProfileFolder(), "/cfg/tessel");
        // Takes away the value that xdg set. The objects go in reverse order, so this one puts
        // "/cfg" back first and xdg then restores what the environment held before the test.
        testing::ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
        testing::ScopedEnv home("HOME", "/home/u");
        EXPECT_EQ(ProfileFolder(), "/home/u/.config/tessel");
    }
    // The program's store is made on first use (nothing else in this binary
    // uses it), from the profile folder of then, which it creates on a write.
    SettingsStore& store = SettingsStore::Instance();
    EXPECT_EQ(&store, &SettingsStore::Instance());
    EXPECT_EQ(store.FilePath(), tmp.Host("p/registry.reg"));
    // Making the store and asking for its path leaves the disk alone; the folder appears with the
    // first write.
    EXPECT_FALSE(tmp.Exists("p"));
    EXPECT_TRUE(store.WriteNumber(CU, kKey, u"FontSize", 8));
    EXPECT_TRUE(tmp.Exists("p/registry.reg"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The settings are written by the documents' replacing writer: a store kept
// as a link (a dotfiles checkout) stays a link to its file, and what a killed
// write left in the folder is swept by the next, a file of the user's of the
// same shape never.
TEST_F(SettingsTest, ALinkedStoreStaysALinkAndAKilledWritesLeftoverIsSwept) {
    tmp_.MakeDir("profile");
    tmp_.MakeDir("dotfiles");
    {
        // Written by its own path first, so that the link made next points to an existing settings
        // file.
        SettingsStore kept(tmp_.Host("dotfiles/registry.reg"));
        ASSERT_TRUE(kept.WriteNumber(CU, kKey, u"FontSize", 10));
    }
    ASSERT_EQ(::symlink(tmp_.Host("dotfiles/registry.reg").c_str(), File().c_str()), 0);
    {
        SettingsStore store(File());
        ASSERT_TRUE(store.WriteNumber(CU, kKey, u"FontSize", 12));
    }
    struct stat st;
    ASSERT_EQ(::lstat(File().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // 12 is 0000000c in the file. Reading it under the target's path shows that the write went
    // through the link.
    EXPECT_NE(tmp_.Read("dotfiles/registry.reg").find("\"FontSize\"=dword:0000000c"),
              std::string::npos);

    // A write killed after its new text was complete, in a child process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only, whose memory is its own after the fork, so the parent's later
        // writes run to their end. Leaving by _exit runs no destructors: the fixture's folder
        // stays, and so does the half-finished write.
        SetReplaceStepHook([](ReplaceStep step, const std::string&) {
            if (step == ReplaceStep::Written)
                ::_exit(9);
        });
        SettingsStore store(File());
        (void)store.WriteNumber(CU, kKey, u"FontSize", 14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // 9 proves that the hook was reached. A child whose write ran to its end would have left with
    // 0.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    auto leftovers = [this] {
        int n = 0;
        // Looks beside the real file and not beside the link, because that is where the temporary
        // file is made. The user's file is left out of the count by name.
        for (const auto& e : std::filesystem::directory_iterator(tmp_.Host("dotfiles")))
            n += e.path().extension() == ".tmp" && e.path().filename() != "TES1234.tmp";
        return n;
    };
    EXPECT_EQ(leftovers(), 1);
    // Has the extension and the form of a leftover but was not made by a write, so the next sweep
    // has to tell the two apart by more than the name's shape.
    tmp_.Write("dotfiles/TES1234.tmp", "the user's");
    {
        SettingsStore store(File());
        ASSERT_TRUE(store.WriteNumber(CU, kKey, u"FontSize", 16));
    }
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(tmp_.Read("dotfiles/TES1234.tmp"), "the user's");
}

}  // namespace
}  // namespace platform
