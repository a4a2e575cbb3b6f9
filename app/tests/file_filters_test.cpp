// The file dialog's filter labels, read from the program's own filter table.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/tessel_app.h"
#include "dialogs/file_browser_dialog.h"

namespace {

// Builds a label with CFileBrowserDialog::FilterLabel for each row of kFileDialogFilters and
// compares it with the one written out here under the row's description, so a filter added,
// renamed or removed needs the same change in this map.
TEST(FileDialogFilters, EveryFilterOfTheProgramHasItsLabel) {
    const std::map<std::u16string, std::u16string> labels = {
        {u"All Files", u"All Files (*.*)"},
        {u"Source Files", u"Source Files (*.c, etc.)"},
        {u"Project Files", u"Project Files (*.csproj, etc.)"},
        {u"Visual Basic Files", u"Visual Basic Files (*.bas, etc.)"},
        {u"C# Source Files", u"C# Source Files (*.cs)"},
        {u"C++ Source Files", u"C++ Source Files (*.cpp;*.h)"},
        {u"Internet Files", u"Internet Files (*.htm, etc.)"},
        {u"Java Class Files", u"Java Class Files (*.java)"},
        {u"Text Files", u"Text Files (*.txt)"},
        {u"XML Files", u"XML Files (*.xml, etc.)"},
    };
    for (const FileDialogFilter& row : kFileDialogFilters) {
        const std::u16string description(row.description);
        auto expected = labels.find(description);
        // Must end the test rather than just record a failure: the next check dereferences the
        // iterator, which is undefined at end().
        ASSERT_NE(expected, labels.end()) << "a filter with no label to check: add it here";
        EXPECT_EQ(CFileBrowserDialog::FilterLabel({description, std::u16string(row.pattern)}),
                  expected->second);
    }
    // The loop visits rows only, so it can't notice a label left without one; nine matching rows
    // against the ten labels would fail only here.
    EXPECT_EQ(std::size(kFileDialogFilters), labels.size()) << "a label for a filter that went";
}

}  // namespace
