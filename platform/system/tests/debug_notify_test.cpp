/*
 * Checks where debug lines and user messages end up, by capturing stderr around each call. Debug
 * output depends on an environment variable; a user message goes to the sink if one is set and to
 * stderr otherwise.
 */
#include <gtest/gtest.h>

#include "platform/system/debug.h"
#include "platform/system/notify.h"
#include "temp_folder.h"

namespace platform {
namespace {

using testing::ScopedEnv;

TEST(Debug, OutputOnlyWhenEnabled) {
    {
        ScopedEnv off("TESSEL_DEBUG", nullptr);
        EXPECT_FALSE(DebugEnabled());
        ::testing::internal::CaptureStderr();
        DebugOutput("hidden");
        DebugOutput(u"hidden too");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    // The switch was off earlier in this same process, so an answer remembered from the first
    // query would fail here.
    ScopedEnv on("TESSEL_DEBUG", "1");
    EXPECT_TRUE(DebugEnabled());
    ::testing::internal::CaptureStderr();
    DebugOutput("one line");
    DebugOutput(u"caf\u00E9\n");
    // A newline is added only where the text lacks one, and the é goes out as UTF-8.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "one line\ncaf\xC3\xA9\n");
}

TEST(Notify, SinkReceivesMessagesElseStderr) {
    ::testing::internal::CaptureStderr();
    ShowUserMessage(u"Tessel is unable to open files");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tessel is unable to open files\n");
    std::u16string seen;
    SetMessageSink([&](std::u16string_view text) { seen = text; });
    ::testing::internal::CaptureStderr();
    ShowUserMessage(u"to the box");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(seen, u"to the box");
    // The sink holds a reference to the local seen, so it has to go before the test returns.
    SetMessageSink(nullptr);
}

}  // namespace
}  // namespace platform
