// The jump-to-line and Options dialogs through their controls.

#include "dialogs/dialog_templates.h"
#include "dialogs/number_dialogs.h"
#include "dialogs/tests/dialog_fixture.h"
#include "platform/ui/controls/up_down.h"

namespace {

// Drives the two number dialogs with text scripts that fill fields, press keys and answer message
// boxes, then checks the returned command and the number left in the dialog object. Starting
// values go in before RunDialog, and results are read after it returns. Every case builds its own
// dialog, so no value carries over.
class NumberDialogTest : public DialogTest {};

constexpr char kRangeMessage[] = "Please enter an integer between 2 and 20.";
constexpr char kIntegerMessage[] = "Please enter an integer.";

TEST_F(NumberDialogTest, OptionsAcceptsTwoToTwentyOnly) {
    struct Case {
        const char* typed;
        const char* message;  // null: accepted
        int size;
    };
    const Case cases[] = {
        {"2", nullptr, 2},        {"20", nullptr, 20},      {"1", kRangeMessage, 0},
        {"21", kRangeMessage, 0}, {"", kIntegerMessage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        COptionsDialog dialog;
        // 8 matches none of the expected sizes 2, 20 and 12, so an untouched field can't pass.
        dialog.SetInitialFontSize(8);
        std::string script =
            "expect-caption Options\nset 1006 " + std::string(c.typed) + "\nanswer OK\n";
        // A refused entry leaves the dialog open, so the script dismisses the message and confirms
        // a valid size to end the run. Typing 21 therefore ends with 12.
        if (c.message != nullptr)
            script += "expect-message " + std::string(c.message) +
                      "\nanswer OK\nset 1006 12\nanswer OK\n";
        EXPECT_EQ(RunDialog(dialog, script), platform::COMMAND_OK);
        EXPECT_EQ(dialog.GetChosenFontSize(), c.message != nullptr ? 12 : c.size);
    }
}

TEST_F(NumberDialogTest, SpinArrowsStopAtTheEndsOfTheirRange) {
    struct Case {
        bool options;
        int start;
        const char* key;
        int result;
    };
    // At an end the arrow keeps the value instead of wrapping: 20 with Up stays 20, not 2. The
    // third row for each dialog moves by one, which shows that the key reaches the number.
    const Case cases[] = {
        {true, 20, "Up", 20},        {true, 2, "Down", 2},  {true, 8, "Up", 9},
        {false, 32767, "Up", 32767}, {false, 0, "Down", 0}, {false, 5, "Down", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.options << " " << c.start << " " << c.key);
        const std::string script = "key " + std::string(c.key) + "\nanswer OK\n";
        if (c.options) {
            COptionsDialog dialog;
            dialog.SetInitialFontSize(c.start);
            EXPECT_EQ(RunDialog(dialog, script), platform::COMMAND_OK);
            EXPECT_EQ(dialog.GetChosenFontSize(), c.result);
        } else {
            CJumpToLineDialog dialog;
            dialog.LineNumber = c.start;
            EXPECT_EQ(RunDialog(dialog, script), platform::COMMAND_OK);
            EXPECT_EQ(dialog.GetLineNumber(), c.result);
        }
    }
}

TEST_F(NumberDialogTest, JumpToLineShowsTheCurrentLineAndTakesAnyInteger) {
    struct Case {
        const char* typed;
        int result;
    };
    // Typed numbers aren't held to the arrows' range of 0 to 32767. In 7x the leading digit counts
    // and the rest is dropped.
    const Case cases[] = {{"40000", 40000}, {"-3", -3}, {"7x", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CJumpToLineDialog dialog;
        dialog.SetCurrentLine(1);
        // A failed ASSERT in the probe leaves only the lambda, and -1 then fails both range checks
        // below.
        int low = -1, high = -1;
        std::u16string startText;
        auto probe = [&] {
            startText = dialog.ItemText(IDC_NUMBER);
            auto* spin = dialog.ItemAs<platform::UpDown>(IDC_SPIN);
            ASSERT_NE(spin, nullptr);
            low = spin->Min();
            high = spin->Max();
        };
        EXPECT_EQ(RunDialog(dialog,
                            "expect-caption Jump To Line\nexpect-text Current Line:  1\nset 1006 " +
                                std::string(c.typed) + "\nkey Enter\n",
                            probe),
                  platform::COMMAND_OK);
        EXPECT_EQ(dialog.GetLineNumber(), c.result);
        EXPECT_EQ(startText, u"0");
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 32767);
    }
}

TEST_F(NumberDialogTest, AnEmptyLineNumberIsRefusedAndEscapeKeepsTheField) {
    CJumpToLineDialog dialog;
    dialog.SetCurrentLine(12);
    dialog.LineNumber = 5;
    // Nothing after the space means empty text. The refused OK leaves LineNumber at 5, and so does
    // Escape.
    EXPECT_EQ(RunDialog(dialog,
                        "set 1006 \nanswer OK\nexpect-message Please enter an integer.\n"
                        "answer OK\nkey Escape\n"),
              platform::COMMAND_CANCEL);
    EXPECT_EQ(dialog.GetLineNumber(), 5);
    EXPECT_EQ(dialog.CurrentLineText, u"Current Line:  12");
}

}  // namespace
