// The browser's folder listing against the way rows were ordered before it:
// the platform listing of each pattern, then a stable sort of the rows with
// CFileBrowserDialog::CompareEntries after every click on a column.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dialogs/file_browser_dialog.h"
#include "dialogs/folder_listing.h"
#include "dialogs/sliced_sort.h"
#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/files.h"
#include "platform/system/tests/temp_folder.h"

namespace {

using Clock = CFolderListing::Clock;

TEST(SlicedSortTest, GivesTheOrderOfAStableSortHoweverSmallTheSlices) {
    // A fixed seed makes each run sort the same numbers, so a failure can be repeated.
    std::mt19937 random(7);
    for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 64u, 65u, 1000u, 4099u}) {
        // Few distinct keys, so that most items tie and stability shows.
        std::vector<std::pair<int, std::size_t>> items;
        // The second member is the item's starting index. byKey ignores it, but the pair
        // comparison in EXPECT_EQ does not, so (3, 4) and (3, 9) trading places would fail
        // although their keys tie.
        for (std::size_t i = 0; i < n; ++i)
            items.emplace_back(static_cast<int>(random() % 7), i);
        auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        auto expected = items;
        std::stable_sort(expected.begin(), expected.end(), byKey);
        for (std::size_t budget : {1u, 5u, 100000u}) {
            SlicedSort<std::pair<int, std::size_t>, decltype(byKey)> sort(items, byKey);
            std::size_t steps = 0;
            double progress = 0;
            // Step returns false while work is left, so the checks in the body run only between
            // slices. Progress may stand still from one slice to the next.
            while (!sort.Step(budget)) {
                ASSERT_GE(sort.Progress(), progress);  // never goes back
                progress = sort.Progress();
                // A bound on the number of steps turns a sort that never finishes into a failure
                // instead of a hang. The added 10 keeps the bound above zero for the empty input,
                // where 10 * n * n is 0.
                ASSERT_LT(++steps, 10 * n * n + 10) << "no end";
            }
            EXPECT_EQ(sort.Take(), expected) << n << " items, " << budget << " a step";
        }
    }
}

// gtest builds a new fixture object for each test, so no test sees files made by another. Host()
// gives the path for the POSIX calls here; the listing takes the same folder through HostToDevice.
class FolderListingTest : public ::testing::Test {
  protected:
    platform::testing::TempFolder tmp;

    // The ASSERT macros return only from this helper, so a failure here is recorded but the
    // calling test carries on. They also need the helper to return void.
    void Make(const std::string& name, std::int64_t size, std::int64_t time) {
        const std::string path = tmp.Host() + "/" + name;
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << name;
        // Sets the size without writing data, which lets the 6000000000 byte file be made quickly
        // where the file system keeps holes.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time), 0}};
        // The time is set after the size, because changing the size would itself update the
        // modified time. UTIME_OMIT leaves the access time alone.
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }
    void MakeFolder(const std::string& name, std::int64_t time) {
        const std::string path = tmp.Host() + "/" + name;
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << name;
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time), 0}};
        // A folder's modified time changes when something is made in it, so the time set here
        // holds only because these folders stay empty.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Names that tie without case, differ only past a long shared start,
    // carry blanks and tabs, no extension, an extension only, letters beyond
    // ASCII; equal and unequal sizes (one past 4 GiB) and dates (one before
    // 1970); folders whose names look like files; one a device path cannot name.
    void MakeTrickyFolder() {
        // Times are seconds since the start of 1970 in UTC, so -86400 is one day before it.
        struct File {
            const char* name;
            std::int64_t size, time;
        };
        // The host file system must tell case apart. Otherwise a.txt, A.TXT and A.txt would be one
        // file, and since O_CREAT opens an existing file without complaint, Make would just
        // overwrite its size and time.
        const File files[] = {
            {"a.txt", 5, 1700000000},
            {"A.TXT", 5, 1700000000},
            {"A.txt", 0, 1600000000},
            {"b", 7, 1700000060},
            {"B", 7, 1700000059},
            {"abc\tx.cpp", 1, 1700000000},
            {"abc x.cpp", 1, 1700000000},
            {"abc.cpp", 3, -86400},
            {"abcd.cpp", 3, 1},
            {".profile", 1, 1},  // hidden
            {"file_000000000000000001.h", 2, 5},
            {"file_000000000000000001.H", 2, 5},
            {"file_0000000000000000010.h", 6000000000LL, 5},
            {"\xc3\xa9t\xc3\xa9.md", 9, 9},  // été
            {"\xc3\x89T\xc3\x89.MD", 9, 9},  // ÉTÉ
            {"zz.", 4, 4},
            {".cpp", 4, 4},
            {"back\\slash.cpp", 8, 8},
            {"Makefile", 10, 10},
            {"makefile.", 10, 10},
            {"x.Cpp", 11, 1700000000},
        };
        for (const File& f : files)
            Make(f.name, f.size, f.time);
        MakeFolder("src", 50);
        MakeFolder("Src.cpp", 40);  // a folder that matches "*.cpp"
        MakeFolder("b.d", 60);
        // Enough plain names that the sorts merge runs of runs, in slices.
        for (int i = 0; i < 300; ++i)
            Make("n" + std::to_string((i * 37) % 300) + (i % 3 == 0 ? ".h" : ".cpp"), i % 5,
                 1700000000 + i % 7);
    }

    // The rows as they were made before: each pattern's platform listing,
    // then the folders, then a stable sort by each column clicked.
    static std::vector<CFileEntry> Reference(std::u16string_view folder,
                                             std::u16string_view patterns,
                                             const std::vector<int>& clicks) {
        std::vector<CFileEntry> rows;
        std::vector<platform::FolderEntry> found;
        // With details false, Time, Size and Details keep their defaults. Src.cpp under "*.cpp"
        // therefore gives two rows, one with details from the pattern and one without from the
        // folder pass.
        auto add = [&](const platform::FolderEntry& f, bool details) {
            CFileEntry e;
            e.Name = f.name;
            e.Folder = f.directory;
            e.Usable = f.usable;
            if (details && f.detailsKnown) {
                e.Time = f.modifiedSeconds;
                e.Size = f.size;
                e.Details = true;
            }
            e.Type = CFileBrowserDialog::TypeText(e.Name);
            rows.push_back(e);
        };
        const std::u16string prefix = std::u16string(folder) + u"\\";
        std::size_t start = 0;
        // Running while start equals the length still handles an empty last piece. For
        // "*.cpp;*.h", of length 9, the first piece ends at 5 and start becomes 6; the next find
        // fails, end is cut to 9, and start becomes 10, which ends the loop.
        while (start <= patterns.size()) {
            std::size_t end = std::min(patterns.find(u';', start), patterns.size());
            std::u16string single(patterns.substr(start, end - start));
            start = end + 1;
            // Blanks go before the empty check, so " *.c*" becomes "*.c*" and a piece of blanks
            // alone is skipped. Rows are not merged across patterns: abc.cpp matches both parts of
            // "*.cpp; *.c*" and is listed twice.
            std::erase(single, u' ');
            if (single.empty())
                continue;
            // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
            // value.
            EXPECT_TRUE(platform::ListFolder(prefix + single, found));
            for (const auto& f : found)
                if (!f.hidden)
                    add(f, true);
        }
        // The whole text is compared, so a longer list that merely contains "*.*" still gets the
        // folder pass, and its folders appear twice.
        if (patterns != u"*.*") {
            EXPECT_TRUE(platform::ListFolder(prefix + u"*.*", found));
            for (const auto& f : found)
                if (f.directory && !f.hidden)
                    add(f, false);
        }
        // Being stable, each sort leaves ties in the order of the clicks before it: after {3, 0},
        // rows equal in column 0 stay ordered by column 3.
        for (int column : clicks)
            std::stable_sort(rows.begin(), rows.end(), [column](const auto& a, const auto& b) {
                return CFileBrowserDialog::CompareEntries(a, b, column) < 0;
            });
        return rows;
    }

    // Turns the compared fields into one line, so that a mismatch prints readable text. A slash
    // marks a folder, "-" a row without details and "!" one that is not usable.
    static std::string Describe(const CFileEntry& e) {
        return platform::ToUtf8(e.Name) + (e.Folder ? "/" : "") + " " + std::to_string(e.Size) +
               " " + std::to_string(e.Time) + (e.Details ? "" : " -") + (e.Usable ? "" : " !") +
               " " + platform::ToUtf8(e.Type);
    }
    static std::vector<std::string> Described(const std::vector<CFileEntry>& rows) {
        std::vector<std::string> out;
        for (const CFileEntry& e : rows)
            out.push_back(Describe(e));
        return out;
    }
    static std::vector<std::string> Described(const CFolderListing& listing) {
        std::vector<std::string> out;
        // Row turns a place on screen into an entry index, and Entry takes that index. Passing a
        // place straight to Entry would give the order read, not the order sorted.
        for (std::size_t row = 0; row < listing.Count(); ++row)
            out.push_back(Describe(listing.Entry(listing.Row(row))));
        return out;
    }
};

TEST_F(FolderListingTest, SortsGiveTheOrderOfTheStableSortOfTheRowsShown) {
    // The 300 plain names do not collide: 37 and 300 share no factor, so (i * 37) % 300 gives each
    // number from 0 to 299 once, in scattered order 0, 37, 74 and so on.
    MakeTrickyFolder();
    const std::u16string folder = platform::HostToDevice(tmp.Host());
    // Clicks on columns in turn: each sort starts from the order the one before left.
    const std::vector<std::vector<int>> sequences = {
        {0}, {1}, {2}, {3}, {3, 0}, {1, 3}, {2, 1, 0}, {0, 3, 2, 1, 3}, {1, 1}, {3, 2, 2}};
    for (const char16_t* patterns :
         {u"*.*", u"*.cpp;*.h", u"*.cpp; *.c*", u"*.md", u"a*;*.TXT;?.cpp;*.h;*.*;n1*"}) {
        for (const auto& clicks : sequences) {
            for (const bool sliced : {false, true}) {
                SCOPED_TRACE(platform::ToUtf8(patterns) + " clicks " +
                             std::to_string(clicks.size()) + " first " + std::to_string(clicks[0]) +
                             (sliced ? " sliced" : " whole"));
                CFolderListing listing;
                ASSERT_TRUE(listing.Begin(folder, patterns));
                // Sliced: one entry read a time and a deadline already past,
                // as the slowest machine would run it.
                if (sliced) {
                    // The time limit never comes here, so the limit of one entry alone ends each
                    // slice.
                    while (!listing.Read(Clock::time_point::max(), 1)) {
                    }
                } else {
                    EXPECT_TRUE(listing.Read(Clock::time_point::max()));
                }
                EXPECT_FALSE(listing.Reading());
                for (int column : clicks) {
                    listing.StartOrdering(column);
                    // With the deadline already past, each Order call must still do some work, or
                    // the loop below would never end.
                    const Clock::time_point deadline =
                        sliced ? Clock::time_point::min() : Clock::time_point::max();
                    int slices = 0;
                    while (!listing.Order(deadline))
                        ++slices;
                    EXPECT_FALSE(listing.Ordering());
                }
                // Rows that tie in each clicked column keep the order they were read in, so this
                // also checks the order of reading. It relies on the folder staying unchanged
                // between the two listings.
                EXPECT_EQ(Described(listing), Described(Reference(folder, patterns, clicks)));
            }
        }
    }
}

TEST_F(FolderListingTest, ReadsInSlicesShowingTheEntriesReadSoFar) {
    for (int i = 0; i < 50; ++i)
        Make("f" + std::to_string(i) + ".txt", i, 1700000000);
    CFolderListing listing;
    ASSERT_TRUE(listing.Begin(platform::HostToDevice(tmp.Host()), u"*.*"));
    std::size_t slices = 0, shown = 0;
    while (!listing.Read(Clock::time_point::max(), 10)) {
        ++slices;
        EXPECT_GE(listing.Count(), shown);  // rows only come
        shown = listing.Count();
        for (std::size_t row = 0; row < listing.Count(); ++row)
            EXPECT_EQ(listing.Row(row), row);  // in the order read, until sorted
    }
    // Only calls that returned false are counted. At 10 entries a call, 50 entries fill five
    // calls, and the fifth must still report that reading is unfinished.
    EXPECT_GE(slices, 5u);
    EXPECT_EQ(listing.Count(), 50u);
    EXPECT_FALSE(listing.Stopped());

    // Stopped part way, what was read stays and sorts.
    CFolderListing stopped;
    ASSERT_TRUE(stopped.Begin(platform::HostToDevice(tmp.Host()), u"*.*"));
    EXPECT_FALSE(stopped.Read(Clock::time_point::max(), 20));
    stopped.StopReading();
    EXPECT_TRUE(stopped.Stopped());
    EXPECT_FALSE(stopped.Reading());
    const std::size_t kept = stopped.Count();
    // Only bounds are checked, not exactly 20: something was read, but not the whole folder.
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 50u);
    stopped.StartOrdering(1);
    EXPECT_TRUE(stopped.Order(Clock::time_point::max()));
    ASSERT_EQ(stopped.Count(), kept);
    for (std::size_t row = 1; row < kept; ++row)
        EXPECT_LE(stopped.Size(stopped.Row(row - 1)), stopped.Size(stopped.Row(row)));
}

TEST_F(FolderListingTest, AFolderThatCannotBeReadListsNothing) {
    CFolderListing listing;
    // The parent folder exists and only "none" is missing. After the failed Begin the listing must
    // be idle and empty.
    EXPECT_FALSE(listing.Begin(platform::HostToDevice(tmp.Host() + "/none"), u"*.*"));
    EXPECT_FALSE(listing.Reading());
    EXPECT_EQ(listing.Count(), 0u);
}

TEST_F(FolderListingTest, EachEntryCostsLittleBesideItsName) {
    // So many entries spread any fixed cost of the listing thin: the limit of 48 bytes each allows
    // 96000 bytes in all beyond the names.
    for (int i = 0; i < 2000; ++i)
        Make("entry_" + std::to_string(i) + ".cpp", 1, 1);
    CFolderListing listing;
    ASSERT_TRUE(listing.Begin(platform::HostToDevice(tmp.Host()), u"*.*"));
    listing.Read(Clock::time_point::max());
    // Sorting comes before measuring, so that whatever the order keeps in memory is counted too.
    listing.StartOrdering(3);
    listing.Order(Clock::time_point::max());
    std::size_t nameBytes = 0;
    // Goes by entry index without Row, as a sum does not depend on order. "entry_0.cpp" adds 11
    // characters, or 22 bytes.
    for (std::uint32_t e = 0; e < listing.Count(); ++e)
        nameBytes += listing.Name(e).size() * sizeof(char16_t);
    // Must stop the test on a wrong count before the division below, which would divide by zero
    // for an empty listing.
    ASSERT_EQ(listing.Count(), 2000u);
    // The fixed part of an entry: its numbers, flags and place in the order.
    EXPECT_LE((listing.BytesHeld() - nameBytes) / listing.Count(), 48u);
}

}  // namespace
