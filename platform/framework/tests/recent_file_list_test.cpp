/*
 * Tests RecentFileList in memory, through a settings file and as menu text. Lists are filled with
 * Add, which puts the newest entry first, and travel through a Profile whose key must be set
 * before Load or Save. The last test interleaves two lists on one file to show that Save merges
 * with what is stored there and does not simply overwrite it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/framework/profile.h"
#include "platform/framework/recent_file_list.h"
#include "platform/system/settings.h"
#include "platform/system/tests/temp_folder.h"

using platform::RecentFileList;

namespace {

// The process id keeps test processes running side by side apart; the name keeps the tests within
// one process apart.
std::string TempStorePath(const char* name) {
    return testing::TempDir() + "/" + name + "-" + std::to_string(::getpid()) + ".reg";
}

}  // namespace

TEST(RecentFileList, MostRecentFirstMoveToFrontIgnoringCase) {
    // The last argument is the capacity: a fourth different path pushes out the oldest.
    RecentFileList list(u"Recent File List", u"File%d", 3);
    list.Add(u"\\a.cpp");
    list.Add(u"\\b.cpp");
    list.Add(u"\\c.cpp");
    list.Add(u"\\A.CPP");  // moves to the front with the new spelling
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.Entry(0), u"\\A.CPP");
    EXPECT_EQ(list.Entry(1), u"\\c.cpp");
    EXPECT_EQ(list.Entry(2), u"\\b.cpp");
    list.Add(u"\\d.cpp");  // the oldest falls off
    EXPECT_EQ(list.Entry(0), u"\\d.cpp");
    EXPECT_EQ(list.Entry(2), u"\\c.cpp");
    // The list is d, A, c at this point, so this takes out A.CPP and c moves up to index 1.
    list.Remove(1);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Entry(1), u"\\c.cpp");
    list.Remove(7);  // out of range: nothing happens
    list.Add(u"");   // empty paths are not kept
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Entry(5), u"");
}

TEST(RecentFileList, SavesAndLoadsThroughTheProfile) {
    const std::string file = TempStorePath("recent");
    std::remove(file.c_str());
    {
        // This store is gone before the file is opened again below, so the checks read only what
        // was saved.
        platform::SettingsStore store(file);
        platform::Profile profile(&store);
        profile.SetKey(u"Brannock Tessel", u"tessel");
        RecentFileList list(u"Recent File List", u"File%d", 3);
        list.Add(u"\\one.txt");
        list.Add(u"\\two.txt");
        list.Add(u"\\three.txt");
        list.Save(profile);
        // Takes out three.txt, the newest. The second save then has two.txt as File1 and one.txt
        // as File2, and File3 must disappear from the store.
        list.Remove(0);  // a shorter list must not leave its old third entry behind
        list.Save(profile);
    }
    platform::SettingsStore store(file);
    std::u16string value;
    EXPECT_TRUE(store.ReadString(platform::SettingsRoot::CurrentUser,
                                 u"software\\Brannock Tessel\\tessel\\Recent File List", u"File1",
                                 value));
    EXPECT_EQ(value, u"\\two.txt");
    EXPECT_FALSE(store.ReadString(platform::SettingsRoot::CurrentUser,
                                  u"software\\Brannock Tessel\\tessel\\Recent File List", u"File3",
                                  value));
    platform::Profile profile(&store);
    profile.SetKey(u"Brannock Tessel", u"tessel");
    RecentFileList loaded(u"Recent File List", u"File%d", 3);
    loaded.Load(profile);
    ASSERT_EQ(loaded.Size(), 2u);
    EXPECT_EQ(loaded.Entry(0), u"\\two.txt");
    EXPECT_EQ(loaded.Entry(1), u"\\one.txt");
    std::remove(file.c_str());
}

TEST(RecentFileList, DisplayNamesAndMenuTextsAsTheHostWritesThem) {
    // Fixed folders make the expected texts independent of the account that runs the test.
    const platform::testing::ScopedEnv home("HOME", "/home/u");
    const platform::testing::ScopedEnv docs("TESSEL_DOCUMENTS", "/home/u/Documents");
    struct Case {
        std::u16string path;
        std::u16string shown;
    };
    // A file in the root shows its bare name. Longer paths lose middle folders: the 28 characters
    // of /work/src/deep/tree/main.cpp become 23, keeping the first folder and as much of the end
    // as fits. A name too long by itself, 29 characters in the last case, is shown whole without
    // its folder.
    const Case cases[] = {
        {u"\\readme.txt", u"readme.txt"},
        {u"\\My Documents\\a&b.cpp", u"~/Documents/a&b.cpp"},
        // 25 characters: the home folder, "/..." and the name
        {u"\\My Documents\\abcdefghi.cpp", u"~/.../abcdefghi.cpp"},
        {u"\\work\\src\\deep\\tree\\main.cpp", u"/work/.../tree/main.cpp"},
        {u"\\home\\u\\src\\text_view.cpp", u"~/src/text_view.cpp"},
        {u"\\w\\averyveryverylongfilename.cpp", u"averyveryverylongfilename.cpp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecentFileList::DisplayName(c.path), c.shown)
            << std::string(c.path.begin(), c.path.end());
    }
    RecentFileList list(u"Recent File List", u"File%d", 3);
    list.Add(u"\\My Documents\\a&b.cpp");
    list.Add(u"\\x.c");
    // The number is the index plus one, with an ampersand before it as the menu's access key. An
    // ampersand inside a name is doubled so that the menu shows it as a character.
    EXPECT_EQ(list.MenuText(0), u"&1 x.c");
    EXPECT_EQ(list.MenuText(1), u"&2 ~/Documents/a&&b.cpp");
    // The stored form stays the device's.
    EXPECT_EQ(list.Entry(1), u"\\My Documents\\a&b.cpp");
}

TEST(RecentFileList, TwoCopiesOnOneProfileKeepEachOthersFiles) {
    const std::string file = TempStorePath("recent-two");
    std::remove(file.c_str());
    const auto listIn = [](platform::SettingsStore& store) {
        platform::Profile profile(&store);
        profile.SetKey(u"Brannock Tessel", u"tessel");
        // Room for four, so all the names used here would fit: gone.txt can only be missing
        // because it was removed, not because it was pushed out.
        RecentFileList list(u"Recent File List", u"File%d", 4);
        list.Load(profile);
        return list;
    };
    {
        platform::SettingsStore store(file);
        platform::Profile profile(&store);
        profile.SetKey(u"Brannock Tessel", u"tessel");
        RecentFileList before(u"Recent File List", u"File%d", 4);
        before.Add(u"\\old.txt");
        before.Add(u"\\gone.txt");
        before.Save(profile);
    }
    // Two copies load the same list, each opens its own file, one forgets an
    // entry; they save one after the other.
    platform::SettingsStore storeA(file), storeB(file);
    platform::Profile profileA(&storeA), profileB(&storeB);
    profileA.SetKey(u"Brannock Tessel", u"tessel");
    profileB.SetKey(u"Brannock Tessel", u"tessel");
    RecentFileList a = listIn(storeA);
    RecentFileList b = listIn(storeB);
    // In memory a is now a, gone, old; b becomes b, gone, old and, after the removal, b, old.
    a.Add(u"\\a.txt");
    b.Add(u"\\b.txt");
    b.Remove(1);  // gone.txt
    b.Save(profileB);
    // The stored list is b, old by now. This save takes in b.txt, which a never loaded, and drops
    // gone.txt, which a still holds but the other copy removed.
    a.Save(profileA);
    EXPECT_EQ(a.Entries(), (std::vector<std::u16string>{u"\\a.txt", u"\\b.txt", u"\\old.txt"}));
    // Save also updated the list in memory; a fresh store shows that the file holds the same
    // merged result.
    platform::SettingsStore reread(file);
    EXPECT_EQ(listIn(reread).Entries(), a.Entries());
    std::remove(file.c_str());
}
