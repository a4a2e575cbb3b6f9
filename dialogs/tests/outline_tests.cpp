// The outline heuristics on whole texts, and the File Outline dialog.

#include <string>
#include <vector>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/outline.h"
#include "dialogs/outline_dialog.h"
#include "dialogs/tests/dialog_fixture.h"
#include "platform/ui/controls/list_box.h"
#include "syntax/colour_model.h"
#include "view/tests/text_view_kit.h"

namespace {

using Entries = std::vector<std::pair<std::u16string, int>>;

// As plain pairs the entries compare with ==, so one EXPECT_EQ covers the number of entries, their
// order, their text and their zero-based lines.
Entries Flatten(const std::vector<OutlineEntry>& outline) {
    Entries out;
    for (const auto& e : outline)
        out.emplace_back(e.Text, e.Line);
    return out;
}

// One row of the table below: name only labels a failure through SCOPED_TRACE, and expected lists
// the headers in the order of their lines.
struct Case {
    const char* name;
    const char16_t* text;
    Entries expected;
};

TEST(OutlineTest, CFamilyHeaders) {
    const Case cases[] = {
        {"member function", u"void CFoo::Bar()\n{\n  x();\n}", {{u"void CFoo::Bar()", 0}}},
        {"after a closing brace",
         u"void a()\n{\n}\nint main(int argc, char* argv[])\n{\n  return 0;\n}",
         {{u"void a()", 0}, {u"int main(int argc, char* argv[])", 3}}},
        {"C# namespace, class, attribute",
         u"namespace N\n{\n  public class C\n  {\n    public C()\n    {\n    }\n"
         u"    [STAThread]\n    static void Main()\n    {\n    }\n  }\n}",
         {{u"public C()", 4}, {u"static void Main()", 8}}},
        {"one-line body", u"int f() { return 1; }\nint g()\n{\n}", {{u"int g()", 1}}},
        // Two braces open at once: nothing there; the search runs again from
        // the line before the one that brings the depth back to 1.
        {"two braces on one line", u"int f() { if (x) {\n  y();\n  }\n  z();\n}", {{u"y();", 1}}},
        // The brace in the string leaves the depth at 1 after s, so u is
        // taken for a block inside s.
        {"braces in strings count",
         u"void s()\n{\n  puts(\"{\");\n}\nint u()\n{\n}",
         {{u"void s()", 0}}},
        {"preprocessor line above", u"#include <x>\nint f()\n{\n}", {{u"int f()", 1}}},
        {"blank line above", u"\nint f()\n{\n}", {{u"int f()", 1}}},
        {"white-space line above", u"x;\n   \t\nint f()\n{\n}", {{u"int f()", 2}}},
        {"indented header is trimmed", u"x;\n\n   int f()\n{\n}", {{u"int f()", 2}}},
        {"more closes than opens", u"}\n}\nint f()\n{\n}", {{u"int f()", 2}}},
        {"body on the first line", u"{\n}\nint g()\n{\n}", {{u"{", 0}, {u"int g()", 2}}},
        {"empty text", u"", {}},
    };
    // All cases share this buffer, so each result must come from the text just filled in and from
    // nothing an earlier case left there.
    CTextBuffer buffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillBuffer(buffer, c.text);
        EXPECT_EQ(Flatten(BuildCFamilyOutline(buffer)), c.expected);
    }
}

TEST(OutlineTest, HeaderSearchLooksBackFifteenLinesAtMost) {
    CTextBuffer buffer;
    // 20 plain lines, then a body: nothing decides within 15 lines, so the
    // line just above the brace is the header.
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"a\n";
    text += u"{\n}";
    FillBuffer(buffer, text);
    EXPECT_EQ(Flatten(BuildCFamilyOutline(buffer)), (Entries{{u"a", 19}}));
    // Within 15 lines a modifier line decides.
    FillBuffer(buffer, u"static int f(int a,\n  int b,\n  int c)\n{\n}");
    EXPECT_EQ(Flatten(BuildCFamilyOutline(buffer)), (Entries{{u"static int f(int a,", 0}}));
    // An attribute line without a modifier below it does not stop the search.
    FillBuffer(buffer, u"public x\n[Obsolete]\nvoid f()\n{\n}");
    EXPECT_EQ(Flatten(BuildCFamilyOutline(buffer)), (Entries{{u"public x", 0}}));
}

TEST(OutlineTest, BasicLines) {
    CTextBuffer buffer;
    FillBuffer(buffer,
               u"Begin VB.Form Form1\nPrivate Sub Form_Load()\n  Dim subtotal\nEnd Sub\n"
               u"  Public Function Add(a, b)\nEnd Function\nx = 1\n\nProtected Overloads x");
    // The Dim line is expected as an entry too, while End Sub, End Function, the assignment and
    // the blank line give none. Leading blanks are trimmed from the text.
    EXPECT_EQ(Flatten(BuildBasicOutline(buffer)), (Entries{{u"Begin VB.Form Form1", 0},
                                                           {u"Private Sub Form_Load()", 1},
                                                           {u"Dim subtotal", 2},
                                                           {u"Public Function Add(a, b)", 4},
                                                           {u"Protected Overloads x", 8}}));
}

// One text holds a header for each set of rules, so the single entry found shows which set ran.
// Markup stands for a language that gets the brace rules.
TEST(OutlineTest, TheLanguageChoosesTheRules) {
    CTextBuffer buffer;
    FillBuffer(buffer, u"Sub A()\nEnd Sub\nvoid f()\n{\n}");
    // SourceLanguage is shared by the whole process, so it is put back at the end. The checks
    // between are EXPECT, which do not return early and so cannot skip that.
    const int saved = SourceLanguage;
    SourceLanguage = Basic;
    EXPECT_EQ(Flatten(BuildOutline(buffer)), (Entries{{u"Sub A()", 0}}));
    SourceLanguage = Markup;
    EXPECT_EQ(Flatten(BuildOutline(buffer)), (Entries{{u"void f()", 2}}));
    SourceLanguage = saved;
}

class OutlineDialogTest : public DialogTest {};

TEST_F(OutlineDialogTest, ConfirmHandsBackTheChosenEntrysLine) {
    CTextBuffer buffer;
    FillBuffer(
        buffer,
        u"void a()\n{\n}\n\nvoid "
        u"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb()\n{\n}");
    struct Run {
        const char* script;
        int result;
        int line;
    };
    const Run runs[] = {
        {"answer OK\n", platform::COMMAND_OK, 0},  // the first entry starts selected
        {"set 1000 void "
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb()\n"
         "key Enter\n",
         platform::COMMAND_OK, 4},
        {"set 1000 void "
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb()\n"
         "key Escape\n",
         platform::COMMAND_CANCEL, 0},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.script);
        // A new dialog for each run keeps the line chosen in one run from showing up in the next.
        COutlineDialog dialog;
        dialog.SetTextBuffer(&buffer);
        // Stays -1 if the probe never runs or its ASSERT_NE returns early, since that leaves only
        // the lambda. The check after the dialog then fails.
        int extent = -1;
        // Expects the state before the script acts: entry 0 is still selected even in the runs
        // that go on to pick entry 1.
        auto probe = [&] {
            auto* list = dialog.ItemAs<platform::ListBox>(IDC_OUTLINE_LIST);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->Count(), 2);
            EXPECT_EQ(list->GetCurSel(), 0);
            EXPECT_EQ(list->GetItemData(1), 4);
            // Entry 1 is the longer text, so the list must scroll sideways exactly as far as its
            // widest entry needs.
            extent = list->GetHorizontalExtent();
            EXPECT_EQ(extent, list->TextWidth(list->GetText(1)));
        };
        EXPECT_EQ(RunDialog(dialog, r.script, probe), r.result);
        EXPECT_EQ(dialog.SelectedLine(), r.line);
        EXPECT_GT(extent, 0);
    }
}

TEST_F(OutlineDialogTest, AnEmptyOutlineConfirmsLineZero) {
    CTextBuffer buffer;
    FillBuffer(buffer, u"int x;\n");
    COutlineDialog dialog;
    dialog.SetTextBuffer(&buffer);
    EXPECT_EQ(RunDialog(dialog, "expect-caption File Outline\nanswer OK\n"), platform::COMMAND_OK);
    EXPECT_TRUE(dialog.Outline().empty());
    EXPECT_EQ(dialog.SelectedLine(), 0);
}

}  // namespace
