// Reopening a recent file puts the caret and the scroll back where they were
// when it was closed; a file changed since keeps the line while it exists.

#include <gtest/gtest.h>

#include <string>

#include "app/tests/app_fixture.h"

namespace {

std::string Lines(int count, const std::string& text) {
    std::string all;
    for (int i = 0; i < count; ++i)
        all += text + std::to_string(i) + "\n";
    return all;
}

TEST(RecentPlaces, ReopeningARecentFileRestoresTheCaretAndTheTopLine) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.txt", Lines(200, "line number "));
    ASSERT_TRUE(f.Start(path));
    ASSERT_TRUE(
        f.Run("key Ctrl+G\nset 1006 120\nanswer OK\nkey Right\nkey Right\nkey Right\nkey "
              "Right\nkey Right\nkey Right\n"))
        << f.Failures();
    const TextPos caret = f.View().CaretPosition();
    const int top = f.View().FirstVisibleLineIndex();
    ASSERT_EQ(caret.y, 119);
    ASSERT_GT(top, 0);
    const auto reopen = [&] {
        ASSERT_TRUE(f.Run("menu File>New Source File\n")) << f.Failures();
        EXPECT_EQ(f.View().CaretPosition(), (TextPos{0, 0}));
        ASSERT_TRUE(f.RunWith([&] { f.app.OpenRecentCommand(platform::kCommandRecentFirst); }, ""))
            << f.Failures();
        ASSERT_EQ(f.Doc().PathName(), path);
    };
    reopen();
    EXPECT_EQ(f.View().CaretPosition(), caret);
    EXPECT_EQ(f.View().FirstVisibleLineIndex(), top);

    // Changed since: the same line, its character cut to the line's length.
    f.MakeFile("a.txt", Lines(150, "x"));
    reopen();
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{4, 119}));
    // A line that is gone: the start of the text.
    f.MakeFile("a.txt", Lines(20, "x"));
    reopen();
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{0, 0}));
}

}  // namespace
