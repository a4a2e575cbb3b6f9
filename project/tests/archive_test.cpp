/*
 * Checks the project file's byte format in both directions: objects are stored and compared with
 * byte strings spelled out here, and such strings are loaded and the objects or failure kinds
 * checked. The byte helpers do not use the archive, so a mistake made alike in storing and loading
 * still shows. Many expected bytes rest on one numbering rule: classes and objects share a single
 * count from 1, in order of first appearance. A reference to a known class is its number with the
 * top bit set, and one to an object is the plain number.
 */
#include "project/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system/codepage.h"
#include "project/mapstringtostring.h"
#include "project/oblist.h"
#include "project/projectfile.h"
#include "project/projectmanager.h"

namespace {

using namespace std::string_literals;

// Little byte-building helpers, written independently of the archive.
std::string W(std::uint16_t v) {
    // Low byte first: 0x8005 becomes 05 80.
    return {char(v & 0xFF), char(v >> 8)};
}
std::string D(std::uint32_t v) {
    // The low word goes first, so the four bytes run from lowest to highest.
    return W(std::uint16_t(v)) + W(std::uint16_t(v >> 16));
}
std::string Text(std::u16string_view s) {  // marked UTF-16, length below 255
    std::string out = "\xFF\xFE\xFF";
    // One byte holds the length in UTF-16 units, not bytes; 255 would announce a longer length
    // form instead.
    out += char(s.size());
    for (char16_t c : s)
        out += W(c);
    return out;
}
// Introduces a class at its first appearance: the tag 0xFFFF, the schema, the name's length and
// the name without a closing zero. The object's own content follows directly, and later objects of
// the class use its number instead.
std::string ClassRecord(std::uint16_t schema, std::string_view name) {
    return W(0xFFFF) + W(schema) + W(std::uint16_t(name.size())) + std::string(name);
}

std::string Store(const CObject& object) {
    MemoryArchiveStream stream;
    CArchive archive(CArchive::Direction::Storing, stream);
    archive.StoreObject(&object);
    // Closed before the bytes are taken, so that whatever the archive still holds has reached the
    // stream.
    archive.Close();
    return stream.Bytes();
}

// Loads one object of any class; the failure kind, or None.
ArchiveFailure LoadAny(const std::string& bytes, std::unique_ptr<CObject>* out = nullptr,
                       std::span<const CRuntimeClass* const> extra = {}) {
    MemoryArchiveStream stream(bytes);
    CArchive archive(CArchive::Direction::Loading, stream, extra);
    try {
        // Null asks for no particular class, which lets the tests load lists and maps at the root,
        // where a project file needs a ProjectManager.
        auto object = archive.LoadObject(nullptr);
        if (out)
            *out = std::move(object);
    } catch (const CArchiveException& e) {
        return e.Cause();
    }
    return ArchiveFailure::None;
}

// Goes through the project file's own entry point and returns the failure kind. Each call also
// checks that a project comes back exactly when no failure is reported.
ArchiveFailure LoadProject(const std::string& bytes) {
    ArchiveFailure failure = ArchiveFailure::None;
    auto project = LoadProjectBytes(bytes, &failure);
    EXPECT_EQ(project == nullptr, failure != ArchiveFailure::None);
    return failure;
}

// The bytes up to the item count. They use up numbers 1 to 4: project class, project, list class,
// list. The first item's class is therefore 5.
std::string ProjectHeader(std::uint16_t schema = 2) {
    return ClassRecord(schema, "ProjectManager") + ClassRecord(0, "CObList");
}
const std::string kItemClass = ClassRecord(1, "CProjectItem");
const std::string kMapClass = ClassRecord(0, "CMapStringToString");

// A map's content after its class tag: the count 3, then key and value in turn. The keys stand in
// the map's iteration order, which comes from their hash buckets, so they cannot be rearranged
// here for looks.
std::string ItemMapBody(std::u16string_view group, std::u16string_view path,
                        std::u16string_view name) {
    return W(3) + Text(u"Groupname") + Text(group) + Text(u"Pathname") + Text(path) +
           Text(u"Filename") + Text(name);
}

// A complete file with one item at top level: header, item count, item class, the map inside the
// item, then project path and folder. The truncation test uses byte positions within it, so a
// change here moves those too.
std::string WorkedExample() {
    return ProjectHeader() + W(1) + kItemClass + kMapClass +
           ItemMapBody(u"", u"\\My Documents\\src\\main.cpp", u"main.cpp") +
           Text(u"\\My Documents\\demo.csp") + Text(u"\\My Documents\\");
}

TEST(ArchiveProjectFile, WorkedExampleBothWays) {
    ProjectManager project;
    project.SetProjectPath(u"\\My Documents\\demo.csp");
    // AddFile derives the shown name "main.cpp" from the path and leaves the group empty, which
    // the expected bytes spell out.
    project.AddFile(u"\\My Documents\\src\\main.cpp");
    std::string bytes;
    ASSERT_TRUE(StoreProjectBytes(project, bytes));
    EXPECT_EQ(bytes.size(), 301u);
    EXPECT_EQ(bytes, WorkedExample());

    auto loaded = LoadProjectBytes(WorkedExample());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetProjectPath(), u"\\My Documents\\demo.csp");
    EXPECT_EQ(loaded->GetProjectFolder(), u"\\My Documents\\");
    ASSERT_EQ(loaded->ItemCount(), 1u);
    EXPECT_EQ(loaded->ItemAt(0).Pathname(), u"\\My Documents\\src\\main.cpp");
    EXPECT_EQ(loaded->ItemAt(0).Filename(), u"main.cpp");
    // Starts with a text that is not the answer, so the check below proves that the empty group
    // was really written to it.
    std::u16string group = u"x";
    EXPECT_TRUE(loaded->ItemAt(0).GetGroupname(group));
    EXPECT_EQ(group, u"");
}

// The first item uses numbers 5 to 8: item class, item, map class, map. The second item therefore
// names its classes as 0x8005 and 0x8007 and repeats neither class record.
TEST(ArchiveProjectFile, SecondItemUsesClassIndexes) {
    ProjectManager project;
    project.SetProjectPath(u"\\p.csp");
    project.AddFile(u"\\a.c");
    project.AddFile(u"\\b.c");
    std::string bytes;
    ASSERT_TRUE(StoreProjectBytes(project, bytes));
    std::string expected = ProjectHeader() + W(2) + kItemClass + kMapClass +
                           ItemMapBody(u"", u"\\a.c", u"a.c") + W(0x8005) + W(0x8007) +
                           ItemMapBody(u"", u"\\b.c", u"b.c") + Text(u"\\p.csp") + Text(u"\\");
    EXPECT_EQ(bytes, expected);
    auto loaded = LoadProjectBytes(bytes);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->ItemCount(), 2u);
    EXPECT_EQ(loaded->ItemAt(1).Pathname(), u"\\b.c");
}

// With no items the count 0 is followed at once by the path, and the item and map classes do not
// appear in the file.
TEST(ArchiveProjectFile, EmptyProjectIsCountZero) {
    ProjectManager project;
    project.SetProjectPath(u"\\e.csp");
    std::string bytes;
    ASSERT_TRUE(StoreProjectBytes(project, bytes));
    EXPECT_EQ(bytes, ProjectHeader() + W(0) + Text(u"\\e.csp") + Text(u"\\"));
    auto loaded = LoadProjectBytes(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ItemCount(), 0u);
}

TEST(ArchiveEncoding, LengthAndCountThresholds) {
    struct Case {
        const char* what;
        std::uint32_t value;
        std::string prefix;  // the bytes before the content
    };
    // Lengths up to 254 take one byte, up to 65533 the byte FF and a word, and beyond that FF, the
    // word 0xFFFF and a double word. 65534 cannot use the word form because FF followed by 0xFFFE
    // is the UTF-16 mark itself. The empty case needs the s suffix, or its zero byte would end the
    // string.
    const std::vector<Case> texts = {
        {"empty", 0, "\xFF\xFE\xFF\x00"s},
        {"254", 254, "\xFF\xFE\xFF\xFE"},
        {"255", 255, "\xFF\xFE\xFF\xFF" + W(0x00FF)},
        {"65533", 65533, "\xFF\xFE\xFF\xFF" + W(0xFFFD)},
        {"65534", 65534, "\xFF\xFE\xFF\xFF" + W(0xFFFF) + D(0xFFFE)},
        {"70000", 70000, "\xFF\xFE\xFF\xFF" + W(0xFFFF) + D(70000)},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.what);
        // The last unit differs from the rest, so checking the final two bytes shows that the
        // content ends where it should.
        std::u16string text(c.value, u'\x263A');
        if (!text.empty())
            text.back() = u'z';
        MemoryArchiveStream out;
        CArchive store(CArchive::Direction::Storing, out);
        store.StoreText(text);
        store.Close();
        const std::string& bytes = out.Bytes();
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * text.size());
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix);
        if (!text.empty()) {
            EXPECT_EQ(bytes.substr(bytes.size() - 2), W(u'z'));
        }
        MemoryArchiveStream in(bytes);
        CArchive load(CArchive::Direction::Loading, in);
        EXPECT_EQ(load.LoadText(), text);
        // Nothing may be left over: a length read too short would put whatever follows in a file
        // out of step.
        EXPECT_EQ(load.Remaining(), 0u);
    }
    // Counts switch form one value later than texts: 65534 still fits the plain word, and 65535 is
    // the first to need 0xFFFF and a double word.
    const std::vector<Case> counts = {
        {"0", 0, W(0)},
        {"65534", 65534, W(0xFFFE)},
        {"65535", 65535, W(0xFFFF) + D(0xFFFF)},
        {"big", 0x12345678, W(0xFFFF) + D(0x12345678)},
    };
    for (const Case& c : counts) {
        SCOPED_TRACE(c.what);
        MemoryArchiveStream out;
        CArchive store(CArchive::Direction::Storing, out);
        store.StoreCount(c.value);
        store.Close();
        EXPECT_EQ(out.Bytes(), c.prefix);
        MemoryArchiveStream in(out.Bytes());
        CArchive load(CArchive::Direction::Loading, in);
        EXPECT_EQ(load.LoadCount(), c.value);
    }
}

// Without the FF FE FF mark a text is a length and single bytes, with the same one-byte, word and
// double-word length forms. The loader also takes a longer form than needed, such as a word for
// the length 4.
TEST(ArchiveEncoding, UnmarkedTextsAreEightBit) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    // The literal "\x03" is kept apart from "abc" because a, b and c are hex digits and would be
    // read as part of the escape.
    const std::vector<Case> cases = {
        {"\x03"
         "abc",
         u"abc"},
        {"\x03"
         "a\0c"s,
         u"a"},  // the conversion ends at a zero byte
        {"\xFF" + W(4) + "wxyz", u"wxyz"},
        {"\xFF" + W(0xFFFF) + D(2) + "hi", u"hi"},
        {"\x00"s, u""},
    };
    for (const Case& c : cases) {
        MemoryArchiveStream in(c.bytes);
        CArchive load(CArchive::Direction::Loading, in);
        EXPECT_EQ(load.LoadText(), c.text);
        // Also holds for the text cut at its zero byte: three bytes are consumed though one
        // character comes out.
        EXPECT_EQ(load.Remaining(), 0u);
    }
}

TEST(ArchiveEncoding, MapOrderFollowsBuckets) {
    // "a" and "r" share bucket 12, "b" has bucket 13.
    ASSERT_EQ(StringMapBucket(u"a"), 12u);
    ASSERT_EQ(StringMapBucket(u"r"), 12u);
    ASSERT_EQ(StringMapBucket(u"b"), 13u);
    CMapStringToString map;
    map.SetAt(u"b", u"1");
    map.SetAt(u"a", u"2");
    map.SetAt(u"r", u"3");
    map.SetAt(u"a", u"4");  // keeps its place
    // Bucket 12 comes before 13, and within it "r" comes before "a" because it was added later.
    // Setting "a" again changed its value to 4 but did not move it to the front.
    std::string expected = kMapClass + W(3) + Text(u"r") + Text(u"3") + Text(u"a") + Text(u"4") +
                           Text(u"b") + Text(u"1");
    EXPECT_EQ(Store(map), expected);

    // On loading, a key given twice keeps the later value.
    std::unique_ptr<CObject> object;
    ASSERT_EQ(
        LoadAny(kMapClass + W(2) + Text(u"k") + Text(u"old") + Text(u"k") + Text(u"new"), &object),
        ArchiveFailure::None);
    auto& loaded = static_cast<CMapStringToString&>(*object);
    std::u16string value;
    EXPECT_EQ(loaded.GetCount(), 1u);
    EXPECT_TRUE(loaded.Lookup(u"k", value));
    EXPECT_EQ(value, u"new");
}

// Runs the map beside a plain vector that applies the same rules in the simplest way, then
// compares order, count and values. Growing to 400 keys builds the index at 9 entries and rebuilds
// it at 33 and 129, so lookups are tried across several index sizes.
TEST(ArchiveEncoding, LargeMapKeepsOrderAndLookups) {
    // Past a handful of keys the map searches through an index; the order,
    // replacement and removal rules stay those of the 17 chains.
    CStringMap<int> map;
    std::vector<std::pair<std::u16string, int>> added;  // in order of addition
    // 7919 shares no factor with 400, so 400 steps in a row give 400 different keys in scattered
    // order. Steps 400 to 599 repeat the keys of steps 0 to 199 and replace their values.
    auto key = [](int i) { return u"k" + platform::FromUtf8(std::to_string(i * 7919 % 400)); };
    for (int i = 0; i < 600; ++i) {
        std::u16string k = key(i);
        auto it = std::find_if(added.begin(), added.end(), [&](auto& e) { return e.first == k; });
        if (it == added.end())
            added.emplace_back(k, i);
        else
            it->second = i;
        map.SetAt(k, i);
    }
    // The 200 keys removed are all different, so 200 stay, still enough for the map to keep its
    // index. Each removal shifts later entries down, and a stale entry number would show up in the
    // lookups below.
    for (int i = 0; i < 600; i += 3) {
        std::u16string k = key(i);
        auto it = std::find_if(added.begin(), added.end(), [&](auto& e) { return e.first == k; });
        EXPECT_EQ(map.RemoveKey(k), it != added.end());
        if (it != added.end())
            added.erase(it);
    }
    EXPECT_FALSE(map.RemoveKey(u"absent"));
    // Rebuilds the order from its definition: buckets ascending, and the vector walked backwards
    // so that the latest key comes first.
    std::vector<std::pair<std::u16string, int>> expected;
    for (std::uint32_t bucket = 0; bucket < kStringMapBuckets; ++bucket) {
        for (auto it = added.rbegin(); it != added.rend(); ++it) {
            if (StringMapBucket(it->first) == bucket)
                expected.push_back(*it);
        }
    }
    std::vector<std::pair<std::u16string, int>> seen;
    map.ForEach([&](const std::u16string& k, int v) { seen.emplace_back(k, v); });
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(map.GetCount(), added.size());
    for (const auto& [k, v] : added) {
        int value = -1;
        EXPECT_TRUE(map.Lookup(k, value));
        EXPECT_EQ(value, v);
    }
    // The remainder by 400 never exceeds 399, so "k400" was never added.
    int value = 0;
    EXPECT_FALSE(map.Lookup(u"k400", value));
}

TEST(ArchiveEncoding, LongFormsBeyondShortIndexes) {
    // 32770 empty lists push the map class's index past 0x7FFE, so the second
    // map is introduced by the long form 0x7FFF, 0x80000000 | index.
    CObList list;
    const int lists = 32770;
    for (int i = 0; i < lists; ++i)
        list.AddTail(std::make_unique<CObList>());
    // Two maps are needed: the first brings the class record, and the second can refer to it by
    // number.
    list.AddTail(std::make_unique<CMapStringToString>());
    list.AddTail(std::make_unique<CMapStringToString>());
    std::string bytes = Store(list);
    // Root list: class 1, object 2; element lists: 3 .. 32772; map class 32773.
    const std::uint32_t mapClass = 2 + lists + 1;
    std::string tail = kMapClass + W(0) + W(0x7FFF) + D(0x80000000u | mapClass) + W(0);
    ASSERT_GE(bytes.size(), tail.size());
    // The end alone is compared; the many empty lists before it are covered by loading the whole
    // again.
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    std::unique_ptr<CObject> object;
    ASSERT_EQ(LoadAny(bytes, &object), ArchiveFailure::None);
    auto& loaded = static_cast<CObList&>(*object);
    ASSERT_EQ(loaded.GetCount(), std::size_t(lists + 2));
    // The last element is the map named through the long form, so its class shows that the number
    // was resolved correctly.
    EXPECT_TRUE(loaded.GetAt(lists + 1)->IsKindOf(CMapStringToString::Class()));
}

// Records the schema it was loaded under.
class SchemaProbe : public CObject {
  public:
    const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
    static const CRuntimeClass* Class() {
        static const CRuntimeClass cls{
            "SchemaProbe", 7, true,
            []() -> std::unique_ptr<CObject> { return std::make_unique<SchemaProbe>(); },
            CObject::Class()};
        return &cls;
    }
    // Asks twice on purpose: taking the schema uses it up, and the second call must give
    // 0xFFFFFFFF.
    void Transfer(CArchive& archive) override {
        first = archive.TakeObjectSchema();
        second = archive.TakeObjectSchema();
    }
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

TEST(ArchiveSchemas, VersionableSchemaIsRemembered) {
    const CRuntimeClass* extra[] = {SchemaProbe::Class()};
    // A list of two probes stored under schema 5; the second comes by class index.
    std::string bytes =
        ClassRecord(0, "CObList") + W(2) + ClassRecord(5, "SchemaProbe") + W(0x8003);
    std::unique_ptr<CObject> object;
    ASSERT_EQ(LoadAny(bytes, &object, extra), ArchiveFailure::None);
    auto& list = static_cast<CObList&>(*object);
    for (std::size_t i = 0; i < 2; ++i) {
        auto& probe = static_cast<SchemaProbe&>(*list.GetAt(i));
        EXPECT_EQ(probe.first, 5u);
        EXPECT_EQ(probe.second, 0xFFFFFFFFu);
    }
}

TEST(ArchiveSchemas, ProjectSchemas) {
    // An empty project's remaining bytes: item count, path and folder.
    std::string rest = W(0) + Text(u"\\p.csp") + Text(u"\\");
    // A newer project schema loads, since ProjectManager::Transfer refuses just those below 2.
    // Items and lists are stricter: the cases below give each a schema one above its own and
    // expect a refusal.
    EXPECT_EQ(LoadProject(ProjectHeader(3) + rest), ArchiveFailure::None);
    EXPECT_EQ(LoadProject(ProjectHeader(1) + rest), ArchiveFailure::BadSchema);
    EXPECT_EQ(LoadProject(ProjectHeader(0) + rest), ArchiveFailure::BadSchema);
    std::string item2 = ProjectHeader() + W(1) + ClassRecord(2, "CProjectItem") + kMapClass + W(0) +
                        Text(u"\\p.csp") + Text(u"\\");
    EXPECT_EQ(LoadProject(item2), ArchiveFailure::BadSchema);
    std::string list1 = ClassRecord(2, "ProjectManager") + ClassRecord(1, "CObList") + rest;
    EXPECT_EQ(LoadProject(list1), ArchiveFailure::BadSchema);
}

// Cuts the worked example at each possible length, from nothing to one byte short. None of these
// may load, and the failure kind depends on where the cut falls.
TEST(ArchiveFailures, TruncatedFileFailsWherever) {
    const std::string full = WorkedExample();
    // Byte ranges of the four class names: a short name read is bad class.
    const std::pair<std::size_t, std::size_t> names[] = {{6, 20}, {26, 33}, {41, 53}, {59, 77}};
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        ArchiveFailure expected = ArchiveFailure::EndOfFile;
        for (auto [from, to] : names) {
            if (length >= from && length < to)
                expected = ArchiveFailure::BadClass;
        }
        EXPECT_EQ(LoadProject(full.substr(0, length)), expected);
    }
}

TEST(ArchiveFailures, DamagedReferences) {
    // Starts with an item count of 0. Cases that write their own count and element use substr(2)
    // to drop it and keep just the path and folder.
    const std::string pmRest = W(0) + Text(u"\\p.csp") + Text(u"\\");
    struct Case {
        const char* what;
        std::string bytes;
        ArchiveFailure failure;
    };
    // After ProjectHeader, 1 and 3 are classes, 2 is the project and 4 the list being loaded. So
    // 0x8002 asks for a class and finds an object, 0x0001 does the reverse, and 0x0004 puts the
    // list inside itself. Numbers that do not fit give BadIndex; a readable object of the wrong
    // kind, or a null, gives BadClass.
    const std::vector<Case> cases = {
        {"object index not given", W(0x0005), ArchiveFailure::BadIndex},
        {"class index not given", W(0x8001), ArchiveFailure::BadIndex},
        {"class index 0", W(0x8000), ArchiveFailure::BadIndex},
        {"long class index 0", W(0x7FFF) + D(0x80000000u), ArchiveFailure::BadIndex},
        {"long index far away", W(0x7FFF) + D(0x7FFFFFFF), ArchiveFailure::BadIndex},
        {"null root", W(0), ArchiveFailure::BadClass},
        {"list at the root", ClassRecord(0, "CObList") + W(0), ArchiveFailure::BadClass},
        {"unknown class", ClassRecord(2, "ProjectMangler") + pmRest, ArchiveFailure::BadClass},
        {"name of 64 bytes", ClassRecord(2, std::string(64, 'P')), ArchiveFailure::BadClass},
        {"base class", ClassRecord(0, "CObject"), ArchiveFailure::BadClass},
        {"items not a list", ClassRecord(2, "ProjectManager") + kMapClass + pmRest,
         ArchiveFailure::BadClass},
        {"class index naming an object",
         ProjectHeader() + W(1) + W(0x8002) + Text(u"\\p") + Text(u"\\"), ArchiveFailure::BadIndex},
        {"list holding itself", ProjectHeader() + W(1) + W(0x0004) + Text(u"\\") + Text(u"\\"),
         ArchiveFailure::BadIndex},
        {"index given to a class", ProjectHeader() + W(1) + W(0x0001) + Text(u"\\") + Text(u"\\"),
         ArchiveFailure::BadIndex},
        {"null item", ProjectHeader() + W(1) + W(0) + Text(u"\\") + Text(u"\\"),
         ArchiveFailure::BadClass},
        {"list element not an item", ProjectHeader() + W(1) + kMapClass + W(0) + pmRest.substr(2),
         ArchiveFailure::BadClass},
        {"item with a null map", ProjectHeader() + W(1) + kItemClass + W(0) + pmRest.substr(2),
         ArchiveFailure::BadClass},
        {"item holding a list",
         ProjectHeader() + W(1) + kItemClass + W(0x8003) + W(0) + pmRest.substr(2),
         ArchiveFailure::BadClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadProject(c.bytes), c.failure);
    }
}

// The sizes promise far more than the few bytes that follow, and the answer must be an early end
// of file, not an attempt to reserve the memory. A UTF-16 length of 0xFFFFFFF0 doubled to bytes no
// longer fits 32 bits, so that calculation is tried as well.
TEST(ArchiveFailures, HostileSizesFailBeforeAllocating) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"list count", ClassRecord(0, "CObList") + W(0xFFFF) + D(0xFFFFFFFF) + W(0)},
        {"map count", kMapClass + W(0xFFFF) + D(0x7FFFFFFF) + "\0\0"s},
        {"text length", kMapClass + W(1) + "\xFF\xFE\xFF\xFF" + W(0xFFFF) + D(0xFFFFFFF0)},
        {"8-bit text length", kMapClass + W(1) + "\xFF" + W(0xFFFF) + D(0xFFFFFFF0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadAny(c.bytes), ArchiveFailure::EndOfFile);
    }
}

TEST(ArchiveFailures, NestingIsBounded) {
    // Builds lists one inside the other, the innermost empty. Depth 3 gives the class record, then
    // 1 and 0x8001 twice, then 0.
    auto nested = [](int depth) {
        std::string bytes = ClassRecord(0, "CObList");
        for (int i = 1; i < depth; ++i)
            bytes += W(1) + W(0x8001);
        return bytes + W(0);
    };
    EXPECT_EQ(LoadAny(nested(CArchive::kMaxDepth)), ArchiveFailure::None);
    EXPECT_EQ(LoadAny(nested(CArchive::kMaxDepth + 1)), ArchiveFailure::TooDeep);
    // Loading nests one call deeper per level, so the limit has to stop this input long before its
    // end.
    EXPECT_EQ(LoadAny(nested(100000)), ArchiveFailure::TooDeep);
}

class FailingStream : public ArchiveStream {
  public:
    bool Read(void*, std::size_t, std::size_t& got) override {
        got = 0;
        return false;
    }
    std::uint64_t Remaining() const override { return 0; }
    // Adds first and compares afterwards, so the write that brings the total to 5000 already
    // fails, as do those after it.
    bool Write(const void*, std::size_t size) override { return (written += size) < 5000; }
    std::size_t written = 0;
};

TEST(ArchiveFailures, WriteErrorIsThrown) {
    FailingStream stream;
    CArchive archive(CArchive::Direction::Storing, stream);
    std::u16string big(3000, u'x');
    // One text is 6 bytes of prefix and 6000 of content, which is past the limit by itself. The
    // block covers both stores and Close, as the test does not fix which call reports the error.
    EXPECT_THROW(
        {
            archive.StoreText(big);
            archive.StoreText(big);
            archive.Close();
        },
        CArchiveException);
}

}  // namespace
