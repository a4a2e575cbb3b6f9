// Paste, Replace and Replace All that run out of memory part-way: every
// allocation in turn is made to fail, and each time the command either
// completes or leaves text, history, modified mark and selection exactly as
// they were, with one message. This binary's own operator new fails on
// request; nothing else is built with it.

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "edit/tests/edit_fixture.h"
#include "platform/system/notify.h"
#include "platform/ui/application.h"

namespace {

// The allocation that fails: the n-th from when it is set, 0 for none.
std::atomic<long> failCountdown{0};

}  // namespace

void* operator new(std::size_t size) {
    long n = failCountdown.load(std::memory_order_relaxed);
    if (n > 0) {
        failCountdown.store(n - 1, std::memory_order_relaxed);
        if (n == 1)
            throw std::bad_alloc();
    }
    // A replacement operator new takes its memory from below new itself.
    if (void* p = std::malloc(size == 0 ? 1 : size))  // NOLINT(cppcoreguidelines-no-malloc)
        return p;
    throw std::bad_alloc();
}
// The pair above allocates with malloc, so free is its match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);  // NOLINT(cppcoreguidelines-no-malloc)
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);  // NOLINT(cppcoreguidelines-no-malloc)
}

namespace {

struct State {
    std::u16string text;
    std::size_t records = 0;
    int undoPosition = 0, savedPosition = 0;
    bool modified = false;
    TextPos anchor, caret, from, to;
    bool operator==(const State&) const = default;
};

class MemoryEditTest : public EditTest {
  protected:
    MemoryEditTest() {
        platform::SetMessageSink([this](std::u16string_view text) { shown.emplace_back(text); });
    }
    ~MemoryEditTest() override { platform::SetMessageSink(nullptr); }
    std::vector<std::u16string> shown;
    State Now() {
        State s{Text(), buffer.UndoRecords().size(), buffer.UndoPosition(), buffer.SavedPosition(),
                buffer.IsModified()};
        s.anchor = view.AnchorPos;
        s.caret = view.CaretPosition();
        view.SelectedRange(s.from, s.to);
        return s;
    }
    // Runs `command` with the n-th allocation failing, for n = 1, 2, ...
    // until it runs through; `prepare` sets up the same start each time
    // (one typed step before, so there is history to keep).
    void FailEachAllocation(const std::function<void()>& prepare,
                            const std::function<void()>& command, std::u16string_view result,
                            std::u16string_view message) {
        int failures = 0;
        for (long n = 1;; ++n) {
            SCOPED_TRACE(n);
            prepare();
            const State before = Now();
            const std::size_t messages = shown.size();
            failCountdown = n;
            command();
            const bool failed = failCountdown == 0;
            failCountdown = 0;
            if (!failed || shown.size() == messages) {
                // Through; also where the allocation that failed was one
                // it can do without (trimming a record to size).
                EXPECT_EQ(Text(), result);
                EXPECT_EQ(shown.size(), messages);
                if (!failed)
                    break;
                continue;
            }
            // A failure the command could not survive is no pass either.
            ASSERT_EQ(shown.size(), messages + 1);
            EXPECT_EQ(shown.back(), message);
            EXPECT_EQ(Now(), before);
            // Undo still takes back the step before, and nothing more.
            TextPos caret;
            ASSERT_TRUE(buffer.UndoStep(caret));
            EXPECT_EQ(Text(), startText);
            EXPECT_FALSE(buffer.HasUndo());
            ++failures;
            ASSERT_LT(n, 10000) << "the command never ran through";
        }
        EXPECT_GT(failures, 3);  // the countdown reached into the command
    }
    std::u16string startText = u"abcd\nefgh\nijkl";
    void Start() {
        SetText(startText);
        CaretTo({4, 2});
        ASSERT_TRUE(session.Type(u"x"));
    }
};

TEST_F(MemoryEditTest, PasteOverASelectionIsAllOrNothing) {
    PutOnClipboard(u"X\r\nYY\r\nZ");
    FailEachAllocation(
        [this] {
            Start(), Select({1, 0}, {2, 1});
        },
        [this] { view.PasteCommand(); }, u"aX\nYY\nZgh\nijklx",
        u"There is not enough memory to paste the text.");
}

TEST_F(MemoryEditTest, ReplaceIsAllOrNothing) {
    FailEachAllocation(
        [this] {
            Start(), Select({1, 1}, {3, 1});
        },
        [this] { view.ReplaceSelection(u"1\r\n2"); }, u"abcd\ne1\n2h\nijklx",
        u"There is not enough memory to replace the text.");
}

TEST_F(MemoryEditTest, ReplaceAllIsAllOrNothing) {
    // Within lines (one pass per line; the lines after the first join its
    // record, whose replaced texts differ without the case), by regular
    // expression, and match by match (a replacement holding a line break).
    startText = u"abcd\nefgh\nijkl\neEeE eE";
    struct Case {
        const char16_t* what;
        const char16_t* with;
        unsigned flags;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"e", u"[]", 0, u"abcd\n[]fgh\nijklx\n[][][][] [][]"},
        {u"e", u"[]", SEARCH_MATCHCASE, u"abcd\n[]fgh\nijklx\n[]E[]E []E"},
        {u"(e)", u"<\\1>", SEARCH_REGEX, u"abcd\n<e>fgh\nijklx\n<e><E><e><E> <e><E>"},
        {u"e", u"1\r\n2", SEARCH_MATCHCASE, u"abcd\n1\n2fgh\nijklx\n1\n2E1\n2E 1\n2E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.with)));
        FailEachAllocation(
            [this] {
                Start(), CaretTo({0, 0});
            },
            [&] {
                TextPos end;
                view.ReplaceAll(c.what, c.with, c.flags, false, {0, 0}, end);
            },
            c.result, u"There is not enough memory to replace all occurrences.");
    }
}

TEST_F(MemoryEditTest, UndoAndRedoTakeEachRecordWholeOrNotAtAll) {
    // One group: an insertion that makes two lines, then replacements that
    // make both outgrow their room, kept as one record. Redo makes the
    // lines again at their exact size, so the record has to ask for a new
    // text for each line as it is redone (long lines of units: storage of
    // their own each); undo goes last line first.
    SetText(u"ab\ncd");
    const std::u16string e14(40000, u'e');
    const std::u16string x28(80000, u'\u00e9');
    std::vector<std::int32_t> starts;
    for (std::int32_t at = 0; at < 40000; at += 2)
        starts.push_back(at);
    // The text after each record of the group.
    const std::u16string states[] = {u"ab\ncd", u"ab\n" + e14 + u"\n" + e14 + u"\ncd",
                                     u"ab\n" + x28 + u"\n" + x28 + u"\ncd",
                                     u"ab\n" + x28 + u"\n" + x28 + u"\nyd"};
    int endLine = 0, endChar = 0;
    buffer.OpenUndoGroup(false);
    ASSERT_TRUE(buffer.InsertAt(nullptr, 0, 2, u"\r\n" + e14 + u"\r\n" + e14, endLine, endChar));
    for (int line : {1, 2})
        ASSERT_TRUE(buffer.ReplaceInLine(nullptr, line, starts, 2, u"\u00e9\u00e9\u00e9\u00e9"));
    ASSERT_TRUE(buffer.ReplaceInLine(nullptr, 3, {0}, 1, u"y"));
    buffer.CloseUndoGroup();
    ASSERT_EQ(Text(), states[3]);
    ASSERT_EQ(buffer.UndoRecords().size(), 3U);  // both lines' replacements are one record
    TextPos caret;
    ASSERT_TRUE(buffer.UndoStep(caret));
    ASSERT_EQ(Text(), states[0]);
    // Runs `step` with the n-th allocation failing, for n = 1, 2, ...: a
    // failure throws, and the text is then the state of the records done
    // so far; the step run again finishes the group.
    int lastFailures = 0;
    auto failEach = [&](const std::function<bool(TextPos&)>& step, int to) {
        const int from = buffer.UndoPosition();
        int failures = 0;
        for (long n = 1;; ++n) {
            SCOPED_TRACE(n);
            failCountdown = n;
            bool threw = false;
            try {
                EXPECT_TRUE(step(caret));
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            const bool reached = failCountdown == 0;
            failCountdown = 0;
            if (threw) {
                ++failures;
                ASSERT_GE(buffer.UndoPosition(), std::min(from, to));
                ASSERT_LE(buffer.UndoPosition(), std::max(from, to));
                EXPECT_EQ(Text(), states[buffer.UndoPosition()]);
                if (buffer.UndoPosition() != to) {
                    EXPECT_TRUE(step(caret));  // the rest of the group
                }
            }
            EXPECT_EQ(buffer.UndoPosition(), to);
            EXPECT_EQ(Text(), states[to]);
            if (!reached)
                break;
            // Back to the start for the next n.
            ASSERT_TRUE(to > from ? buffer.UndoStep(caret) : buffer.RedoStep(caret));
            ASSERT_EQ(buffer.UndoPosition(), from);
            ASSERT_LT(n, 10000);
        }
        EXPECT_GT(failures, 0);  // the countdown reached into the step
        lastFailures = failures;
    };
    // Redo asks for the lines of the insertion and then for each replaced
    // line's new text.
    failEach([&](TextPos& c) { return buffer.RedoStep(c); }, 3);
    EXPECT_GE(lastFailures, 4);
    failEach([&](TextPos& c) { return buffer.UndoStep(c); }, 0);
}

}  // namespace
