// Long work shows how far it has come in the status line, painted on the
// screen while it runs (the loop waits until it ends), and the usual status
// comes back when it ends: a big file opened and saved, Replace All over
// many lines, a big project imported.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/app_fixture.h"
#include "platform/system/progress.h"

namespace {

// Watches what the program shows: each percent the status line reads, and
// whether the screen showed it at that moment.
struct ProgressWatch {
    struct Shown {
        std::u16string what;
        int percent;
        bool onScreen;
    };
    std::vector<Shown> shown;
    platform::ProgressSink program;
    explicit ProgressWatch(AppFixture& f) : program(platform::ProgressSinkInUse()) {
        EXPECT_TRUE(program) << "the program shows no progress";
        platform::SetProgressSink([this, &f](std::u16string_view what, int percent) {
            program(what, percent);
            const std::u16string status = f.Frame().GetMenuBar()->StatusText();
            const std::u16string expected =
                std::u16string(what) + u" " + platform::FromUtf8(std::to_string(percent)) + u"%";
            shown.push_back({std::u16string(what), percent,
                             percent >= 0 && status == expected && f.session.TextShown(expected)});
        });
    }
    ~ProgressWatch() { platform::SetProgressSink(program); }
    // The work named showed from 0 % up, each time on the screen, and ended.
    testing::AssertionResult ShownAndEnded(std::u16string_view what) const {
        int last = -1;
        bool ended = false;
        for (const Shown& s : shown) {
            if (s.what != what)
                continue;
            if (ended)
                return testing::AssertionFailure() << "shown again after its end";
            if (s.percent < 0) {
                ended = true;
                continue;
            }
            if (last < 0 && s.percent != 0)
                return testing::AssertionFailure() << "first shown at " << s.percent << "%";
            if (s.percent <= last && last >= 0)
                return testing::AssertionFailure() << s.percent << "% after " << last << "%";
            if (!s.onScreen)
                return testing::AssertionFailure() << s.percent << "% not on the screen";
            last = s.percent;
        }
        if (last < 0)
            return testing::AssertionFailure() << "never shown";
        if (!ended)
            return testing::AssertionFailure() << "never ended";
        return testing::AssertionSuccess();
    }
};

std::string ManyLines(int count, const std::string& text) {
    std::string all;
    all.reserve(static_cast<std::size_t>(count) * (text.size() + 10));
    for (int i = 0; i < count; ++i)
        all += text + std::to_string(i) + "\n";
    return all;
}

TEST(ProgressShown, OpeningAndSavingABigFileShowTheirProgressThenTheStatusAgain) {
    AppFixture f;
    // Over 50 MB.
    const std::u16string path = f.MakeFile(
        "big.txt", ManyLines(900000, "a line of text long enough to make the file big, number "));
    ASSERT_TRUE(f.Start());
    {
        ProgressWatch watch(f);
        ASSERT_TRUE(f.RunWith([&] { f.app.OpenDocumentFile(path); }, "")) << f.Failures();
        ASSERT_EQ(f.Doc().PathName(), path);
        EXPECT_TRUE(watch.ShownAndEnded(u"Opening"));
        ASSERT_TRUE(f.Run("type x\nkey Ctrl+S\n")) << f.Failures();
        EXPECT_TRUE(watch.ShownAndEnded(u"Saving"));
        EXPECT_FALSE(f.Doc().IsModified());
    }
    ASSERT_TRUE(f.Run("expect-status Ln 1, Col 2  LF  UTF-8\n")) << f.Failures();
}

TEST(ProgressShown, SmallWorkShowsNone) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("small.txt", ManyLines(1000, "foo "))));
    ProgressWatch watch(f);
    ASSERT_TRUE(
        f.Run("key Ctrl+H\nset 8605 foo\nset 8609 bar\nanswer Replace All\nanswer OK\n"
              "type x\nkey Ctrl+S\n"))
        << f.Failures();
    EXPECT_TRUE(watch.shown.empty());
}

TEST(ProgressShown, ReplaceAllOverManyLinesAndABigImportShowTheirProgress) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("many.txt", ManyLines(150000, "foo "))));
    {
        ProgressWatch watch(f);
        ASSERT_TRUE(
            f.Run("key Ctrl+H\nset 8605 foo\nset 8609 bar\nanswer Replace All\nanswer OK\n"))
            << f.Failures();
        EXPECT_TRUE(watch.ShownAndEnded(u"Replacing"));
        EXPECT_EQ(f.Doc().TextBuffer().LineView(149999), u"bar 149999");
    }
    std::string dsp = "# Begin Group \"Source Files\"\r\n";
    for (int i = 0; i < 3000; ++i)
        dsp += "# Begin Source File\r\nSOURCE=.\\file" + std::to_string(i) +
               ".cpp\r\n# End Source File\r\n";
    dsp += "# End Group\r\n";
    const std::u16string project = f.MakeFile("big.dsp", dsp);
    {
        ProgressWatch watch(f);
        // The project window shows once it is read; Cancel closes it.
        ASSERT_TRUE(f.RunWith([&] { f.app.OpenProjectByExtension(project); },
                              "expect-caption big.dsp\nanswer Cancel\n"))
            << f.Failures();
        EXPECT_TRUE(watch.ShownAndEnded(u"Importing"));
    }
}

}  // namespace
