#pragma once
// Message boxes: a text, an optional icon and a row of buttons, modal over
// their owner. Two forms are used: the application's standard box (owner the
// main window, caption the application's name, OK, exclamation icon) and a
// window's own box (owner that window, no icon). Every box tells the
// window system's automation what it shows, so scripts and tests see it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Window;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Exclamation, Question, Information };

// The answers, as button ids.
inline constexpr int ANSWER_OK = 1;
inline constexpr int ANSWER_CANCEL = 2;
inline constexpr int ANSWER_YES = 6;
inline constexpr int ANSWER_NO = 7;

struct MessageButton {
    int id;
    std::u16string text;
};

// Who owns the application's standard box and what its caption says. The
// application sets this when its main window exists.
void SetApplicationMessageBox(Window* mainWindow, std::u16string_view appName);
Window* ApplicationMainWindow();
const std::u16string& ApplicationName();

// A box with the usual buttons. An empty caption is the application's name.
int ShowMessageBox(Window* owner, std::u16string_view text, std::u16string_view caption,
                   MessageButtons buttons = MessageButtons::Ok,
                   MessageIcon icon = MessageIcon::None);
// A box with buttons of the caller's: the first is the default; Escape gives
// `escapeId` (0: Escape does nothing).
int ShowMessageBox(Window* owner, std::u16string_view text, std::u16string_view caption,
                   const std::vector<MessageButton>& buttons, MessageIcon icon, int escapeId);

// The application's standard message box.
int AppMessageBox(std::u16string_view text, MessageButtons buttons = MessageButtons::Ok,
                  MessageIcon icon = MessageIcon::Exclamation);

// Installs the scripts' hooks for dialogs and message boxes (press a button,
// set a control, read the message); safe to call more than once.
void InstallDialogAutomation();

}  // namespace platform
