// The editor started as main() starts it: the host command line, the
// headless backend of --script, the real settings profile and real files.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/run.h"
#include "app/tessel_program.h"
#include "platform/framework/single_instance.h"
#include "platform/system/devicepath.h"
#include "platform/system/settings.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

class Program : public ::testing::Test {
  protected:
    fs::path dir =
        fs::temp_directory_path() / ("tessel_program_test_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ostringstream out, err;

    void SetUp() override {
        fs::create_directories(dir / "profile");
        setenv("TESSEL_PROFILE", (dir / "profile").c_str(), 1);
        setenv("TESSEL_DOCUMENTS", dir.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // `tessel --script SCRIPT PATH...`, as main() runs it.
    int Run(const std::string& script, std::vector<std::string> path) {
        std::vector<std::string> args = {"--script", Write(dir / "script.txt", script)};
        args.insert(args.end(), path.begin(), path.end());
        return RunTessel(
            args, [](const CommandLine& cl) { return StartTessel(cl, "/opt/tessel/bin/tessel"); },
            out, err);
    }
};

TEST_F(Program, QuotedCommandLineOpensTheFileAndAQuotedProjectOpensAsASourceFile) {
    const std::string source = Write(dir / "My Project" / "main.cpp", "int main;\n");
    const std::string project = Write(dir / "My Project" / "p.csp", "project text\n");
    const struct {
        std::vector<std::string> words;
        const char* shown;
    } cases[] = {
        {{"\"" + source + "\""}, "int main;"},
        // The shell passes the quoted path as words split at the blank.
        {{"\"" + (dir / "My").string(), "Project/main.cpp\""}, "int main;"},
        {{source}, "int main;"},
        {{"\"" + project + "\""}, "project text"},
    };
    for (const auto& c : cases) {
        out.str("");
        err.str("");
        EXPECT_EQ(Run(std::string("expect-text ") + c.shown + "\n", c.words), 0)
            << c.words[0] << "\n"
            << err.str() << out.str();
    }
}

TEST_F(Program, AFileThatDoesNotExistOpensEmptyUnderItsNameAndTheFirstSaveMakesIt) {
    const fs::path file = dir / "new.cpp";
    EXPECT_EQ(Run("type int x;\n"
                  "expect-text int x;\n"
                  "key Ctrl+S\n",
                  {file.string()}),
              0)
        << err.str() << out.str();
    EXPECT_EQ(Read(file), "int x;");
    EXPECT_EQ(out.str(), "");  // no message on the way

    // In a folder that is not there, the start ends with the message, as before.
    out.str("");
    EXPECT_EQ(Run("answer OK\n", {(dir / "nowhere" / "new.cpp").string()}), 1);
    EXPECT_NE(out.str().find("message: "), std::string::npos) << out.str();
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(Program, APathLongerThanTheOldLimitIsUsedWholeAndNeverItsPrefix) {
    const fs::path folder = dir / std::string(200, 'd');
    const fs::path longFile = folder / std::string(100, 'f');
    Write(longFile, "long\n");
    // The file whose path is the first 260 characters of the long one.
    const std::u16string device = platform::HostToDevice(longFile.string());
    ASSERT_GT(device.size(), 260u);
    const fs::path prefix = platform::DeviceToHost(device.substr(0, 260));
    ASSERT_EQ(prefix.parent_path(), folder);
    Write(prefix, "other\n");

    EXPECT_EQ(Run("expect-text long\ntype X\nkey Ctrl+S\n", {longFile.string()}), 0)
        << err.str() << out.str();
    EXPECT_EQ(Read(longFile), "Xlong\n");
    EXPECT_EQ(Read(prefix), "other\n");
}

// On the host "a\b.txt" is one name; as a device path it is b.txt in folder a.
// Such a name (in the file, a folder, new or quoted) is refused, and the file
// it would have stood for is neither opened nor written.
TEST_F(Program, AHostNameHoldingABackslashIsRefusedNotTakenForAnotherFile) {
    Write(dir / "a" / "b.txt", "other\n");
    Write(dir / "a\\b.txt", "own\n");
    Write(dir / "c\\d" / "e.txt", "deep\n");
    fs::create_directories(dir / "c" / "d");
    Write(dir / "c" / "d" / "e.txt", "other\n");
    const std::string cases[] = {
        (dir / "a\\b.txt").string(), "\"" + (dir / "a\\b.txt").string() + "\"",
        (dir / "c\\d" / "e.txt").string(),
        (dir / "a\\new.txt").string(),  // a/ exists: would start a new a/new.txt
    };
    for (const std::string& path : cases) {
        out.str("");
        err.str("");
        EXPECT_EQ(Run("type X\nkey Ctrl+S\nanswer OK\n", {path}), 1) << path;
        EXPECT_NE(out.str().find("This name holds a backslash"), std::string::npos)
            << path << "\n"
            << out.str() << err.str();
    }
    EXPECT_EQ(Read(dir / "a" / "b.txt"), "other\n");
    EXPECT_EQ(Read(dir / "a\\b.txt"), "own\n");
    EXPECT_EQ(Read(dir / "c" / "d" / "e.txt"), "other\n");
    EXPECT_FALSE(fs::exists(dir / "a" / "new.txt"));
    // A name the device can hold still opens.
    out.str("");
    EXPECT_EQ(Run("expect-text other\n", {(dir / "a" / "b.txt").string()}), 0) << out.str();
}

TEST_F(Program, AHeadlessRunIsNeverHandedOverToARunningCopy) {
    // A copy of the program on this profile, in a process of its own (a copy
    // never asks itself), that says yes to every request and tells us so.
    int asked[2], stop[2];
    ASSERT_EQ(::pipe(asked), 0);
    ASSERT_EQ(::pipe(stop), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::close(stop[1]);
        platform::InstanceChannel channel;
        const bool listening = channel.Listen([&](std::u16string_view) {
            (void)!::write(asked[1], "?", 1);
            return true;
        });
        (void)!::write(ready[1], listening ? "1" : "0", 1);
        pollfd wait{stop[0], POLLIN, 0};
        while (::poll(&wait, 1, 10) == 0)
            channel.Poll();
        channel.Close();
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(asked[1]);
    char listening = 0;
    ASSERT_EQ(::read(ready[0], &listening, 1), 1);
    ASSERT_EQ(listening, '1');

    const std::string file = Write(dir / "a.txt", "text\n");
    const int script = Run("expect-text text\n", {file});
    const std::string scriptErr = err.str();
    std::vector<std::string> snapshot = {"--snapshot", (dir / "shot.png").string(), file};
    const int shot = RunTessel(
        snapshot, [](const CommandLine& cl) { return StartTessel(cl, "/opt/tessel/bin/tessel"); },
        out, err);
    ::close(stop[1]);
    int status = 0;
    ::waitpid(running, &status, 0);
    char any = 0;
    const ssize_t requests = ::read(asked[0], &any, 1);  // 0: the copy ended unasked

    EXPECT_EQ(script, 0) << scriptErr;
    EXPECT_EQ(shot, 0) << err.str();
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    EXPECT_EQ(requests, 0);  // not even asked: nothing waits on the running copy
}

// Paths read as the host writes them, and kept as device paths in the settings.
// (A short name: the folder's path must fit the browser's place line.)
TEST_F(Program, HostFormPaths) {
    // (The home folder's "~" is left to the unit test: a HOME of its own
    // would make the font library read its settings again.)
    const std::string file = Write(dir / "src" / "a.cpp", "int a;\n");
    const std::string top = dir.begin()->string() == "/" ? std::next(dir.begin())->string() : "";
    // The browser's place, the recent-file list (shortened after the first
    // folder) and a message with a path; the message box is titled as the window is.
    EXPECT_EQ(Run("menu File>Open\nexpect-text " + (dir / "src").string() +
                      "\nanswer Cancel\n"
                      "press 15 626\nrelease 15 626\nexpect-text 1 /" +
                      top +
                      "/.../src/a.cpp\nkey Escape\n"
                      "menu File>Open\nset 1006 " +
                      (dir / "src" / "gone.cpp").string() +
                      "\nanswer OK\n"
                      "expect-caption Tessel\n"
                      "expect-message " +
                      (dir / "src" / "gone.cpp").string() +
                      " was not found.\nanswer OK\n"
                      "key Ctrl+Q\n",
                  {file}),
              0)
        << err.str() << out.str();
    // The settings keep the device's form, so older copies read them.
    std::u16string stored;
    EXPECT_TRUE(platform::SettingsStore::Instance().ReadString(
        platform::SettingsRoot::CurrentUser, u"software\\Brannock Tessel\\tessel\\Recent File List",
        u"File1", stored));
    EXPECT_EQ(stored, u"\\My Documents\\src\\a.cpp");
}

}  // namespace
// A folder of a few thousand files: the browser shows its progress and
// takes keys while it reads; then the rows stand in name order.
TEST_F(Program, ABigFolderIsListedWhileTheBrowserAnswers) {
    const fs::path many = dir / "many";
    fs::create_directories(many);
    for (int i = 0; i < 3000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f_%04d.txt", i);
        std::ofstream(many / name) << i;
    }
    const std::string file = Write(dir / "a.txt", "a\n");
    EXPECT_EQ(Run("menu File>Open\nset 1006 " + many.string() +
                      "\nanswer OK\n"
                      "expect-text Listing...\n"
                      "type zz\nexpect-text zz\nexpect-text Listing...\n"
                      "wait 60000\n"
                      // The last row, reached from the list, is the last name.
                      "key Tab\nkey End\nkey Enter\n"
                      "expect-title f_2999.txt - Tessel\n"
                      "key Ctrl+Q\n",
                  {file}),
              0)
        << err.str() << out.str();
}

}  // namespace tessel
