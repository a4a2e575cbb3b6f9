/*
 * Runs real dialogs and message boxes under a scripted window system and checks what they leave
 * behind. A test gives the harness a callback that opens something modal, and a script whose steps
 * are carried out while that call blocks; the results are compared once it has returned. What can
 * be seen only while a box is up is read by a posted call, which has to be queued before the modal
 * call starts. Most dialog tests share one dialog with a field of each kind, whose starting values
 * the expectations rely on. Only one harness may exist at a time, so loops make a new one for each
 * case.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "harness.h"
#include "platform/system/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/dialog.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/message_box.h"
#include "platform/ui/controls/up_down.h"

using namespace platform;
using controls_test::Harness;

namespace {

// A small dialog of every field kind.
DialogTemplate FieldsTemplate() {
    DialogTemplate t;
    t.id = 9001;
    t.caption = u"Fields";
    t.rect = {0, 0, 240, 200};
    // The order matters: the Size label stands just before the field its letter leads to, the
    // arrows follow the field they step, and the two radio buttons follow each other as one group.
    // The scripts press at points worked out from these rectangles, so moving a control means
    // changing them too.
    t.controls = {
        {-1, ControlKind::Static, u"&Size:", {4, 4, 60, 24}, 0},
        {1006, ControlKind::Edit, u"", {64, 4, 120, 24}, STYLE_DIGITS},
        {1010, ControlKind::UpDown, u"Spin1", {120, 4, 135, 24}, STYLE_ARROWKEYS},
        {1020, ControlKind::Edit, u"", {4, 30, 200, 50}, 0},
        {1030, ControlKind::CheckBox, u"Match &case", {4, 56, 200, 72}, 0},
        {1040, ControlKind::RadioButton, u"&Up", {4, 76, 80, 92}, STYLE_GROUP},
        {1041, ControlKind::RadioButton, u"&Down", {84, 76, 160, 92}, 0},
        {1050, ControlKind::ComboBox, u"", {4, 100, 200, 120}, 0},
        {1060, ControlKind::DefaultButton, u"&Apply", {4, 130, 80, 152}, 0},
        {-1, ControlKind::SipPref, u"", {0, 0, 0, 0}, 0},
    };
    return t;
}

class FieldsDialog : public Dialog {
  public:
    FieldsDialog() : Dialog(FieldsTemplate()) {}

    int size = 8;
    std::u16string name = u"start";
    bool matchCase = true;
    int direction = 1;
    int filter = 2;
    int applied = 0;
    bool onTop = false;  // the dialog was the top window when Apply was pressed

    bool OnInitDialog() override {
        // The strings go in before the base class call, so that entry 2, the starting value of
        // filter, exists by the time the fields are copied to the controls.
        auto* combo = ItemAs<ComboBox>(1050);
        for (const char16_t* s : {u"All Files", u"Text Files", u"C++ Files"})
            combo->AddString(s);
        Dialog::OnInitDialog();
        // The same limits as in DoDataExchange. The two must agree, or the arrows could step to a
        // value that OK then refuses.
        ItemAs<UpDown>(1010)->SetRange(2, 20);
        return true;
    }
    void DoDataExchange(DataExchange& dx) override {
        // One list of calls serves both directions, members to controls at the start and controls
        // to members on OK. A radio group is held as an index from its first button, so direction
        // 0 is Up (1040) and 1 is Down (1041).
        dx.Int(1006, size, 2, 20);
        dx.Text(1020, name);
        dx.Check(1030, matchCase);
        dx.Radio(1040, direction);
        dx.Selection(1050, filter);
    }
    bool OnCommand(int command, Window* from) override {
        // Apply is counted and leaves the dialog open, so a script can press it several times.
        // Other commands go to the base class, where OK and Cancel end the dialog.
        if (command == 1060) {
            ++applied;
            onTop = Application::Current().ActiveWindow() == this;
            return true;
        }
        return Dialog::OnCommand(command, from);
    }
};

}  // namespace

TEST(Dialog, FieldsGoToTheControlsAndComeBackOnOk) {
    Harness h;
    FieldsDialog dlg;
    int result = 0;
    // The radio button is pressed by its place on the screen: its rows 76 to 92 lie at 102 to 118
    // under the title bar, so y = 110 hits the middle. The other fields are set by their ids.
    ASSERT_TRUE(h.Run([&] { result = dlg.DoModal(&h.main); },
                      "expect-text Size:\n"
                      "expect-text start\n"
                      "set 1006 12\n"
                      "set 1020 renamed\n"
                      "set 1030 0\n"
                      "set 1050 C++ Files\n"
                      "press 30 110\n"  // the "Up" radio button, below the 26-pixel title bar
                      "release 30 110\n"
                      "answer OK\n"))
        << h.Failures();
    EXPECT_EQ(result, COMMAND_OK);
    EXPECT_EQ(dlg.size, 12);
    EXPECT_EQ(dlg.name, u"renamed");
    EXPECT_FALSE(dlg.matchCase);
    EXPECT_EQ(dlg.direction, 0);
    EXPECT_EQ(dlg.filter, 2);
    EXPECT_TRUE(h.main.IsEnabled());  // the owner is enabled again
}

TEST(Dialog, ScriptsTapRadioButtonsButCannotClearThem) {
    // One window system at a time: each run has a block of its own.
    {
        Harness h;
        FieldsDialog dlg;
        ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); }, "set 1040 1\nanswer OK\n"))
            << h.Failures();
        EXPECT_EQ(dlg.direction, 0);
    }
    Harness h;
    FieldsDialog again;
    // The Down button is already on at the start. Clearing it must fail the run with a message,
    // since a user can turn a radio button off only by choosing another.
    EXPECT_FALSE(h.Run([&] { again.DoModal(&h.main); }, "set 1041 0\nanswer OK\n"));
    EXPECT_NE(h.Failures().find("can only be set to 1"), std::string::npos) << h.Failures();
}

TEST(Dialog, IntegerChecksKeepTheDialogOpenWithTheFocusOnTheField) {
    struct Case {
        const char* typed;
        const char* message;
    };
    // An empty field has a message of its own. 1 and 21 lie just outside the range of 2 to 20, and
    // the 20 typed later shows that the upper limit itself is accepted.
    const Case cases[] = {
        {"", "Please enter an integer."},
        {"1", "Please enter an integer between 2 and 20."},
        {"21", "Please enter an integer between 2 and 20."},
    };
    for (const Case& c : cases) {
        Harness h;
        FieldsDialog dlg;
        int result = 0;
        // The first OK is the dialog's and brings up the message, the second closes that message,
        // and the last ends the dialog with a good value. Apply in between can be pressed only if
        // the dialog is still there.
        const std::string script =
            std::string("set 1006 ") + c.typed +
            "\nanswer OK\n"
            "expect-message " +
            c.message +
            "\nanswer OK\n"
            "answer Apply\n"  // the dialog is still the window on top
            // The field has the focus with its text selected: typing replaces it.
            "type 20\n"
            "answer OK\n";
        ASSERT_TRUE(h.Run([&] { result = dlg.DoModal(&h.main); }, script)) << c.typed << "\n"
                                                                           << h.Failures();
        EXPECT_EQ(result, COMMAND_OK) << c.typed;
        EXPECT_TRUE(dlg.onTop) << c.typed;
        // Exactly 20 shows that the typing replaced the refused text. Added to a "1" or "21" left
        // in the field, it would have given another number.
        EXPECT_EQ(dlg.size, 20) << c.typed;
        ASSERT_EQ(h.session.Messages().size(), 1u);
        EXPECT_EQ(h.session.Messages()[0],
                  std::u16string(c.message, c.message + std::strlen(c.message)));
    }
}

TEST(Dialog, DigitsOnlyFieldRefusesLettersAndParseRules) {
    Harness h;
    FieldsDialog dlg;
    // Setting nothing empties the field first, so the typed keys alone make up the value: 1, a
    // refused x and 2 give 12.
    ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); },
                      "set 1006 \n"
                      "type 1x2\n"  // the x is refused
                      "answer OK\n"))
        << h.Failures();
    EXPECT_EQ(dlg.size, 12);

    struct Case {
        std::u16string text;
        bool ok;
        int value;
    };
    // Leading blanks and a sign are accepted and anything after the digits is ignored, but at
    // least one digit is needed. The limits of a 32-bit int are tried on both sides: 2147483647
    // passes, and one more is refused rather than wrapped round.
    const Case cases[] = {
        {u"42", true, 42},
        {u"  -7", true, -7},
        {u"12abc", true, 12},
        {u"abc", false, 0},
        {u"", false, 0},
        {u"-", false, 0},
        {u"2147483647", true, 2147483647},
        {u"2147483648", false, 0},
        {u"-2147483648", true, INT_MIN},
        {u"-2147483649", false, 0},
        {u"+5", true, 5},
        {u"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(ParseDialogInt(c.text, v), c.ok) << std::string(c.text.begin(), c.text.end());
        // The value is compared only on success, so the test lays down nothing about what a failed
        // parse leaves in v.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(Dialog, EscapeCancelsAndLeavesTheFields) {
    Harness h;
    FieldsDialog dlg;
    int result = 0;
    // The edit changes only the control. The member still says "start" because the controls are
    // not copied back when the dialog is cancelled.
    ASSERT_TRUE(h.Run([&] { result = dlg.DoModal(&h.main); },
                      "set 1020 changed\n"
                      "key Escape\n"))
        << h.Failures();
    EXPECT_EQ(result, COMMAND_CANCEL);
    EXPECT_EQ(dlg.name, u"start");
}

TEST(Dialog, EnterPressesTheDefaultButton) {
    Harness h;
    FieldsDialog dlg;
    // Enter goes to Apply, the default button, which does not end the dialog. The second Enter
    // therefore works as well, and Cancel is needed to leave the loop.
    ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); },
                      "key Enter\n"
                      "key Enter\n"
                      "answer Cancel\n"))
        << h.Failures();
    EXPECT_EQ(dlg.applied, 2);
}

TEST(Dialog, UpDownStepsTheFieldAndStopsAtTheEnds) {
    // The field's value after the steps; the arrows: the upper half steps up,
    // the lower half down.
    const struct {
        // The arrows fill rows 4 to 24, which lie at 30 to 50 on the screen and meet at 40. So y =
        // 34 steps up and y = 46 steps down, and the third case goes 10, 11, 12, 11.
        const char* steps;
        int size;
    } cases[] = {
        {"set 1006 19\nkey Up\nkey Up\n", 20},              // stays at 20
        {"set 1006 3\nkey Down\nkey Down\nkey Down\n", 2},  // stays at 2
        {"set 1006 10\n"
         "press 128 34\nrelease 128 34\n"
         "press 128 34\nrelease 128 34\n"
         "press 128 46\nrelease 128 46\n",
         11},
    };
    for (const auto& c : cases) {
        Harness h;  // one window system at a time: a harness per case
        FieldsDialog dlg;
        ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); }, std::string(c.steps) + "answer OK\n"))
            << c.steps << "\n"
            << h.Failures();
        EXPECT_EQ(dlg.size, c.size) << c.steps;
    }
}

TEST(Dialog, AModalLoopWithoutStepsFailsWithItsCaption) {
    Harness h;
    FieldsDialog dlg;
    int result = 0;
    // With no step left to end it, the modal loop must give up instead of waiting for ever. It
    // returns Cancel, and the failure names the dialog by its caption so that the stuck one can be
    // told.
    EXPECT_FALSE(h.Run([&] { result = dlg.DoModal(&h.main); }, ""));
    EXPECT_EQ(result, COMMAND_CANCEL);
    ASSERT_FALSE(h.session.Failures().empty());
    EXPECT_NE(h.session.Failures()[0].find("Fields"), std::string::npos) << h.Failures();
}

// A long path never runs off its box: it breaks after a separator, and a
// short path moves whole to the next row rather than being split.
TEST(MessageBox, LongPathsWrapAtTheirSeparators) {
    const std::u16string path =
        u"/home/someone/projects/a-rather-long-folder-name/and-another-one/src/text_view.cpp";
    const std::u16string texts[] = {
        u"Access to " + path + u" was denied.",
        u"The folder of the file /tmp/short/x.cpp was not found anywhere here."};
    for (const std::u16string& text : texts) {
        Harness h;
        std::u16string shown;
        Rect box, label;
        ASSERT_TRUE(h.Run(
            [&] {
                // AppMessageBox does not return until the box is closed, so the label is read by a
                // call posted beforehand that runs inside the box's own loop. The label is the
                // first control the box adds.
                h.session.App().PostCall([&] {
                    Dialog* top = Dialog::Top();
                    ASSERT_NE(top, nullptr);
                    shown = top->Controls().front()->Text();
                    box = top->ClientRect();
                    label = top->Controls().front()->WindowRect();
                });
                AppMessageBox(text, MessageButtons::Ok);
            },
            "answer OK\n"))
            << h.Failures();
        // A failed ASSERT inside the posted lambda leaves only that lambda, so the test checks
        // here that a text was really read.
        ASSERT_FALSE(shown.empty());
        std::u16string joined;
        std::size_t start = 0;
        while (start <= shown.size()) {
            std::size_t end = shown.find(u'\n', start);
            if (end == std::u16string::npos)
                end = shown.size();
            const std::u16string row = shown.substr(start, end - start);
            EXPECT_LE(ControlFont().TextExtent(row).width, label.Width()) << ToUtf8(row);
            EXPECT_LE(label.right, box.right);
            // Puts the rows back together: a row ending in '/' was broken after a separator and
            // lost nothing, while any other break took one blank. A cut inside a name would gain a
            // blank here and no longer match the text.
            if (!joined.empty() && joined.back() != u'/')
                joined += u' ';  // the blank the break took
            joined += row;
            start = end + 1;
        }
        EXPECT_EQ(joined, text);  // nothing lost or cut inside a name
        // The short path must stand unbroken in a single row. For the first text, which does not
        // contain it, the second half of the condition is true and nothing is checked.
        EXPECT_EQ(shown.find(u"/tmp/short/x.cpp") != std::u16string::npos ||
                      text.find(u"/tmp/short") == std::u16string::npos,
                  true)
            << ToUtf8(shown);
    }
}

TEST(MessageBox, ApplicationBoxAndAnswers) {
    struct Case {
        MessageButtons buttons;
        const char* answer;
        int expected;
    };
    const Case cases[] = {
        {MessageButtons::Ok, "OK", ANSWER_OK},
        {MessageButtons::YesNoCancel, "Yes", ANSWER_YES},
        {MessageButtons::YesNoCancel, "No", ANSWER_NO},
        {MessageButtons::YesNoCancel, "Cancel", ANSWER_CANCEL},
        {MessageButtons::OkCancel, "Cancel", ANSWER_CANCEL},
    };
    for (const Case& c : cases) {
        Harness h;
        int result = 0;
        std::u16string caption;
        ASSERT_TRUE(h.Run(
            [&] {
                // The caption has to be read while the box is up, hence the posted call. The box
                // takes it from the application's name, which starts as "tessel".
                h.session.App().PostCall([&] { caption = h.session.Caption(); });
                result = AppMessageBox(u"Text not found.", c.buttons);
            },
            std::string("expect-message Text not found.\nanswer ") + c.answer + "\n"))
            << h.Failures();
        EXPECT_EQ(result, c.expected) << c.answer;
        EXPECT_EQ(caption, u"tessel");
        ASSERT_EQ(h.session.Messages().size(), 1u);
        EXPECT_EQ(h.session.Messages()[0], u"Text not found.");
    }
    // Escape on an OK box is OK; on a Yes/No/Cancel box it is Cancel.
    Harness h;
    int ok = 0, cancel = 0;
    ASSERT_TRUE(h.Run(
        [&] {
            ok = ShowMessageBox(&h.main, u"one", u"", MessageButtons::Ok);
            // The break is written as a backslash and an n in the script, since a real line break
            // would end the step. The step is expected to match a text broken by "\r\n".
            cancel = ShowMessageBox(&h.main, u"two\r\nlines", u"", MessageButtons::YesNoCancel);
        },
        "key Escape\nexpect-message two\\nlines\nkey Escape\n"))
        << h.Failures();
    EXPECT_EQ(ok, ANSWER_OK);
    EXPECT_EQ(cancel, ANSWER_CANCEL);
}

TEST(BitmapButton, DrawsTheImageOfItsStateAndTakesItsSize) {
    // Each state has a colour of its own, so a single pixel tells which image was drawn. The
    // arrays and the table are static because the registered images refer to them and must not
    // dangle once the test is over.
    static Colour normal[4 * 3], pressed[4 * 3], focused[4 * 3], disabled[4 * 3];
    for (int i = 0; i < 12; ++i) {
        normal[i] = Rgb(255, 0, 0);
        pressed[i] = Rgb(0, 255, 0);
        focused[i] = Rgb(0, 0, 255);
        disabled[i] = Rgb(128, 128, 128);
    }
    static const BitmapResource images[] = {{0, "IDB_TESTU", 4, 3, normal},
                                            {0, "IDB_TESTD", 4, 3, pressed},
                                            {0, "IDB_TESTF", 4, 3, focused},
                                            {0, "IDB_TESTX", 4, 3, disabled}};
    RegisterBitmapResources(images);
    // The button and a field to take the focus, on a plain parent.
    struct Host : Window {
        int clicks = 0;
        bool OnCommand(int command, Window*) override {
            clicks += command == 1001 ? 1 : 0;
            return true;
        }
    };
    Harness h;
    Host host;
    EXPECT_TRUE(host.Create(&h.main, {0, 0, 480, 640}, WINDOW_VISIBLE | WINDOW_BACKGROUND));
    // The button's text is the common stem of the image names; the letters U, D, F and X at their
    // ends pick the normal, pressed, focused and disabled image.
    BitmapButton button;
    Edit edit;
    ASSERT_TRUE(button.CreateControl(&host, {10, 10, 60, 60}, 1001, u"IDB_TEST", 0));
    ASSERT_TRUE(edit.CreateControl(&host, {10, 80, 100, 100}, 1002, u"", 0));
    // Created 50 pixels square, the button shrinks to its 4 x 3 image and keeps its top left
    // corner. The pixel read below, at 11, 11, lies inside that small area.
    EXPECT_EQ(button.WindowRect(), (Rect{10, 10, 14, 13}));
    auto colour = [&] {
        h.session.Settle();
        return h.session.Pixel(11, 11);
    };
    // The focus goes to the edit field first, as a focused button would show blue instead of the
    // normal red.
    edit.SetFocus();
    EXPECT_EQ(colour(), Rgb(255, 0, 0));
    ASSERT_TRUE(h.session.Run(controls_test::Steps("press 11 11\n"))) << h.Failures();
    EXPECT_EQ(colour(), Rgb(0, 255, 0));
    ASSERT_TRUE(h.session.Run(controls_test::Steps("release 11 11\n"))) << h.Failures();
    EXPECT_EQ(colour(), Rgb(0, 0, 255));  // the tap gave it the focus
    EXPECT_EQ(host.clicks, 1);
    button.Enable(false);
    button.Invalidate();
    EXPECT_EQ(colour(), Rgb(128, 128, 128));
    // The same press and release as before on a disabled button must not send the command again,
    // so the count stays at 1.
    ASSERT_TRUE(h.session.Run(controls_test::Steps("press 11 11\nrelease 11 11\n")))
        << h.Failures();
    EXPECT_EQ(host.clicks, 1);
}

TEST(Dialog, ASmallDialogIsCentredOverItsOwner) {
    DialogTemplate t;
    t.caption = u"About Tessel";
    t.fullScreen = false;
    t.rect = {0, 0, 200, 100};
    t.controls = {{1001, ControlKind::Button, u"Show Help File", {10, 10, 110, 32}, 0}};
    Harness h;
    Dialog dlg(t);
    Rect placed, centred;
    bool titleOk = false;
    ASSERT_TRUE(h.Run(
        [&] {
            // The placing is read once the dialog is up. It is then moved to the corner in its
            // full outer size, 202 x 128, and centring it again must bring it back to the same
            // place.
            h.session.App().PostCall([&] {
                placed = dlg.WindowRect();
                titleOk = !dlg.TitleOkRect().IsEmpty();
                dlg.Move({0, 0, 202, 128});
                dlg.CenterOverOwner();
                centred = dlg.WindowRect();
            });
            dlg.DoModal(&h.main);
        },
        "answer OK\n"))
        << h.Failures();
    // 200 x 100 pixels of client area under a 26-pixel title bar, in a 1-pixel border.
    EXPECT_EQ(placed, (Rect{139, 256, 341, 384}));
    EXPECT_EQ(centred, placed);
    EXPECT_TRUE(titleOk);
}

TEST(Dialog, AltLetterPressesTheControlWithThatAccessLetter) {
    Harness h;
    FieldsDialog dlg;
    // Apply counts twice, for Alt+A and Alt+Shift+A; Ctrl+Alt+A must add nothing. The Tab moves
    // the focus off the size field, so the 7 can land there only if Alt+S brings it back, and it
    // becomes 7 rather than 87 only if the old 8 was selected.
    ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); },
                      "key Alt+C\n"        // Match case, on at the start, goes off
                      "key Alt+U\n"        // the Up radio button
                      "key Alt+A\n"        // Apply
                      "key Alt+Shift+A\n"  // Shift held too
                      "key Alt+Q\n"        // no control has Q: nothing happens
                      "key Ctrl+Alt+A\n"   // not an access key
                      "key Tab\n"
                      "key Alt+S\n"  // the label's letter goes to its field, text selected
                      "type 7\n"
                      "answer OK\n"))
        << h.Failures();
    EXPECT_FALSE(dlg.matchCase);
    EXPECT_EQ(dlg.direction, 0);
    EXPECT_EQ(dlg.applied, 2);
    EXPECT_EQ(dlg.size, 7);
    EXPECT_EQ(dlg.name, u"start");
}

TEST(Dialog, TabMovesBetweenFieldsAndSelectsTheirText) {
    Harness h;
    FieldsDialog dlg;
    // Size becomes 9 and name becomes "x". Two steps back pass size and wrap round to the last
    // stop; two steps forward return through size to name. The "x" is selected again on arrival,
    // so "y" replaces it instead of making "xy".
    ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); },
                      "type 9\n"  // the first field has the focus, its text selected
                      "key Tab\n"
                      "type x\n"  // replaces "start"
                      "key Shift+Tab\n"
                      "key Shift+Tab\n"  // round to the last stop, then back again
                      "key Tab\n"
                      "key Tab\n"
                      "type y\n"  // the name field again, selected once more
                      "answer OK\n"))
        << h.Failures();
    EXPECT_EQ(dlg.size, 9);
    EXPECT_EQ(dlg.name, u"y");
}

TEST(Dialog, WhileAMessageBoxIsUpTheDialogBeneathTakesNoClickOrKey) {
    // Apply shows a box owned by the main window, as a failed save does from
    // inside a dialog's command; the dialog beneath must not run Apply again
    // (or end) while the box is up.
    struct Nesting : FieldsDialog {
        std::vector<bool> enabledDuringBox;
        bool OnCommand(int command, Window* from) override {
            if (command != 1060)
                return FieldsDialog::OnCommand(command, from);
            ++applied;
            // Posted before the box opens, so that it runs while the box is up. It records that
            // the dialog is disabled although the box belongs to the main window and not to the
            // dialog.
            Application::Current().PostCall([this] {
                enabledDuringBox = {IsEnabled(), Parent() == nullptr};
            });
            AppMessageBox(u"Applied.");
            return true;
        }
    };
    Harness h;
    Nesting dlg;
    int result = 0;
    // Apply's rows 130 to 152 lie at 156 to 178 on the screen, so y = 167 is its middle. The
    // second press at that point must be lost, and the Escape must close only the box, as the
    // caption step then confirms.
    ASSERT_TRUE(h.Run([&] { result = dlg.DoModal(&h.main); },
                      "press 40 167\nrelease 40 167\n"  // Apply, below the title bar
                      "expect-message Applied.\n"
                      "press 40 167\nrelease 40 167\n"  // Apply again, under the box
                      "key Escape\n"                    // the box's, not the dialog's
                      "expect-caption Fields\n"
                      "answer Cancel\n"))
        << h.Failures();
    EXPECT_EQ(dlg.applied, 1) << "a click reached the dialog under the box";
    EXPECT_EQ(dlg.enabledDuringBox, (std::vector<bool>{false, true}));
    EXPECT_EQ(result, COMMAND_CANCEL);
    // Once DoModal has returned the dialog may have been destroyed, so being enabled is asked only
    // of one that still exists.
    EXPECT_TRUE(dlg.IsEnabled() || !dlg.Exists());
    EXPECT_TRUE(h.main.IsEnabled()) << "the owner is enabled again";
}
