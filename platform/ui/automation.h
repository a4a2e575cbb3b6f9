#pragma once
// Hooks through which scripted input reaches parts of the program that the
// window system does not know: the menu bar, dialogs, message boxes and the
// editor's caret. The layers that own them install the hooks; a step whose
// hook is missing fails with a clear reason.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Automation {
    // Taps the menu-bar button `popup` and then `item` (texts without '&' and
    // without the shortcut part).
    std::function<bool(std::u16string_view popup, std::u16string_view item, std::string& error)>
        chooseMenuItem;
    // Presses the button with that text in the dialog or message box that is up.
    std::function<bool(std::u16string_view text, std::string& error)> pressButton;
    // Sets the text of a control of the dialog that is up.
    std::function<bool(int controlId, std::u16string_view text, std::string& error)> setControlText;
    // The editor's caret as character and line, zero-based.
    std::function<bool(int& character, int& line)> caretPosition;
    // The status line of the main window as it stands now; false when the
    // program shows none.
    std::function<bool(std::u16string& text)> statusText;
    // The text of the message box that is up; false when none is.
    std::function<bool(std::u16string& text)> messageBoxText;

    // Message boxes call this when they are shown.
    void MessageBoxShown(std::u16string_view text) const {
        for (const auto& observer : messageObservers) {
            observer(text);
        }
    }
    std::vector<std::function<void(std::u16string_view text)>> messageObservers;
};

}  // namespace platform
