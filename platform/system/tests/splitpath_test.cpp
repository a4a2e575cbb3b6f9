/*
 * Checks how a path is cut into folder, name and extension, and the two helpers that read or drop
 * only the extension. A table runs SplitPath over paths with dot components, mixed separators,
 * quotes and missing pieces. The later tests cover what the table cannot: an empty path, null
 * outputs, very long pieces, and dots that belong to a folder.
 */
#include "platform/system/splitpath.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct SplitCase {
    std::u16string path;
    std::u16string folder, name, extension;
};

TEST(SplitPath, Table) {
    const SplitCase cases[] = {
        {u"\\My Documents\\main.cpp", u"\\My Documents\\", u"main", u"cpp"},
        {u"\\a\\..\\b\\c.cpp", u"\\a\\b\\", u"c", u"cpp"},  // "..\" removed
        {u"\\a\\.\\c.h", u"\\a\\", u"c", u"h"},             // ".\" removed
        {u"..\\..\\x\\y.txt", u"x\\", u"y", u"txt"},
        {u"\\a/b/c.txt", u"\\a/b/", u"c", u"txt"},    // '/' ends the folder
        {u"dev:file.txt", u"dev:", u"file", u"txt"},  // so does ':'
        {u"\\x\\archive.tar.gz", u"\\x\\", u"archive.tar", u"gz"},
        {u"\\x\\noext", u"\\x\\", u"noext", u""},
        {u"\\x\\trailing.", u"\\x\\", u"trailing", u""},
        {u"\\x\\.profile", u"\\x\\", u"", u"profile"},
        {u"\\dir.d\\file", u"\\dir.d\\", u"file", u""},  // a folder's dot is no extension
        {u"\\v1.0\\demo.x", u"\\v1.0\\", u"demo", u"x"},
        {u"\\v1.\\demo.x", u"\\v1.\\", u"demo", u"x"},  // a name's last dot stays
        {u"\\v1..\\...\\demo.x", u"\\v1..\\...\\", u"demo", u"x"},
        {u"\\folder\\", u"\\folder\\", u"", u""},
        {u"plain", u"", u"plain", u""},
        {u"\"\\a\\b.csp\"", u"\"\\a\\", u"b", u"csp\""},  // quotes stay
    };
    for (const SplitCase& c : cases) {
        // The outputs start as "?" so that a piece SplitPath leaves unwritten fails the comparison
        // even where the expected text is empty, as for the extension of "\x\noext".
        std::u16string folder = u"?", name = u"?", ext = u"?";
        SplitPath(c.path, &folder, &name, &ext);
        // Narrowed unit by unit, which is enough for the failure message because the table's paths
        // are plain ASCII.
        std::string where(c.path.begin(), c.path.end());
        EXPECT_EQ(folder, c.folder) << where;
        EXPECT_EQ(name, c.name) << where;
        EXPECT_EQ(ext, c.extension) << where;
    }
}

TEST(SplitPath, EmptyPathWritesNothingAndNullOutputsAreSkipped) {
    std::u16string folder = u"keep", name = u"keep", ext = u"keep";
    SplitPath(u"", &folder, &name, &ext);
    // One comparison covers all three outputs: had any been cleared, the joined text would be
    // shorter than three times "keep".
    EXPECT_EQ(folder + name + ext, u"keepkeepkeep");
    SplitPath(u"\\a\\b.c", nullptr, &name, nullptr);
    EXPECT_EQ(name, u"b");
    SplitPath(u"\\a\\b.c", nullptr, nullptr, nullptr);
}

TEST(SplitPath, LongOutputsAreNeverCut) {
    // A folder cut to a prefix would name another folder.
    std::u16string longFolder = u"\\" + std::u16string(300, u'f') + u"\\";
    std::u16string longName(100, u'n');
    std::u16string longExt(300, u'e');
    std::u16string folder, name, ext;
    SplitPath(longFolder + longName + u"." + longExt, &folder, &name, &ext);
    EXPECT_EQ(folder, longFolder);
    EXPECT_EQ(name, longName);
    EXPECT_EQ(ext, longExt);
}

TEST(ExtensionOf, TextAfterTheLastDotOfTheLastComponent) {
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"\\a\\b.CPP", u"CPP"},  {u"\\a.b\\c", u""},
        {u"\\a\\b", u""},         {u"x.", u""},
        {u"\"p.vcp\"", u"vcp\""}, {u"/v1.0/demo", u""},
        {u"dev:a.b", u"b"},       {u"\\v1.0\\x.tar.gz", u"gz"},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(ExtensionOf(path), extension) << std::string(path.begin(), path.end());
}

TEST(WithoutExtension, OnlyTheLastComponentsExtensionGoes) {
    // The only dot lies in the folder, so cutting at the last dot of the whole text would wrongly
    // give "\v1".
    EXPECT_EQ(WithoutExtension(u"\\v1.0\\demo"), u"\\v1.0\\demo");
    EXPECT_EQ(WithoutExtension(u"\\v1.0\\demo.txt"), u"\\v1.0\\demo");
    // A dot with nothing after it goes too, although the extension it starts is empty.
    EXPECT_EQ(WithoutExtension(u"\\a\\b."), u"\\a\\b");
}

}  // namespace
}  // namespace platform
