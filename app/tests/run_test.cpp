/*
 * Runs the program through RunTessel inside the test process, with an argument list in place of a
 * shell, and checks the exit status, the two output streams and the files left on disk. A case
 * writes its script and documents into a scratch folder, passes their paths as arguments, and then
 * compares the results. The start function passed in picks the program: the demo, or a small one
 * that blocks in a dialog while starting. The expected status is 0 for success, 1 when a step or a
 * snapshot fails, and 2 when the options or the script cannot be used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "app/demo/demo_program.h"
#include "app/run.h"
#include "platform/ui/application.h"
#include "platform/ui/gfx/png.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so out and err start empty. Within one test they
// keep collecting across runs, which is why exact comparisons after an earlier run with output
// need str("") first.
class Run : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time apart. Tests in one process
    // share this path, so TearDown must empty it for the next.
    fs::path dir = fs::temp_directory_path() / ("tessel_run_test_" + std::to_string(getpid()));
    std::ostringstream out, err;

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Replaces a file of the same name. The stream closes on return, so the bytes are on disk
    // before a run reads them, and binary mode keeps line ends as given.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream f(dir / name, std::ios::binary);
        f << text;
        return (dir / name).string();
    }
    int RunDemo(std::vector<std::string> args) {
        return RunTessel(
            args,
            [](const CommandLine& cl) -> std::unique_ptr<ProgramInstance> {
                auto p = DemoProgram::Start(cl);
                // Stands in for a message box until there are real ones.
                platform::Application::Current().GetAutomation().MessageBoxShown(
                    u"Started\r\nwith a script");
                return p;
            },
            out, err);
    }
};

TEST_F(Run, ScriptThatPassesExitsZeroAndPrintsMessageBoxes) {
    std::string file = Write("doc.txt", "first line\nsecond");
    std::string script = Write("ok.txt",
                               "expect-text first line\n"
                               "key Down\nkey End\ntype !\n"
                               "expect-caret 7 1\n"
                               "expect-text second!\n"
                               "key Ctrl+S\n");
    EXPECT_EQ(RunDemo({"--script", script, file}), 0) << err.str();
    // The CR LF inside the message is printed as a backslash and an n, so one message stays on one
    // output line.
    EXPECT_EQ(out.str(), "message: Started\\nwith a script\n");
    EXPECT_EQ(err.str(), "");
    std::ifstream saved(file, std::ios::binary);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str(), "first line\nsecond!");
}

TEST_F(Run, FailingStepExitsOneWithItsLine) {
    std::string script = Write("bad.txt", "type abc\n\nexpect-text abd\ntype more\n");
    EXPECT_EQ(RunDemo({"--script", script}), 1);
    EXPECT_EQ(err.str(), "script:3: expect-text: \"abd\" is not on the screen\n");
}

// The step is well formed and fails only when it runs, hence status 1 and not the 2 of an unknown
// step.
TEST_F(Run, StepsThatNeedTheEditorFailUntilItExists) {
    std::string script = Write("menu.txt", "menu File>New Project\n");
    EXPECT_EQ(RunDemo({"--script", script}), 1);
    EXPECT_NE(err.str().find("script:1: menu: this program has no menu bar"), std::string::npos)
        << err.str();
}

// A program that shows a dialog while it starts, before it waits for input.
class StartUpDialog : public ProgramInstance {
public:
    static std::unique_ptr<ProgramInstance> Start(const CommandLine&) {
        auto p = std::make_unique<StartUpDialog>();
        platform::Application& app = platform::Application::Current();
        // Must be set before RunModal, which does not return to Start until the dialog is
        // answered. The lambdas hold the raw pointer because p is moved out on return while the
        // object stays at its address.
        app.GetAutomation().pressButton = [raw = p.get()](std::u16string_view text,
                                                          std::string&) {
            raw->answered = text == u"OK";
            return raw->answered;
        };
        app.RunModal([raw = p.get()] { return raw->answered; }, u"Start-up");
        return p;
    }
    bool answered = false;
};

TEST_F(Run, FirstStepsAnswerADialogShownWhileTheProgramStarts) {
    std::string script = Write("answer.txt", "answer OK\nwait 10\n");
    EXPECT_EQ(RunTessel({"--script", script}, StartUpDialog::Start, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // With no step for it, the failure names the script's last line.
    script = Write("none.txt", "# nothing\n\n");
    EXPECT_EQ(RunTessel({"--script", script}, StartUpDialog::Start, out, err), 1);
    EXPECT_EQ(err.str(),
              "script:2: dialog \"Start-up\" is waiting for input and no step is left\n");
}

TEST_F(Run, UnreadableOrMalformedScriptExitsTwo) {
    EXPECT_EQ(RunDemo({"--script", (dir / "missing.txt").string()}), 2);
    EXPECT_NE(err.str().find("cannot read the script"), std::string::npos);
    err.str("");
    // The first line is valid, yet the typo on the second gives status 2.
    std::string script = Write("typo.txt", "key A\nprss 1 2\n");
    EXPECT_EQ(RunDemo({"--script", script}), 2);
    EXPECT_EQ(err.str(), "script:2: unknown step 'prss'\n");
}

TEST_F(Run, SnapshotWritesAPictureOfTheChosenSize) {
    std::string file = Write("doc.txt", "shown in the snapshot");
    std::string png = (dir / "shot.png").string();
    EXPECT_EQ(RunDemo({"--size", "300x200", "--snapshot", png, file}), 0) << err.str();
    auto bitmap = platform::ReadPng(png);
    ASSERT_TRUE(bitmap);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(bitmap->Dimensions(), (platform::Size{300, 200}));
    EXPECT_EQ(RunDemo({"--snapshot", (dir / "no" / "such" / "x.png").string()}), 1);
}

TEST_F(Run, SnapshotsRefuseWhatIsNotAFileAndWriteThroughLinks) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    // "old" is no PNG, so reading a picture from this file later proves that the snapshot went
    // through the link.
    Write("target.png", "old");
    fs::create_symlink(dir / "target.png", dir / "link.png");
    struct Case {
        std::string out;
        int status;
        std::string said;  // in the error output
    };
    const Case cases[] = {
        {(dir / "fifo").string(), 1, "it is not a regular file"},
        {(dir / "folder").string(), 1, "it is a folder"},
        {(dir / "none" / "x.png").string(), 1, "The folder does not exist."},
        {(dir / "link.png").string(), 0, ""},
    };
    for (const Case& c : cases) {
        // Both ways of taking a snapshot must give the same status and the same error text.
        for (bool script : {false, true}) {
            SCOPED_TRACE(c.out + (script ? " (script step)" : " (--snapshot)"));
            err.str("");
            const int status =
                script ? RunDemo({"--script", Write("shot.txt", "snapshot " + c.out + "\n")})
                       : RunDemo({"--snapshot", c.out});
            EXPECT_EQ(status, c.status) << err.str();
            if (!c.said.empty()) {
                EXPECT_NE(err.str().find("cannot write " + c.out + ": " + c.said),
                          std::string::npos)
                    << err.str();
            }
        }
    }
    // The test opens no reader for the fifo, and a plain blocking open for writing would wait for
    // one.
    EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(platform::ReadPng((dir / "target.png").string()));
    // Nothing but what the test made is left in the folder.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    // shot.txt is the script written above. A leftover temporary file or a created "none" folder
    // would show up here, and the set makes the listing order irrelevant.
    EXPECT_EQ(names, (std::set<std::string>{"fifo", "folder", "link.png", "shot.txt", "target.png"}));
}

TEST_F(Run, HelpVersionAndBadOptions) {
    EXPECT_EQ(RunDemo({"--help"}), 0);
    EXPECT_NE(out.str().find("--script FILE"), std::string::npos);
    // Without this the help text would stand in front, and the next check wants "tessel " at
    // position 0.
    out.str("");
    EXPECT_EQ(RunDemo({"--version"}), 0);
    EXPECT_EQ(out.str().rfind("tessel ", 0), 0u);
    EXPECT_EQ(RunDemo({"--zoom", "x"}), 2);
    EXPECT_NE(err.str().find("--zoom"), std::string::npos);
}

}  // namespace
}  // namespace tessel
