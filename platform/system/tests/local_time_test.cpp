#include "platform/system/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system/codepage.h"
#include "temp_folder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// Compiles a locale from the system's locale sources into `folder`; false
// where the sources or localedef are missing.
bool MakeLocale(const std::string& folder, const char* source, const char* name) {
    const std::string command = "localedef -i " + std::string(source) + " -f UTF-8 '" + folder +
                                "/" + name + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The C library keeps a copy of LOCPATH from each locale load it makes with
// one set; only the test sets LOCPATH, so that copy is no leak of ours.
struct LocPathLoadsIgnoredByLeakChecks {
#if defined(__SANITIZE_ADDRESS__)
    LocPathLoadsIgnoredByLeakChecks() {
        __lsan_disable();
    }
    ~LocPathLoadsIgnoredByLeakChecks() {
        __lsan_enable();
    }
#endif
};

TEST(LocaleDateTimeText, FollowsLcTimeAndLeavesTheCLocaleToTheCaller) {
    [[maybe_unused]] const LocPathLoadsIgnoredByLeakChecks ignored;
    TempFolder tmp;
    const std::string locales = tmp.Host("locales");
    tmp.MakeDir("locales");
    if (!MakeLocale(locales, "de_DE", "de_DE.UTF-8") ||
        !MakeLocale(locales, "en_US", "en_US.UTF-8"))
        GTEST_SKIP() << "localedef or the locale sources (Debian's locales package) are missing";
    ScopedEnv path("LOCPATH", locales.c_str());
    ScopedEnv tz("TZ", "UTC");
    tzset();
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv lang("LANG", "C");
    struct Case {
        const char* lcTime;
        const char16_t* text;  // empty: the C form is the caller's
    };
    const Case cases[] = {
        {"de_DE.UTF-8", u"14.11.2023 22:13"},
        {"en_US.UTF-8", u"11/14/2023 10:13 PM"},
        {"C", u""},
        {"POSIX", u""},
        {"C.UTF-8", u""},
        {"xx_NOWHERE.UTF-8", u""},             // not installed
        {"de_DE.UTF-8", u"14.11.2023 22:13"},  // loaded again after others
    };
    for (const Case& c : cases) {
        ScopedEnv time("LC_TIME", c.lcTime);
        std::u16string text;
        const bool localised = LocaleDateTimeText(1700000000, text);
        EXPECT_EQ(localised, *c.text != u'\0') << c.lcTime;
        if (localised) {
            EXPECT_EQ(text, c.text) << c.lcTime;
        }
    }
    {
        // LC_ALL wins over LC_TIME, as setlocale has it.
        ScopedEnv time("LC_TIME", "en_US.UTF-8");
        ScopedEnv over("LC_ALL", "de_DE.UTF-8");
        std::u16string text;
        EXPECT_TRUE(LocaleDateTimeText(1700000000, text));
        EXPECT_EQ(text, u"14.11.2023 22:13");
    }
}

}  // namespace
}  // namespace platform
