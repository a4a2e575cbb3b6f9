// The document and the editor view through the running application: new,
// open, language choice, save and its refusals.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/tests/app_fixture.h"
#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/system/files.h"
#include "platform/system/replacing_file.h"
#include "syntax/colour_model.h"

namespace {

TEST(Document, NewDocumentIsOneEmptyLineInTheEditorFontWithoutMargin) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");
    EXPECT_TRUE(f.Doc().PathName().empty());
    EXPECT_FALSE(f.Doc().IsModified());
    EXPECT_EQ(f.Doc().TextBuffer().LineCount(), 1);
    EXPECT_EQ(f.View().MarginWidth(), 1);
    EXPECT_EQ(f.View().GetBaseFont().FaceName(), u"Courier New");
    // Integer division cuts the height: 96 * 8 / 72 is 10.67, which becomes 10. The minus sign
    // asks for a character height and not a cell height.
    EXPECT_EQ(f.View().GetBaseFont().height, -10);  // 8 points at 96 dpi
    EXPECT_EQ(f.Doc().FontDescription().FaceName(), u"Courier New");
    EXPECT_EQ(f.Doc().FontDescription().height, -10);
    EXPECT_TRUE(f.EditorHasFocus());
    // The template makes the view's window with both scroll bars and double clicks.
    EXPECT_EQ(f.View().Style() & CTextView::kWindowStyle, CTextView::kWindowStyle);
}

// ChooseLanguage gets just a path and leaves its answer in the global SourceLanguage, so the paths
// here need no files behind them. Extensions match in any case (README.TXT, form.Bas), makefile
// matches as a whole name, and a name that matches nothing falls back to CFamily.
TEST(Document, LanguageFollowsTheExtensionOrNameOfTheLastComponent) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    const struct {
        std::u16string path;
        int language;
    } cases[] = {
        {u"\\My Documents\\README.TXT", PlainText},
        {u"\\Storage\\src.old\\makefile", Makefile},
        {u"\\Storage\\v1.0\\demo", CFamily},  // a dot in a folder's name is no extension
        {u"\\notes.txt\\main", CFamily},
        {u"\\v1.0\\page.htm", Markup},
        {u"\\a\\form.Bas", Basic},
        {u"\\a\\page.xml", Markup},
        {u"\\a\\noext", CFamily},
        {u"\\a\\x.vb", Basic},
        {u"\\a\\x.config", Markup},
    };
    // The cases share one global, so their order matters: \Storage\v1.0\demo comes straight after
    // a makefile and \a\noext after a markup page. The fallback has to be set for them; a language
    // merely left alone would fail.
    for (const auto& c : cases) {
        CSampleDoc::ChooseLanguage(c.path);
        EXPECT_EQ(SourceLanguage, c.language) << platform::ToUtf8(c.path);
    }
}

TEST(Document, OpenShowsTheFileAndNewKeepsItsLanguage) {
    AppFixture f;
    const std::u16string path = f.MakeFile("form.bas", "Dim x\r\nprint x\r\n");
    ASSERT_TRUE(f.Start(path));
    EXPECT_EQ(f.Doc().PathName(), path);
    EXPECT_EQ(f.Doc().Title(), u"form.bas");
    EXPECT_EQ(SourceLanguage, Basic);
    EXPECT_EQ(f.Frame().Caption(), u"Tessel");  // start-up ends on the frame's title
    f.session.Settle();
    EXPECT_TRUE(f.session.TextShown(u"Dim x"));
    // Painting changes nothing: keywords are corrected as they are typed.
    EXPECT_TRUE(f.session.TextShown(u"print x"));
    EXPECT_FALSE(f.Doc().IsModified());
    ASSERT_TRUE(f.Run("key Ctrl+N\n")) << f.Failures();
    EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");
    EXPECT_EQ(SourceLanguage, Basic);
    EXPECT_EQ(f.Frame().Caption(), u"Untitled.cpp - Tessel");
}

TEST(Document, EditAndSaveWritesTheFileWithItsLineEnds) {
    AppFixture f;
    const std::u16string path = f.MakeFile("main.cpp", "int a;\nint b;\n");
    ASSERT_TRUE(f.Start(path));
    // The script sees backslash-n inside the typed text and turns it into a line break; the real
    // newline after it ends the script line.
    ASSERT_TRUE(f.Run("type // top\\n\n")) << f.Failures();
    EXPECT_TRUE(f.Doc().IsModified());
    ASSERT_TRUE(f.Run("key Ctrl+S\n")) << f.Failures();
    EXPECT_FALSE(f.Doc().IsModified());
    // The typed line has to end in a bare \n like the two lines read from the file. A save that
    // put \r\n after "// top" would fail here.
    EXPECT_EQ(f.ReadFile("main.cpp"), "// top\nint a;\nint b;\n");
    // Undo back past the save marks the document modified again.
    ASSERT_TRUE(f.Run("key Ctrl+Z\n")) << f.Failures();
    // The flag is measured against the saved state, not the state at opening. Going back in the
    // history leaves text that differs from what is now on disk.
    EXPECT_TRUE(f.Doc().IsModified());
    EXPECT_EQ(f.Doc().PathName(), path);
}

TEST(Document, FileThatCannotBeOpenedEndsStartUpWithTheFrameworksMessage) {
    AppFixture f;
    // A name in a folder that is not there: nothing could ever be saved there.
    const std::u16string path = f.Device("no-such-folder/absent.cpp");
    // The answer goes in with Start because the message box appears during start-up itself; a
    // script run afterwards would come too late for it.
    EXPECT_FALSE(f.Start(path, "answer OK\n"));
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_NE(f.messages[0].find(u"absent.cpp"), std::u16string::npos);
    // A failed first open ends with no main window at all, unlike a failed open later on, which
    // leaves an empty document in the running frame.
    EXPECT_EQ(f.app.MainWindow(), nullptr);
}

TEST(Document, FileTheBufferRefusesLeavesANewDocumentSoItsPathIsNeverSavedOver) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    const std::u16string good = f.MakeFile("good.cpp", "kept\n");
    const std::u16string bad = f.MakeUnreadableFile("bad.cpp");
    // A file that opens well comes first, so that the document has a path to lose. The empty
    // script also means that this open must get by without an answer.
    ASSERT_TRUE(f.RunWith([&] { f.app.OpenDocumentFile(good); }, "")) << f.Failures();
    ASSERT_EQ(f.Doc().PathName(), good);
    ASSERT_TRUE(f.RunWith([&] { EXPECT_EQ(f.app.OpenDocumentFile(bad), nullptr); }, "answer OK\n"))
        << f.Failures();
    EXPECT_EQ(f.messages.size(), 1u);  // why it failed, once
    EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");
    // With the path empty, a later plain save has neither bad.cpp nor good.cpp as its target.
    // Keeping either name beside the emptied text could replace a full file with nothing.
    EXPECT_TRUE(f.Doc().PathName().empty());
    EXPECT_FALSE(f.Doc().IsModified());
    EXPECT_EQ(f.Doc().TextBuffer().LineCount(), 1);
    EXPECT_TRUE(f.UnreadableFileIntact("bad.cpp"));
}

TEST(Document, AfterAFailedOpenTheViewStandsOnTheEmptyText) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    std::string many;
    // The text has to be much taller than the window. With a short one the first visible line
    // would be 0 anyway, and the check for it below would prove nothing.
    for (int i = 0; i < 100; ++i)
        many += "line " + std::to_string(i) + "\n";
    const std::u16string good = f.MakeFile("many.cpp", many);
    const std::u16string bad = f.MakeUnreadableFile("bad.cpp");
    ASSERT_TRUE(f.RunWith([&] { f.app.OpenDocumentFile(good); }, "key Ctrl+End\ntype edit\n"))
        << f.Failures();
    ASSERT_GT(f.View().CaretPosition().y, 90);
    ASSERT_TRUE(f.session.TextShown(u"line 98"));
    // No to the save prompt, OK to the failure's message; before any key,
    // the screen shows the empty document, not the text that went.
    ASSERT_TRUE(f.RunWith([&] { f.app.OpenDocumentFile(bad); }, "answer No\nanswer OK\n"))
        << f.Failures();
    // Painting is finished first, so the two checks below look at the screen after the failed open
    // and not at a picture left from before it.
    f.session.Settle();
    EXPECT_FALSE(f.session.TextShown(u"line 98"));
    EXPECT_FALSE(f.session.TextShown(u"edit"));
    EXPECT_EQ(f.View().FirstVisibleLineIndex(), 0);
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{0, 0}));
    EXPECT_EQ(f.messages.size(), 2u);  // the save prompt, then the failure
    ASSERT_TRUE(f.Run("type ab\n")) << f.Failures();
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{2, 0}));
    EXPECT_EQ(f.Doc().TextBuffer().LineCount(), 1);
    EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"ab");
    EXPECT_TRUE(f.UnreadableFileIntact("bad.cpp"));
}

TEST(Document, SaveFailureNamesTheErrorAndKeepsTextFlagAndPath) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "x\n");
    ASSERT_TRUE(f.Start(path));
    ASSERT_TRUE(f.Run("type y\n")) << f.Failures();
    bool stored = true;
    ASSERT_TRUE(f.RunWith([&] { stored = f.Doc().StoreDocument(f.Device("no/such/dir/b.cpp")); },
                          "answer OK\n"))
        << f.Failures();
    EXPECT_FALSE(stored);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0], u"The folder " + platform::FromUtf8(f.Host("no/such/dir")) +
                                 u" does not exist.\r\nThe file was not saved.");
    EXPECT_TRUE(f.Doc().IsModified());
    EXPECT_EQ(f.Doc().PathName(), path);
    EXPECT_EQ(f.ReadFile("a.cpp"), "x\n");

    // A full disk says so in words and leaves the old file whole.
    platform::SetWriteFaultAfter(1, platform::ErrDiskFull);
    ASSERT_TRUE(f.RunWith([&] { stored = f.Doc().StoreDocument(path); }, "answer OK\n"))
        << f.Failures();
    platform::SetWriteFaultAfter(-1, platform::ErrNone);
    EXPECT_FALSE(stored);
    ASSERT_EQ(f.messages.size(), 2u);
    EXPECT_EQ(f.messages[1], u"The disk is full.\r\nThe file was not saved.");
    EXPECT_EQ(f.ReadFile("a.cpp"), "x\n");
}

TEST(Document, SaveFailureTextsSayWhatFailed) {
    const struct {
        std::uint32_t error;
        const char16_t* path;
        const char16_t* text;
    } cases[] = {
        {platform::ErrDiskFull, u"\\a\\b.cpp", u"The disk is full.\r\nThe file was not saved."},
        {platform::ErrPathNotFound, u"\\a\\b.cpp",
         u"The folder /a does not exist.\r\nThe file was not saved."},
        {platform::ErrPathNotFound, u"\\b.cpp",
         u"The folder / does not exist.\r\nThe file was not saved."},
        {platform::ErrSharingViolation, u"\\a\\b.cpp",
         u"The file is in use by another program.\r\nThe file was not saved."},
        {9999, u"\\a\\b.cpp", u"Error 9999\r\nThe file was not saved."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveFailureText(c.error, c.path), c.text) << c.error;
}

// Root may write anything: the read-only cases run as an ordinary user.
template <typename Body>
void AsOrdinaryUser(Body body) {
    // An ordinary user already meets the permission checks, so the body runs directly and its
    // failures are recorded in this process.
    if (::geteuid() != 0) {
        body();
        return;
    }
    // Giving up root cannot be taken back, so a child does it and the test process keeps its
    // rights for the tests that follow.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        // Exit code 3 keeps a failed switch apart from failed expectations, which give 1.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // An ASSERT that fails in the body returns from the body alone, so the exit below is still
        // reached. The child's test records die with it, and the exit code is what carries the
        // result to the parent.
        body();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit code to read, so a crash in the body is caught here
    // before the status is taken apart.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's expectations failed (see above)";
}

TEST(Document, SavingOverAReadOnlyFileIsRefusedAndAccessDeniedIsNamed) {
    AsOrdinaryUser([] {
        AppFixture f;
        const std::u16string path = f.MakeFile("a.cpp", "x\n");
        const std::u16string ro = f.MakeFile("ro.cpp", "keep\n");
        ::chmod(f.Host("ro.cpp").c_str(), 0444);
        ::mkdir(f.Host("locked").c_str(), 0555);
        ASSERT_TRUE(f.Start(path));
        bool stored = true;
        ASSERT_TRUE(f.RunWith([&] { stored = f.Doc().StoreDocument(ro); }, "answer OK\n"))
            << f.Failures();
        EXPECT_FALSE(stored);
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_EQ(f.messages[0], u"The file was not saved.\r\n\r\nThe existing file is read-only.");
        EXPECT_EQ(f.Doc().PathName(), path);
        EXPECT_EQ(f.ReadFile("ro.cpp"), "keep\n");

        ASSERT_TRUE(f.RunWith([&] { stored = f.Doc().StoreDocument(f.Device("locked/n.cpp")); },
                              "answer OK\n"))
            << f.Failures();
        EXPECT_FALSE(stored);
        ASSERT_EQ(f.messages.size(), 2u);
        // The file is not read-only: the folder is what refused.
        EXPECT_EQ(f.messages[1],
                  u"Error: Access denied.\r\n\r\nThe file was not saved.\r\nThe "
                  u"folder " +
                      platform::FromUtf8(f.Host("locked")) + u" cannot be written to.");
        EXPECT_EQ(f.Doc().PathName(), path);

        // A file that is read-only to the user but whose attribute check passed
        // (it became read-only after the check) keeps the read-only hint.
        EXPECT_EQ(SaveFailureText(platform::ErrAccessDenied, ro),
                  u"Error: Access denied.\r\n\r\nThe file was not saved.\r\nPerhaps the "
                  u"read-only flag is set?");
    });
}

// Finishes painting, then returns the colour of the first run whose whole text matches; a longer
// run that merely contains it is passed over. If there is none, the test is marked as failed and
// goes on with 0.
platform::Colour ColourOfRun(AppFixture& f, std::u16string_view text) {
    f.session.Settle();
    for (const auto& run : f.session.TextRuns()) {
        if (run.text == text)
            return run.textColour;
    }
    ADD_FAILURE() << "no run " << platform::ToUtf8(text);
    return 0;
}

TEST(Document, SuccessfulSaveUnderANewNameMakesItCurrentAndRecent) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Run("type Dim a\n")) << f.Failures();
    // Taken while the untitled document still follows the rules for Untitled.cpp, as the colour to
    // compare with once the name x.vb has switched the language.
    const platform::Colour plain = ColourOfRun(f, u"Dim");
    bool stored = false;
    const std::u16string target = f.Device("x.vb");
    ASSERT_TRUE(f.RunWith([&] { stored = f.Doc().StoreDocument(target); }, "")) << f.Failures();
    EXPECT_TRUE(stored);
    EXPECT_EQ(SourceLanguage, Basic);
    // Painted again with the Basic rules: Dim is a keyword now.
    EXPECT_NE(ColourOfRun(f, u"Dim"), plain);
    EXPECT_EQ(f.Doc().PathName(), target);
    EXPECT_EQ(f.Doc().Title(), u"x.vb");
    EXPECT_EQ(f.Frame().Caption(), u"x.vb - Tessel");
    EXPECT_FALSE(f.Doc().IsModified());
    // The text has a single line without a line break, and the save adds none at the end.
    EXPECT_EQ(f.ReadFile("x.vb"), "Dim a");
    ASSERT_NE(f.app.RecentFiles(), nullptr);
    // Stops the test on an empty list, because Entry(0) on the next line needs at least one entry.
    // Index 0 is the newest file.
    ASSERT_GE(f.app.RecentFiles()->Size(), 1u);
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), target);
}

TEST(Document, MarkupFileIsColouredByTheMarkupRules) {
    AppFixture f;
    const std::u16string path = f.MakeFile("page.xml", "<a href=\"x\">text</a>\n");
    ASSERT_TRUE(f.Start(path));
    EXPECT_EQ(SourceLanguage, Markup);
    f.session.Settle();
    // The tag name and the plain text are drawn in different colours.
    platform::Colour tag = 0, text = 0;
    bool sawTag = false, sawText = false;
    for (const auto& run : f.session.TextRuns()) {
        // The closing tag also draws an "a"; the flag keeps the colour of the opening one.
        if (run.text == u"a" && !sawTag) {
            tag = run.textColour;
            sawTag = true;
        }
        if (run.text.find(u"text") != std::u16string::npos) {
            text = run.textColour;
            sawText = true;
        }
    }
    // Both colours start as 0. If just one of the runs were found, the comparison below could pass
    // without having compared two drawn texts.
    ASSERT_TRUE(sawTag && sawText);
    EXPECT_NE(tag, text);
}

// Basic keywords take the table's capitalisation once the user has finished
// typing them, and only those: words being typed, parts of words, lines never
// edited and other languages keep what the user wrote.
TEST(Document, BasicKeywordsAreCorrectedWhenTheWordTypedIsFinished) {
    struct Case {
        const char* name;
        std::string file;  // form.bas before
        std::string keys;
        std::string saved;
    };
    const Case cases[] = {
        {"a word typed letter by letter", "", "type total\n", "total"},
        {"a keyword being typed", "", "type dim\n", "dim"},
        {"finished by a space", "", "type dim x\n", "Dim x"},
        {"finished by Enter and Tab", "", "type if\nkey Enter\ntype else\nkey Tab\n",
         "If\r\nElse\t"},
        {"finished by punctuation", "", "type x=len(y)\n", "x=Len(y)"},
        {"part of a word, or a comment word in it", "", "type isRemote = true\n",
         "isRemote = true"},
        {"the caret leaves it", "\r\nnext\r\n", "type for\nkey Down\n", "For\r\nnext\r\n"},
        {"the caret moves inside it", "", "type dimm\nkey Left\nkey Backspace\nkey End\n", "dim"},
        {"typing elsewhere", "\r\n", "type end\nkey Down\ntype x\n", "End\r\nx"},
        {"a word typed into an unedited line's word", "dim x\r\n", "key End\ntype y\nkey Home\n",
         "dim xy\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("form.bas", c.file)));
        ASSERT_TRUE(f.Run(c.keys + "key Ctrl+S\n")) << f.Failures();
        EXPECT_EQ(f.ReadFile("form.bas"), c.saved);
    }
}

TEST(Document, BasicCaseCorrectionIsAnEditOfTheLineTypedIn) {
    {
        AppFixture f;
        std::string lines;
        for (int i = 0; i < 400; ++i)
            lines += "dim x\r\n";
        ASSERT_TRUE(f.Start(f.MakeFile("form.bas", lines)));
        auto saved = [&](const std::string& last) {
            const std::string text = f.ReadFile("form.bas");
            return text.size() >= lines.size() && text.compare(0, lines.size(), lines) == 0 &&
                   text.substr(lines.size()) == last;
        };
        // Painting and scrolling change nothing.
        ASSERT_TRUE(f.Run("key Ctrl+End\nkey Ctrl+Home\nkey PageDown\n")) << f.Failures();
        f.session.Settle();
        EXPECT_FALSE(f.Doc().IsModified());
        // One line edited: that line alone is corrected, in the typing's undo step.
        ASSERT_TRUE(f.Run("key Ctrl+End\ntype dim y\nkey Ctrl+S\n")) << f.Failures();
        EXPECT_TRUE(saved("Dim y"));
        ASSERT_TRUE(f.Run("key Ctrl+Z\nkey Ctrl+S\n")) << f.Failures();
        EXPECT_TRUE(saved("Dim"));
        ASSERT_TRUE(f.Run("key Ctrl+Z\nkey Ctrl+S\n")) << f.Failures();
        EXPECT_TRUE(saved(""));

        // Saved with the caret still in the word, the word is as typed; leaving
        // it afterwards corrects it and marks the document modified.
        ASSERT_TRUE(f.Run("type wend\nkey Ctrl+S\n")) << f.Failures();
        EXPECT_TRUE(saved("wend"));
        EXPECT_FALSE(f.Doc().IsModified());
        ASSERT_TRUE(f.Run("key Up\n")) << f.Failures();
        EXPECT_TRUE(f.Doc().IsModified());
        EXPECT_EQ(f.View().CaretPosition(), (TextPos{4, 399}));
        ASSERT_TRUE(f.Run("key Ctrl+S\n")) << f.Failures();
        EXPECT_TRUE(saved("Wend"));
    }
    // In another language nothing is corrected.
    AppFixture c;
    ASSERT_TRUE(c.Start(c.MakeFile("a.cpp", "")));
    ASSERT_TRUE(c.Run("type dim x\nkey Enter\nkey Ctrl+S\n")) << c.Failures();
    EXPECT_EQ(c.ReadFile("a.cpp"), "dim x\r\n");
}

}  // namespace

TEST(Document, AFileWithoutExtensionIsColouredByItsInterpreterLine) {
    AppFixture f;
    const std::u16string path =
        f.MakeFile("tool", "#!/usr/bin/env python3\r\ndef main():\r\n    return 1\r\n");
    ASSERT_TRUE(f.Start(path));
    // By its name alone "tool" would be CFamily, as \a\noext is above, so Python can come only
    // from the first line of the contents.
    EXPECT_EQ(SourceLanguage, Python);
    f.session.Settle();
    bool defInBlue = false;
    bool hashLineAsComment = false;
    for (const platform::TextRun& run : f.session.App().Screen().Text().Runs()) {
        defInBlue |= run.text.starts_with(u"def") && run.textColour == platform::Rgb(0, 0, 255);
        hashLineAsComment |=
            run.text.starts_with(u"#!") && run.textColour == platform::Rgb(0, 130, 0);
    }
    EXPECT_TRUE(defInBlue);
    EXPECT_TRUE(hashLineAsComment);
}

TEST(Document, AScriptKeepsTheLanguageItsTextNamesWhenSaved) {
    AppFixture f;
    const std::u16string path =
        f.MakeFile("setup.in", "x = 1\n# vim: set ft=python:\n");  // an extension no row knows
    ASSERT_TRUE(f.Start(path));
    EXPECT_EQ(SourceLanguage, Python);
    ASSERT_TRUE(f.Run("type y = 2\\n\nkey Ctrl+S\n")) << f.Failures();
    EXPECT_EQ(f.ReadFile("setup.in"), "y = 2\nx = 1\n# vim: set ft=python:\n");
    EXPECT_EQ(SourceLanguage, Python);
}

// A save of a hard-linked file killed once the file was emptied for its new
// text: opening it asks, Yes brings the old text back into every name, No
// keeps what is on disk; the backup goes either way.
TEST(Document, OpeningAFileWhoseRewriteWasCutShortAsksToRestoreItsOldText) {
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        AppFixture f;
        const std::u16string path = f.MakeFile("a.cpp", "old text\n");
        ::unlink(f.Host("b.cpp").c_str());  // the folder may be the last case's
        ASSERT_EQ(::link(f.Host("a.cpp").c_str(), f.Host("b.cpp").c_str()), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::SetReplaceStepHook([](platform::ReplaceStep step, const std::string&) {
                if (step == platform::ReplaceStep::Rewriting)
                    ::_exit(9);
            });
            platform::ReplacingFile out;
            if (out.Open(path) && out.Write("new", 3))
                (void)out.Commit();  // the parent reads what the file holds
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 9);  // killed at the step, not finished
        ASSERT_EQ(f.ReadFile("a.cpp"), "");
        const std::string question =
            "expect-message A save of " + f.Host("a.cpp") +
            " was interrupted. Do you want to restore the text the file had before that save?\n";
        ASSERT_TRUE(f.Start(path, question + (restore ? "answer Yes\n" : "answer No\n")))
            << f.Failures();
        EXPECT_EQ(f.Doc().TextBuffer().LineView(0), restore ? u"old text" : u"");
        EXPECT_EQ(f.ReadFile("b.cpp"), restore ? "old text\n" : "");
        EXPECT_FALSE(platform::HasInterruptedRewrite(path));
        EXPECT_EQ(f.messages.size(), 1u);
        // Opened again, nothing is asked.
        ASSERT_TRUE(f.RunWith([&] { f.Doc().LoadDocument(path); }, "")) << f.Failures();
        EXPECT_EQ(f.messages.size(), 1u);
    }
}
