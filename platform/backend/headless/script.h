#pragma once
// The plain-text script of input steps run by `tessel --script` and by tests:
// one step a line, '#' starts a comment.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/keys.h"

namespace platform::headless {

enum class StepKind {
    Key,            // key COMBO
    Type,           // type TEXT
    Press,          // press [MODS] X Y
    Move,           // move [MODS] X Y
    Release,        // release [MODS] X Y
    DoubleClick,    // dblclick [MODS] X Y
    Wait,           // wait MS
    Menu,           // menu POPUP>ITEM
    Answer,         // answer TEXT
    Set,            // set ID TEXT
    Snapshot,       // snapshot FILE
    ExpectCaption,  // expect-caption TEXT
    ExpectTitle,    // expect-title TEXT
    ExpectMessage,  // expect-message TEXT
    ExpectText,     // expect-text TEXT
    ExpectCaret,    // expect-caret X Y
    ExpectStatus,   // expect-status TEXT
    Resize,         // resize W H: the window is made W x H device pixels
    Compose,        // compose [TEXT]: an input method composes TEXT (nothing: it ends)
    Activate,       // activate
};

struct Step {
    StepKind kind = StepKind::Wait;
    int line = 0;            // line in the script, 1-based; 0 for steps made in code
    KeyCombo key;            // Key
    unsigned modifiers = 0;  // mouse steps
    int x = 0, y = 0;        // mouse steps, ExpectCaret (character, line), Resize (W, H)
    int ms = 0;              // Wait
    int id = 0;              // Set
    std::u16string text;     // Type, Answer, Set, Expect*; Menu: the popup's text
    std::u16string item;     // Menu: the item's text
    std::string path;        // Snapshot
};

// The step's keyword as scripts write it ("key", "expect-text", ...).
const char* StepKeyword(StepKind kind);

// UTF-8 text with the escapes \n, \t and \\ turned into UTF-16. False with a
// reason on an unknown escape or bytes that are not UTF-8.
[[nodiscard]] bool UnescapeText(std::string_view in, std::u16string& out, std::string& error);

// One line of a script; `isStep` is false for blank and comment lines.
[[nodiscard]] bool ParseStepLine(std::string_view line, int lineNumber, Step& step, bool& isStep,
                                 std::string& error);

// A whole script. On failure `error` reads "script:LINE: what is wrong".
[[nodiscard]] bool ParseScript(std::string_view text, std::vector<Step>& steps, std::string& error);

}  // namespace platform::headless
