// How the active code page is chosen. The choice is made once per process, on
// first use, so each case runs in a child process of its own.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system/codepage.h"

namespace platform {
namespace {

struct ChoiceCase {
    const char* env;     // TESSEL_CODEPAGE, or null for unset
    const char* stored;  // the settings file's "CodePage" line, or null for none
    CodePage expected;
};

void RunChoice(const ChoiceCase& c) {
    std::filesystem::path profile =
        std::filesystem::temp_directory_path() / ("tessel-cp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile);
    ::setenv("TESSEL_PROFILE", profile.c_str(), 1);
    if (c.env)
        ::setenv("TESSEL_CODEPAGE", c.env, 1);
    else
        ::unsetenv("TESSEL_CODEPAGE");
    if (c.stored) {
        std::ofstream(profile / "registry.reg")
            << "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\software\\Brannock Tessel\\tessel\\Options]\n"
            << c.stored << "\n";
    }
    bool ok = ActiveCodePage() == c.expected;
    // The conversions follow the choice.
    ok = ok && BytesToText("\x80") == (c.expected == CodePage::Windows1252 ? u"\u20AC" : u"\xDC80");
    std::filesystem::remove_all(profile);
    std::_Exit(ok ? 0 : 1);
}

TEST(CodePageChoice, EnvironmentThenSettingsThenUtf8) {
    const ChoiceCase cases[] = {
        {nullptr, nullptr, CodePage::Utf8},
        {nullptr, "\"CodePage\"=dword:000004e4", CodePage::Windows1252},
        {nullptr, "\"CodePage\"=\"1252\"", CodePage::Windows1252},
        {nullptr, "\"CodePage\"=dword:0000fde9", CodePage::Utf8},
        {"1252", nullptr, CodePage::Windows1252},
        {"utf-8", "\"CodePage\"=dword:000004e4", CodePage::Utf8},
        {"Windows-1252", nullptr, CodePage::Windows1252},
        {"koi8-r", "\"CodePage\"=dword:000004e4", CodePage::Windows1252},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EXIT(RunChoice(c), ::testing::ExitedWithCode(0), "")
            << (c.env ? c.env : "(unset)") << " / " << (c.stored ? c.stored : "(none)");
    }
}

}  // namespace
}  // namespace platform
