// The file browser dialog over a real folder tree in a temporary folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "dialogs/dialog_templates.h"
#include "dialogs/file_browser_dialog.h"
#include "dialogs/tests/dialog_fixture.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/tests/temp_folder.h"
#include "platform/ui/controls/list_view.h"

namespace {

namespace fs = std::filesystem;

// Records what the list shows after every step the user takes.
class Browser : public CFileBrowserDialog {
  public:
    // "name|size|type" for each row, in display order.
    std::vector<std::u16string> Rows() const {
        // The date column, number 2, is left out because it depends on when the test made its
        // files. Without a list control the result is empty.
        std::vector<std::u16string> rows;
        auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
        for (int i = 0; list != nullptr && i < list->ItemCount(); ++i)
            rows.push_back(list->GetItemText(i, 0) + u"|" + list->GetItemText(i, 1) + u"|" +
                           list->GetItemText(i, 3));
        return rows;
    }
    // What was shown after each step that changed something.
    std::vector<std::vector<std::u16string>> seen;  // Rows()
    // These three run parallel to seen: index i in each of them describes the same moment, so
    // tests may look up a folder and use its position in seen.
    std::vector<std::u16string> folders;            // CurrentFolder()
    std::vector<std::u16string> names;              // the name field
    std::vector<std::u16string> labels;             // the folder label
    // Runs at the start of OnOK, while the dialog is still up and before the base class acts.
    // Tests use it to change the disk at that moment or to measure live controls.
    std::function<void()> beforeOk;
    // Filled once, during OnInitDialog. The members use different origins, so listOrigin has to be
    // added to columnLefts before a point can serve as a screen position.
    struct Geometry {
        platform::Point listOrigin;  // the list's client origin on the screen
        int headerHeight = 0, rowHeight = 0;
        platform::Rect client, list, up, name;  // in the dialog's client area
        std::vector<int> columnLefts;           // in the list's client area
    } geometry;

  protected:
    // A state equal to the last one is dropped, so the number of entries counts visible changes
    // and not notifications. The emptiness test has to come first, since back() on an empty vector
    // is undefined.
    void Record() {
        if (!seen.empty() && seen.back() == Rows() && folders.back() == CurrentFolder() &&
            names.back() == ItemText(IDC_BROWSER_NAME) &&
            labels.back() == ItemText(IDC_BROWSER_FOLDER))
            return;
        seen.push_back(Rows());
        folders.push_back(CurrentFolder());
        names.push_back(ItemText(IDC_BROWSER_NAME));
        labels.push_back(ItemText(IDC_BROWSER_FOLDER));
    }
    // The base class runs first because it fills the list and places the controls that are
    // measured here.
    bool OnInitDialog() override {
        bool r = CFileBrowserDialog::OnInitDialog();
        auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
        // Aggregate initialization follows the order in which Geometry declares its members.
        // columnLefts is not given, so it starts empty and is filled by the loop below.
        geometry = {list->ClientToScreen({0, 0}),
                    list->HeaderHeight(),
                    list->RowHeight(),
                    ClientRect(),
                    list->WindowRect(),
                    Item(IDC_BROWSER_UP)->WindowRect(),
                    Item(IDC_BROWSER_NAME)->WindowRect()};
        // Each left edge is the sum of the widths before it: widths 100, 60 and 80 give 0, 100 and
        // 160.
        for (int c = 0, left = 0; c < list->ColumnCount(); left += list->ColumnWidth(c), ++c)
            geometry.columnLefts.push_back(left);
        // Makes entry 0 the state in which the dialog opened, which the tests read as seen[0] or
        // names.front().
        Record();
        return r;
    }
    // Recorded after the base class has handled the notification, so the entry shows its effect,
    // such as a new sort order or name.
    bool OnNotify(platform::Window* child, int code) override {
        bool r = CFileBrowserDialog::OnNotify(child, code);
        Record();
        return r;
    }
    bool OnCommand(int command, platform::Window* from) override {
        bool r = CFileBrowserDialog::OnCommand(command, from);
        // A command that ended the dialog adds no entry, so the last one remains what was shown
        // while it was open.
        if (!Ended())
            Record();
        return r;
    }
    // A confirm may leave the dialog open, as when it enters a folder or refuses a name; that new
    // state is recorded. beforeOk runs on each confirm, so a hook must stand being called more
    // than once.
    void OnOK() override {
        if (beforeOk)
            beforeOk();
        CFileBrowserDialog::OnOK();
        if (!Ended())
            Record();
    }
};

class FileBrowserTest : public DialogTest {
  protected:
    // mkdtemp writes the folder's real name over the X characters, so the pattern has to be a
    // writable array. Each test gets its own folder, held in both host and device spelling.
    FileBrowserTest() {
        char pattern[] = "/tmp/tessel-dlg-XXXXXX";
        host = mkdtemp(pattern);
        device = platform::HostToDevice(host);
    }
    // Removes the whole tree, including whatever a test left in it; the base class destroys the
    // owner window afterwards.
    ~FileBrowserTest() override { fs::remove_all(host); }

    // Creates missing parent folders, then the file. The temporary stream is closed at the end of
    // its statement, so the byte is written before resize_file sets the final size: 0 cuts it off,
    // 1234567 extends the file without writing that much.
    void File(const std::string& rel, std::uintmax_t size = 0) {
        fs::create_directories(fs::path(host + "/" + rel).parent_path());
        std::ofstream(host + "/" + rel).put('x');
        fs::resize_file(host + "/" + rel, size);
    }
    void Folder(const std::string& rel) { fs::create_directories(host + "/" + rel); }
    // Turns a path relative to the test folder into a device path: "sub/x.cpp" becomes the device
    // folder followed by \sub\x.cpp. An empty argument gives the folder itself, with no trailing
    // backslash.
    std::u16string Device(const std::string& rel) const {
        std::u16string path = device;
        if (!rel.empty())
            path += u"\\" + platform::FromUtf8(rel);
        std::replace(path.begin(), path.end(), u'/', u'\\');
        return path;
    }
    // Screen point inside row `row` (or the header with -1) and column `column`.
    static std::string At(const Browser::Geometry& b, int row, int column) {
        // Ten pixels in from the column's left edge keeps the point off the border between
        // columns. Vertically it is the middle of the row: with a header of 20 and rows of 18, row
        // 3 lies at 20 + 54 + 9 = 83 below the list's origin.
        const int x = b.listOrigin.x + b.columnLefts.at(column) + 10;
        const int y = row < 0
                          ? b.listOrigin.y + b.headerHeight / 2
                          : b.listOrigin.y + b.headerHeight + row * b.rowHeight + b.rowHeight / 2;
        return std::to_string(x) + " " + std::to_string(y);
    }
    // A first run to learn where the list lies; the layout is the same every time.
    Browser::Geometry Probe() {
        // Tests that tap on rows create their files before they call this, so the run measured
        // here lists the same rows as the run that is tapped.
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(device);
        RunDialog(b, "key Escape\n");
        return b.geometry;
    }

    std::string host;
    std::u16string device;
};

TEST(FileBrowserTextTest, InitialFilterIsTheLastWithThatPatternOrTheFirst) {
    CFileBrowserDialog d;
    d.AddFilter(u"A", u"*.*");
    d.AddFilter(u"B", u"*.txt");
    d.AddFilter(u"C", u"*.txt");
    // B and C share the pattern, so the expected index 2 tells the last match from the first,
    // which would be 1. No dialog has to run for this.
    d.SetInitialFilter(u"*.txt");
    EXPECT_EQ(d.SelectedFilter(), 2);
    // An unknown pattern goes back to filter 0; the selection of 2 made just before is not kept.
    d.SetInitialFilter(u"*.csp");
    EXPECT_EQ(d.SelectedFilter(), 0);
}

TEST(FileBrowserTextTest, SizeTypeAndDateTexts) {
    const std::pair<std::int64_t, const char16_t*> sizes[] = {
        {0, u"0"},
        {999, u"999"},
        {1000, u"1,000"},
        {1234, u"1,234"},
        {1234567, u"1,234,567"},
        {5368709120, u"5,368,709,120"},  // beyond 32 bits: shown whole
    };
    for (const auto& [size, text] : sizes)
        EXPECT_EQ(CFileBrowserDialog::SizeText(size), text) << size;

    const std::pair<const char16_t*, const char16_t*> types[] = {
        {u"a.txt", u"TXT File"},
        {u"README", u"README File"},
        {u"x.cpp", u"C++ Source File"},
        {u"X.H", u"C++ Header File"},
        {u"p.csp", u"Tessel Project File"},
        {u"a.b.dll", u"Application Extension"},
        {u"t.exe", u"Application"},
        {u"v.dsp", u"Visual C++ Project File"},
        {u"i.htm", u"HTML File"},
        {u"i.html", u"HTML File"},
    };
    for (const auto& [name, text] : types)
        EXPECT_EQ(CFileBrowserDialog::TypeText(name), text) << platform::ToUtf8(name);

    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz != nullptr ? oldTz : "";
    setenv("TZ", "UTC", 1);
    const char* oldAll = std::getenv("LC_ALL");
    const std::string savedAll = oldAll != nullptr ? oldAll : "";
    setenv("LC_ALL", "C", 1);  // the device's own form; other locales write their own
    tzset();
    EXPECT_EQ(CFileBrowserDialog::DateText(0), u"1/1/70 12:00 AM");
    EXPECT_EQ(CFileBrowserDialog::DateText(1700000000), u"11/14/23 10:13 PM");
    EXPECT_EQ(CFileBrowserDialog::DateText(1700000000 - 22 * 3600), u"11/14/23 12:13 AM");
    if (oldTz != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    if (oldAll != nullptr)
        setenv("LC_ALL", savedAll.c_str(), 1);
    else
        unsetenv("LC_ALL");
    tzset();
}

TEST_F(FileBrowserTest, AFilterListsItsFilesAndEveryFolder) {
    File("x.cpp", 3);
    File("y.h");
    File("z.txt");
    Folder("src");
    Folder("old.cpp");  // matches the pattern and is a folder: listed twice
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.AddFilter(u"C++ Source Files", u"*.cpp;*.h");
    b.SetInitialFolder(device + u"\\");  // the trailing backslash is not doubled
    // Comes after the AddFilter calls because it searches the filters added so far.
    b.SetInitialFilter(u"*.cpp;*.h");
    b.SetTitle(u"Open");
    EXPECT_EQ(RunDialog(b, "expect-caption Open\nanswer OK\n"), platform::COMMAND_OK);
    ASSERT_FALSE(b.seen.empty());
    // src matches neither pattern and is listed all the same, while z.txt is left out. Folders
    // precede files, and each group is in name order.
    EXPECT_EQ(b.seen[0],
              (std::vector<std::u16string>{u"old.cpp||Folder", u"old.cpp||Folder", u"src||Folder",
                                           u"x.cpp|3|C++ Source File", u"y.h|0|C++ Header File"}));
    EXPECT_EQ(b.names[0], u"x.cpp");  // the first file is marked
    std::u16string path;
    ASSERT_TRUE(b.GetChosenPath(path));
    EXPECT_EQ(path, device + u"\\x.cpp");
    EXPECT_EQ(b.GetChosenFilter(), u"*.cpp;*.h");

    // Changing the filter lists again; a blank after a semicolon is ignored.
    File("f.frm");
    Browser c;
    c.AddFilter(u"All Files", u"*.*");
    c.AddFilter(u"Visual Basic Files", u"*.bas; *.frm");
    c.SetInitialFolder(device);
    // The filter is picked by its label, so this text has to equal what FilterLabel makes of the
    // pattern.
    EXPECT_EQ(RunDialog(c, "set 1015 Visual Basic Files (*.bas, etc.)\nkey Escape\n"),
              platform::COMMAND_CANCEL);
    // One entry for the opening and one for the filter change; Escape adds none.
    ASSERT_EQ(c.seen.size(), 2u);
    // Four files and two folders. With "*.*" old.cpp comes up once, unlike under the C++ filter,
    // where it was listed twice.
    EXPECT_EQ(c.seen[0].size(), 6u);  // everything
    EXPECT_EQ(c.seen[1], (std::vector<std::u16string>{u"old.cpp||Folder", u"src||Folder",
                                                      u"f.frm|0|FRM File"}));
    // The pattern comes back exactly as it was added, blank included, even though the dialog was
    // cancelled.
    EXPECT_EQ(c.GetChosenFilter(), u"*.bas; *.frm");
}

TEST_F(FileBrowserTest, HeaderTapsSortFilesFoldersStayFirst) {
    // The sizes are chosen so that number order and text order differ: as text, "1,234,567" would
    // come before "20" and "300".
    File("a.txt", 300);
    File("b.cpp", 20);
    File("c.h", 1234567);
    Folder("zdir");
    const Browser::Geometry geometry = Probe();
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(device);
    // Taps the size header, then the type header, then row 3, counted from 0. By then the order is
    // by type, so that row is a.txt; under the size order it would be c.h.
    const std::string script = "press " + At(geometry, -1, 1) + "\nrelease " + At(geometry, -1, 1) +
                               "\npress " + At(geometry, -1, 3) + "\nrelease " +
                               At(geometry, -1, 3) + "\npress " + At(geometry, 3, 0) +
                               "\nrelease " + At(geometry, 3, 0) + "\nanswer OK\n";
    EXPECT_EQ(RunDialog(b, script), platform::COMMAND_OK);
    const std::vector<std::u16string> byName = {u"zdir||Folder", u"a.txt|300|TXT File",
                                                u"b.cpp|20|C++ Source File",
                                                u"c.h|1,234,567|C++ Header File"};
    const std::vector<std::u16string> bySize = {u"zdir||Folder", u"b.cpp|20|C++ Source File",
                                                u"a.txt|300|TXT File",
                                                u"c.h|1,234,567|C++ Header File"};
    // Sorted by the text of the type: "C++ Header File", "C++ Source File", "TXT File".
    const std::vector<std::u16string> byType = {u"zdir||Folder", u"c.h|1,234,567|C++ Header File",
                                                u"b.cpp|20|C++ Source File", u"a.txt|300|TXT File"};
    ASSERT_GE(b.seen.size(), 3u);
    EXPECT_EQ(b.seen.front(), byName);
    // The size order is shown just between two taps, and other notifications may add entries
    // around it, so it is searched for and not expected at a fixed index.
    EXPECT_NE(std::find(b.seen.begin(), b.seen.end(), bySize), b.seen.end());
    EXPECT_EQ(b.seen.back(), byType);
    EXPECT_EQ(b.SortColumn(), 3);
    // The tap on the fourth row (a.txt) put its name in the field.
    std::u16string path;
    ASSERT_TRUE(b.GetChosenPath(path));
    EXPECT_EQ(path, device + u"\\a.txt");
}

TEST_F(FileBrowserTest, TheLayoutFollowsTheClientArea) {
    // No files are needed here: the checks concern the controls' places, which Probe returns in
    // the dialog's client coordinates, so they compare directly with the client rectangle.
    const Browser::Geometry g = Probe();
    EXPECT_GT(g.client.Width(), 240);  // wider than the template, so the controls moved
    EXPECT_EQ(g.up.Width(), 23);       // the button took its bitmap's size
    EXPECT_EQ(g.up.Height(), 22);
    EXPECT_EQ(g.up.right, g.client.right - 4);
    EXPECT_EQ(g.name.right, g.up.right);  // the name field grew by the same distance
    EXPECT_EQ(g.list.left, 4);
    EXPECT_EQ(g.list.right, g.client.right - 4);
    // The list takes all the height that is left, down to a margin of 4 pixels, the same as at its
    // sides.
    EXPECT_EQ(g.list.bottom, g.client.bottom - 4);
}

TEST_F(FileBrowserTest, UpGoesToTheParentAndStopsAtTheRoot) {
    Folder("Docs/Projects");
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(Device("Docs/Projects"));
    std::string script;
    // Two below the test folder, up to the root, and once more there.
    const int presses = 3 + static_cast<int>(std::count(device.begin(), device.end(), u'\\'));
    for (int i = 0; i < presses; ++i)
        script += "answer IDB_DIR_UP\n";
    EXPECT_EQ(RunDialog(b, script + "key Escape\n"), platform::COMMAND_CANCEL);
    // The opening adds one entry and the last press none, as Record drops an unchanged state. That
    // makes the number of entries equal to the number of presses.
    ASSERT_EQ(static_cast<int>(b.folders.size()), presses);
    EXPECT_EQ(b.folders[1], Device("Docs"));
    EXPECT_EQ(b.folders[2], device);
    // The last two entries are \tmp and the root, counted from the end so that the checks do not
    // depend on how deep the test folder lies.
    EXPECT_EQ(b.folders[presses - 2], u"\\tmp");
    EXPECT_EQ(b.folders[presses - 1], u"");
    EXPECT_EQ(b.CurrentFolder(), u"");  // the root stays the root
}

TEST_F(FileBrowserTest, ConfirmOpensAMarkedFolderOrEndsWithTheName) {
    // sub is the one entry of the test folder, so Home marks it. Inside it, deeper is row 0
    // because folders precede files.
    File("sub/inner.txt");
    File("sub/deeper/x.txt");
    // Tab to the list, mark the folder with Home, Enter opens it; a double
    // tap on the first row (a folder again) opens that one.
    const Browser::Geometry geometry = Probe();
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(device);
    // Two ways into a folder in one run: Enter goes into sub and the double tap into deeper. There
    // x.txt is the first file and already in the name field, so the final OK takes it.
    EXPECT_EQ(RunDialog(b, "key Tab\nkey Home\nkey Enter\ndblclick " + At(geometry, 0, 0) +
                               "\nanswer OK\n"),
              platform::COMMAND_OK);
    EXPECT_EQ(b.CurrentFolder(), Device("sub/deeper"));
    std::u16string path;
    ASSERT_TRUE(b.GetChosenPath(path));
    EXPECT_EQ(path, Device("sub/deeper/x.txt"));
    ASSERT_GE(b.seen.size(), 2u);
    // The contents of sub are shown in the middle of the run, hence the search through the
    // entries.
    EXPECT_NE(std::find(b.seen.begin(), b.seen.end(),
                        std::vector<std::u16string>{u"deeper||Folder", u"inner.txt|0|TXT File"}),
              b.seen.end());

    // In the root a typed name gives "\name"; an empty name cancels.
    struct Case {
        const char* name;
        int result;
        const char16_t* path;
    };
    // A null path means that GetChosenPath has to return false. Pressing OK on an empty name ends
    // the dialog as cancelled and not as confirmed.
    const Case cases[] = {{"a.txt", platform::COMMAND_OK, u"\\a.txt"},
                          {"", platform::COMMAND_CANCEL, nullptr}};
    for (const Case& c : cases) {
        Browser r;
        r.AddFilter(u"Text Files", u"*.txt");
        r.SetInitialFolder(u"\\");
        EXPECT_EQ(RunDialog(r, "set 1006 " + std::string(c.name) + "\nanswer OK\n"), c.result);
        std::u16string chosen;
        EXPECT_EQ(r.GetChosenPath(chosen), c.path != nullptr);
        if (c.path != nullptr) {
            EXPECT_EQ(chosen, c.path);
        }
    }
}

TEST_F(FileBrowserTest, NamesTheDeviceCannotTakeAreRefused) {
    // 300 characters exceed MAX_CHOSEN_PATH, which is 259, whatever folder comes before the name.
    const std::string tooLong(300, 'n');
    struct Case {
        std::string name;
        const char* message;
    };
    const Case cases[] = {
        {"a*b.txt", "A file name cannot contain any of these characters:\r\n: * ? \" < > |"},
        {"what?.txt", "A file name cannot contain any of these characters:\r\n: * ? \" < > |"},
        {tooLong, "The file name is too long."},
    };
    for (const Case& c : cases) {
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(device);
        // The first OK confirms the bad name, the second closes the message, and the third
        // confirms ok.txt. That the last steps work at all shows that the refusal left the dialog
        // open.
        EXPECT_EQ(RunDialog(b, "set 1006 " + c.name +
                                   "\nanswer OK\nanswer OK\n"
                                   "set 1006 ok.txt\nanswer OK\n"),
                  platform::COMMAND_OK);
        ASSERT_FALSE(session.Messages().empty());
        // The session collects messages over all the cases, so the newest one belongs to this
        // case.
        EXPECT_EQ(session.Messages().back(), platform::FromUtf8(c.message));
        std::u16string path;
        ASSERT_TRUE(b.GetChosenPath(path));
        EXPECT_EQ(path, device + u"\\ok.txt");
    }
}

TEST_F(FileBrowserTest, TheOverwritePromptGuardsExistingFilesOnly) {
    File("a.txt");
    const std::u16string question =
        platform::FromUtf8(host + "/a.txt") + u" already exists.\r\nDo you want to replace it?";
    struct Case {
        bool prompt;
        const char* script;
        const char* chosen;
        std::size_t questions;
    };
    const Case cases[] = {
        {false, "answer OK\n", "a.txt", 0},  // off: the marked file is taken as it is
        {true, "answer OK\nanswer No\nset 1006 new.txt\nanswer OK\n", "new.txt", 1},
        {true, "answer OK\nanswer Yes\n", "a.txt", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::size_t before = session.Messages().size();
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(device);
        b.SetOverwritePrompt(c.prompt);
        EXPECT_EQ(RunDialog(b, c.script), platform::COMMAND_OK);
        EXPECT_EQ(session.Messages().size() - before, c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(session.Messages().back(), question);
        }
        std::u16string path;
        ASSERT_TRUE(b.GetChosenPath(path));
        EXPECT_EQ(path, Device(c.chosen));
    }
}

// Letters typed in the list together go to the first name that starts with
// all of them; after a pause a letter starts again, and the same letter
// repeated steps through the names that start with it.
TEST_F(FileBrowserTest, TypingInTheListGoesToTheNameThatStartsWithEveryLetterTyped) {
    for (const char* name : {"file_1.txt", "file_10.txt", "file_2.txt", "file_9.txt", "zeta.txt"})
        File(name);
    const struct {
        const char* keys;
        const char* chosen;
    } cases[] = {
        {"type file_9\n", "file_9.txt"},
        {"type FILE_2\n", "file_2.txt"},
        {"type file_1\n", "file_1.txt"},
        {"type file_9\nwait 1500\ntype z\n", "zeta.txt"},
        {"type file_9\nwait 1500\ntype f\n", "file_1.txt"},  // the next f after file_9, wrapping
        {"type fff\n", "file_9.txt"},      // three names on from the first, which starts selected
        {"type file_9x\n", "file_9.txt"},  // x leads nowhere: where it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(device);
        EXPECT_EQ(RunDialog(b, std::string("key Tab\n") + c.keys + "answer OK\n"),
                  platform::COMMAND_OK);
        std::u16string path;
        ASSERT_TRUE(b.GetChosenPath(path));
        EXPECT_EQ(path, Device(c.chosen));
    }
}

// New Folder asks for the name in the name field and makes the folder there,
// selected in the list; a bad name is refused in words and Escape gives up.
TEST_F(FileBrowserTest, NewFolderIsNamedInTheNameFieldAndRefusedInWords) {
    Folder("dup");
    File("plain.txt");
    const struct {
        const char* script;
        const char* made;     // the folder there afterwards, or ""
        const char* message;  // the refusal, or ""
    } cases[] = {
        {"answer New Folder\nset 1006 made\nanswer OK\n", "made", ""},
        {"answer New Folder\nanswer OK\n", "New Folder", ""},
        {"answer New Folder\nset 1006 dup\nanswer OK\nanswer OK\nkey Escape\n", "",
         "dup\r\nA folder with this name is already here."},
        {"answer New Folder\nset 1006 plain.txt\nanswer OK\nanswer OK\nkey Escape\n", "",
         "plain.txt\r\nA file with this name is already here."},
        {"answer New Folder\nset 1006 a/b\nanswer OK\nanswer OK\nkey Escape\n", "",
         "a/b\r\nA folder name cannot contain any of these characters:\r\n\\ / : * ? \" < > |"},
        {"answer New Folder\nset 1006 gone\nkey Escape\n", "",
         ""},  // Escape gives up only the naming
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::size_t before = session.Messages().size();
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(device);
        EXPECT_EQ(RunDialog(b, std::string(c.script) + "key Escape\n"), platform::COMMAND_CANCEL);
        if (*c.made) {
            EXPECT_TRUE(fs::is_directory(host + "/" + c.made));
            EXPECT_EQ(b.CurrentFolder(), device);  // made, not gone into
            fs::remove(host + "/" + c.made);
        }
        EXPECT_FALSE(fs::exists(host + "/gone"));
        if (*c.message) {
            ASSERT_EQ(session.Messages().size(), before + 1);
            EXPECT_EQ(session.Messages().back(), platform::FromUtf8(c.message));
        } else {
            EXPECT_EQ(session.Messages().size(), before);
        }
    }
}

// Save As into a folder that is not there offers to make it (with the folders
// above it); No keeps the dialog open and makes nothing.
TEST_F(FileBrowserTest, SavingIntoAMissingFolderOffersToMakeIt) {
    const std::u16string question = u"The folder " + platform::FromUtf8(host) +
                                    u"/new/deeper does not exist.\r\nDo you want to create it?";
    {
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(device);
        b.SetOverwritePrompt(true);
        EXPECT_EQ(RunDialog(b, "set 1006 new/deeper/x.cpp\nanswer OK\nanswer No\nkey Escape\n"),
                  platform::COMMAND_CANCEL);
        ASSERT_FALSE(session.Messages().empty());
        EXPECT_EQ(session.Messages().back(), question);
        EXPECT_FALSE(fs::exists(host + "/new"));
    }
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(device);
    b.SetOverwritePrompt(true);
    EXPECT_EQ(RunDialog(b, "set 1006 new/deeper/x.cpp\nanswer OK\nanswer Yes\n"),
              platform::COMMAND_OK);
    EXPECT_TRUE(fs::is_directory(host + "/new/deeper"));
    std::u16string path;
    ASSERT_TRUE(b.GetChosenPath(path));
    EXPECT_EQ(path, Device("new/deeper/x.cpp"));
    // An open dialog asks nothing: the name is for the caller to find missing.
    Browser open;
    open.AddFilter(u"All Files", u"*.*");
    open.SetInitialFolder(device);
    const std::size_t before = session.Messages().size();
    EXPECT_EQ(RunDialog(open, "set 1006 other/x.cpp\nanswer OK\n"), platform::COMMAND_OK);
    EXPECT_EQ(session.Messages().size(), before);
    EXPECT_FALSE(fs::exists(host + "/other"));
}

TEST_F(FileBrowserTest, AFolderThatCannotBeReadIsReportedAndLeft) {
    File("keep.txt");
    Folder("gone");
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(device);
    b.beforeOk = [&] { fs::remove_all(host + "/gone"); };
    EXPECT_EQ(RunDialog(b, "key Tab\nkey Home\nkey Enter\nanswer OK\nkey Escape\n"),
              platform::COMMAND_CANCEL);
    ASSERT_FALSE(session.Messages().empty());
    EXPECT_EQ(session.Messages().back(),
              platform::FromUtf8(host + "/gone") + u"\r\nThe folder cannot be read.");
    EXPECT_EQ(b.CurrentFolder(), device);
    EXPECT_EQ(b.seen.back(), (std::vector<std::u16string>{u"keep.txt|0|TXT File"}));
}

}  // namespace

namespace {

using platform::testing::ScopedEnv;

// Script text for a device or host path: every backslash doubled.
std::string Escaped(const std::u16string& text) {
    std::string out;
    // Going through UTF-8 bytes is sound, because the byte of a backslash does not occur inside a
    // longer UTF-8 sequence.
    for (char c : platform::ToUtf8(text))
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

TEST_F(FileBrowserTest, ATypedPathOpensThatFileOrGoesToThatFolder) {
    File("sub/x.cpp");
    File("top.txt");
    // With the test folder as home, "~/sub/x.cpp" leads to the file made above.
    ScopedEnv home("HOME", host.c_str());
    ScopedEnv docs("TESSEL_DOCUMENTS", "/nonexistent-documents");  // not HOME
    const std::u16string hostPath = platform::FromUtf8(host);
    const std::u16string parent = platform::HostToDevice(fs::path(host).parent_path().string());
    struct Case {
        std::u16string typed;
        std::u16string folder;  // where the dialog is afterwards
        std::u16string chosen;  // the path handed back; empty: the dialog stayed open
    };
    // The same file is named as a host path, from home, as a device path and relative to the
    // folder shown, with both kinds of slash. The last three cases name folders, which are entered
    // and not handed back.
    const Case cases[] = {
        {hostPath + u"/sub/x.cpp", Device("sub"), Device("sub/x.cpp")},
        {u"~/sub/x.cpp", Device("sub"), Device("sub/x.cpp")},
        {Device("sub") + u"\\x.cpp", Device("sub"), Device("sub/x.cpp")},
        {u"sub/x.cpp", Device("sub"), Device("sub/x.cpp")},
        {u"sub\\..\\top.txt", device, Device("top.txt")},
        {u"new.txt", device, Device("new.txt")},  // a new file in the folder shown
        {hostPath + u"/sub", Device("sub"), u""},
        {u"sub", Device("sub"), u""},
        {u"..", parent, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.typed));
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(device);
        // For a file the OK ends the dialog, so Escape has nothing left to close. For a folder the
        // dialog stays open, and Escape then ends it as cancelled.
        const int result =
            RunDialog(b, "set 1006 " + Escaped(c.typed) + "\nanswer OK\nkey Escape\n");
        EXPECT_EQ(b.CurrentFolder(), c.folder);
        EXPECT_EQ(result, c.chosen.empty() ? platform::COMMAND_CANCEL : platform::COMMAND_OK);
        std::u16string path;
        if (!c.chosen.empty()) {
            ASSERT_TRUE(b.GetChosenPath(path));
            EXPECT_EQ(path, c.chosen);
        }
    }
    // Checked once after the loop, since a message from any of the cases would still be in the
    // session.
    EXPECT_TRUE(session.Messages().empty());
}

TEST_F(FileBrowserTest, TypedPathsThatWouldNameAnotherFileAreRefused) {
    File("top.txt");
    // Deeper than this folder is from the root, so the ".." chain goes past it.
    std::string up;
    // A host folder /tmp/name holds two slashes, so four steps up are made: two reach the root and
    // two go beyond it.
    for (std::ptrdiff_t i = 0; i < 2 + std::count(host.begin(), host.end(), '/'); ++i)
        up += "..\\";
    const char* aboveRoot = "\r\nThis path goes above the root folder.";
    const char* notFolder = "\r\nThis folder was not found.";
    const char* otherHome =
        "\r\nOnly your own home folder can be named with ~ (type ~/ or the whole path).";
    struct Case {
        std::string typed;
        const char* message;  // after the typed text
    };
    // One step up from the root is refused just like a long chain, not quietly treated as the
    // root. A trailing slash or "\." marks the text as a folder, which top.txt is not.
    const Case cases[] = {
        {up + "x.txt", aboveRoot}, {"\\..\\x.txt", aboveRoot},
        {"top.txt/", notFolder},  // a file, typed as a folder
        {"top.txt\\.", notFolder}, {"nosuch/", notFolder},
        {"~root", otherHome},      {"~nosuchuser/x.txt", otherHome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = session.Messages().size();
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(device);
        // The second OK closes the refusal; the plain name typed afterwards must then land in the
        // folder shown.
        EXPECT_EQ(RunDialog(b, "set 1006 " + Escaped(platform::FromUtf8(c.typed)) +
                                   "\nanswer OK\nanswer OK\nset 1006 ok.txt\nanswer OK\n"),
                  platform::COMMAND_OK);
        // Exactly one more message: the refused text raised it, and ok.txt raised none.
        ASSERT_EQ(session.Messages().size(), before + 1);
        EXPECT_EQ(session.Messages().back(), platform::FromUtf8(c.typed + c.message));
        std::u16string path;
        ASSERT_TRUE(b.GetChosenPath(path));
        EXPECT_EQ(path, Device("ok.txt"));  // the folder shown, untouched by the refused text
    }
}

TEST_F(FileBrowserTest, DotDotFromMyDocumentsIsWhereUpGoes) {
    File("top.txt");
    Folder("docs");
    const std::string docsHost = host + "/docs";
    // \My Documents now stands for the host folder docs, whose parent is the test folder. Taken
    // purely as text, ".." would lead from \My Documents to the root.
    ScopedEnv docs("TESSEL_DOCUMENTS", docsHost.c_str());
    // Covers both kinds of slash relative to the folder shown, and a whole device path that passes
    // through \My Documents.
    for (const char* typed : {"..\\top.txt", "../top.txt", "\\My Documents\\..\\top.txt"}) {
        SCOPED_TRACE(typed);
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(u"\\My Documents");
        EXPECT_EQ(RunDialog(b, "set 1006 " + Escaped(platform::FromUtf8(typed)) +
                                   "\nanswer OK\nkey Escape\n"),
                  platform::COMMAND_OK);
        std::u16string path;
        ASSERT_TRUE(b.GetChosenPath(path));
        EXPECT_EQ(path, Device("top.txt"));  // not \top.txt at the root
    }
}

TEST_F(FileBrowserTest, DotFilesAndDotFoldersAreNotListed) {
    File(".profile");
    File(".git/config");
    File("shown.txt");
    Folder("src");
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.AddFilter(u"Text Files", u"*.txt");
    b.SetInitialFolder(device);
    // Changing the filter makes the dialog list again, so hidden names are tested under "*.*" and
    // under "*.txt". The .git folder matters for the second, as folders are listed whatever the
    // pattern.
    EXPECT_EQ(RunDialog(b, "set 1015 Text Files (*.txt)\nkey Escape\n"), platform::COMMAND_CANCEL);
    EXPECT_EQ(b.GetChosenFilter(), u"*.txt");
    // Without an entry the loop below would pass without checking anything.
    ASSERT_FALSE(b.seen.empty());
    // Both listings have the same rows, and Record may keep them as one entry. A dot name showing
    // up under either filter would add an entry that differs and fails here.
    for (const auto& rows : b.seen)
        EXPECT_EQ(rows, (std::vector<std::u16string>{u"src||Folder", u"shown.txt|0|TXT File"}));
}

TEST_F(FileBrowserTest, TheFolderIsShownAndUpFromMyDocumentsReachesItsHostParent) {
    Folder("docs/inner");
    const std::string docsHost = host + "/docs";
    ScopedEnv docs("TESSEL_DOCUMENTS", docsHost.c_str());
    const std::u16string hostDocs = platform::FromUtf8(host + "/docs");
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(u"\\My Documents");
    // Into inner by its typed name, up twice (to \My Documents, then to its
    // host parent), to the root, and back by the root's My Documents entry.
    EXPECT_EQ(RunDialog(b,
                        "set 1006 inner\nanswer OK\nanswer IDB_DIR_UP\nanswer IDB_DIR_UP\n"
                        "set 1006 \\\\\nanswer OK\nset 1006 My Documents\nanswer OK\n"
                        "key Escape\n"),
              platform::COMMAND_CANCEL);
    std::vector<std::pair<std::u16string, std::u16string>> visited;  // folder, label
    for (std::size_t i = 0; i < b.folders.size(); ++i)
        if (visited.empty() || visited.back().first != b.folders[i])
            visited.emplace_back(b.folders[i], b.labels[i]);
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"\\My Documents", hostDocs},  // the label as the host writes the folder
        {u"\\My Documents\\inner", hostDocs + u"/inner"},
        {u"\\My Documents", hostDocs},
        {device, platform::FromUtf8(host)},  // the host parent
        {u"", u"/"},
        {u"\\My Documents", hostDocs},
    };
    EXPECT_EQ(visited, expected);
    // The root lists My Documents among the host's folders.
    auto root = std::find(b.folders.begin(), b.folders.end(), u"");
    ASSERT_NE(root, b.folders.end());
    const auto& rootRows = b.seen[static_cast<std::size_t>(root - b.folders.begin())];
    EXPECT_EQ(std::count(rootRows.begin(), rootRows.end(), u"My Documents||Folder"), 1);
    EXPECT_NE(std::find(rootRows.begin(), rootRows.end(), u"tmp||Folder"), rootRows.end());
}

TEST_F(FileBrowserTest, ValuesThatCannotBeReadShowAsNothingAndUnusableNamesSaySo) {
    // On the host the backslash is an ordinary character, so this makes one file called a\b.txt in
    // open and not a folder a.
    File("open/a\\b.txt", 2);
    File("open/z.txt", 3);
    // Unlike Rows, this includes the date column, because the test is about values that are
    // missing there. It reads the live list, so it is called from the probe while the dialog is
    // up.
    auto cells = [](Browser& b) {
        std::vector<std::u16string> out;
        auto* list = b.ItemAs<platform::ListView>(IDC_BROWSER_LIST);
        for (int i = 0; i < list->ItemCount(); ++i)
            out.push_back(list->GetItemText(i, 0) + u"|" + list->GetItemText(i, 1) + u"|" +
                          list->GetItemText(i, 2) + u"|" + list->GetItemText(i, 3));
        return out;
    };
    // The marked first file skips the row that cannot be used.
    Browser open;
    open.AddFilter(u"All Files", u"*.*");
    open.SetInitialFolder(Device("open"));
    std::vector<std::u16string> shown;
    RunDialog(open, "key Escape\n", [&] { shown = cells(open); });
    ASSERT_EQ(shown.size(), 2u);
    // The ten characters are the seven of the name, a bar, the size 2 and another bar. The date
    // that follows varies, so the last column is checked by the end of the text.
    EXPECT_EQ(shown[0].substr(0, 10), u"a\\b.txt|2|");
    EXPECT_TRUE(shown[0].ends_with(u"|Name not usable"));
    EXPECT_TRUE(shown[1].starts_with(u"z.txt|3|"));
    EXPECT_EQ(open.names.front(), u"z.txt");

    // A folder that can be read but not searched, seen by a user without root's rights.
    platform::testing::TempFolder tmp;
    // The contents are made before the mode changes to 0444. That mode lets the names be read but
    // takes away the search right, without which nothing inside can be reached.
    tmp.MakeDir("blind");
    tmp.MakeDir("blind/sub");
    tmp.Write("blind/f.txt", "12345");
    ::chmod(tmp.Host("blind").c_str(), 0444);
    platform::testing::AsUnprivileged(tmp, [&] {
        Browser b;
        b.AddFilter(u"All Files", u"*.*");
        b.SetInitialFolder(platform::HostToDevice(tmp.Host("blind")));
        std::vector<std::u16string> rows;
        RunDialog(b, "key Escape\n", [&] { rows = cells(b); });
        // Size and date are empty and not 0 or a 1970 date, which would look like real values. The
        // names and the split into folders and files are still known.
        EXPECT_EQ(rows, (std::vector<std::u16string>{u"sub|||Folder", u"f.txt|||TXT File"}));
    });
}

TEST_F(FileBrowserTest, ColumnsShowTheirWholeTextsAndTheListFollowsAResize) {
    File("a-rather-long-file-name-that-the-device-column-would-cut.txt", 1234567);
    const platform::testing::ScopedEnv cLocale("LC_ALL", "C");
    // 12/28/26 12:59 PM local time: the widest date text there is.
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 28;
    when.tm_hour = 12;
    when.tm_min = 59;
    when.tm_isdst = -1;
    const std::time_t t = std::mktime(&when);
    const std::string file = host + "/a-rather-long-file-name-that-the-device-column-would-cut.txt";
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    Browser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(device);
    std::vector<int> needed, widths;
    platform::Rect listAfter, client, window;
    auto note = [&] {
        auto* list = b.ItemAs<platform::ListView>(IDC_BROWSER_LIST);
        needed.clear();
        widths.clear();
        for (int c = 0; c < 4; ++c) {
            needed.push_back(list->GetFont().TextExtent(list->GetItemText(0, c)).width);
            widths.push_back(list->ColumnWidth(c));
        }
        listAfter = list->WindowRect();
        client = b.ClientRect();
        window = b.WindowRect();
    };
    b.beforeOk = note;
    // On a window larger than the device's screen the browser takes half its
    // width and two thirds of its height, and follows it.
    EXPECT_EQ(RunDialog(b, "resize 1280 800\nanswer OK\nresize 480 640\n"), platform::COMMAND_OK);
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_EQ(CFileBrowserDialog::DateText(t), u"12/28/26 12:59 PM");
    for (int c = 1; c < 4; ++c)  // the name column also holds the row's image
        EXPECT_GE(widths[c], needed[c] + 4) << c;
    EXPECT_GE(widths[0], needed[0] + 4 + 16);
    EXPECT_EQ(window, (platform::Rect::FromSize({320, 133}, {640, 533})));
    EXPECT_EQ(listAfter.right, client.right - 4);
    EXPECT_EQ(listAfter.bottom, client.bottom - 4);
}

// Watches a long listing: what each slice left on the screen.
class SlicedBrowser : public CFileBrowserDialog {
  public:
    struct Slice {
        bool working = false;
        int rows = 0;
        bool progressShown = false;
        std::u16string progress;
    };
    std::vector<Slice> slices;
    std::vector<std::u16string> firstNames;  // the first rows when the dialog closed
    Slice Now() const {
        auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
        auto* progress = Item(IDC_BROWSER_PROGRESS);
        return {Working(), list->ItemCount(), progress->IsVisible(), progress->Text()};
    }

  protected:
    bool OnInitDialog() override {
        const bool r = CFileBrowserDialog::OnInitDialog();
        slices.push_back(Now());
        return r;
    }
    void OnTimer(int timerId) override {
        CFileBrowserDialog::OnTimer(timerId);
        slices.push_back(Now());
    }
    void OnCancel() override {
        auto* list = ItemAs<platform::ListView>(IDC_BROWSER_LIST);
        for (int row = 0; row < std::min(list->ItemCount(), 400); ++row)
            firstNames.push_back(list->GetItemText(row, 0));
        CFileBrowserDialog::OnCancel();
    }
};

// More entries than the dialog reads before it shows.
constexpr int kManyFiles = 5000;

TEST_F(FileBrowserTest, ABigFolderShowsItsRowsAndProgressWhileTheDialogAnswers) {
    const Browser::Geometry g = Probe();
    for (int i = 0; i < kManyFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f_%04d.txt", i);
        File(name, static_cast<std::uintmax_t>(i % 7));
    }
    SlicedBrowser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(device);
    // Keys and a click on "Size" while the folder is read; then time for the rest.
    const int result =
        RunDialog(b,
                  "expect-text Listing...\ntype abc\nexpect-text abc\nexpect-text Listing...\n"
                  "press " +
                      At(g, -1, 1) + "\nrelease " + At(g, -1, 1) +
                      "\nwait 100000\nexpect-text abc\nkey Escape\n");
    EXPECT_EQ(result, platform::COMMAND_CANCEL);
    ASSERT_GE(b.slices.size(), 2u);
    // Open at once with the rows read first and the progress under them.
    EXPECT_TRUE(b.slices.front().working);
    EXPECT_GT(b.slices.front().rows, 0);
    EXPECT_LT(b.slices.front().rows, kManyFiles);
    EXPECT_TRUE(b.slices.front().progressShown);
    EXPECT_EQ(b.slices.front().progress.substr(0, 11), u"Listing... ");
    for (std::size_t i = 1; i < b.slices.size(); ++i)
        EXPECT_GE(b.slices[i].rows, b.slices[i - 1].rows);  // rows are only added
    // Then every row, sorted by size as clicked (names in order among equal
    // sizes), and the progress gone.
    EXPECT_FALSE(b.slices.back().working);
    EXPECT_EQ(b.slices.back().rows, kManyFiles);
    EXPECT_FALSE(b.slices.back().progressShown);
    EXPECT_FALSE(b.Listing().Stopped());
    EXPECT_EQ(b.SortColumn(), 1);
    std::vector<std::u16string> expected;
    for (int size = 0; size < 7 && expected.size() < b.firstNames.size(); ++size)
        for (int i = size; i < kManyFiles && expected.size() < b.firstNames.size(); i += 7) {
            char name[32];
            std::snprintf(name, sizeof name, "f_%04d.txt", i);
            expected.push_back(platform::FromUtf8(name));
        }
    EXPECT_EQ(b.firstNames, expected);
}

TEST_F(FileBrowserTest, EscapeWhileABigFolderIsReadClosesTheDialogAndEndsTheWork) {
    for (int i = 0; i < kManyFiles; ++i)
        File("g" + std::to_string(i));
    SlicedBrowser b;
    b.AddFilter(u"All Files", u"*.*");
    b.SetInitialFolder(device);
    EXPECT_EQ(RunDialog(b, "key Escape\n"), platform::COMMAND_CANCEL);
    EXPECT_TRUE(b.Listing().Stopped());
    EXPECT_FALSE(b.Working());
    EXPECT_LT(b.Listing().Count(), static_cast<std::size_t>(kManyFiles));
    EXPECT_EQ(b.slices.size(), 1u);  // no slice ran after it
}

}  // namespace
