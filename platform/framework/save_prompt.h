#pragma once
// The framework's save prompt ("Save changes to %1?" with Yes, No, Cancel and
// Save As...) and the name dialog the framework's save asks with.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class SavePromptAnswer { Yes, No, Cancel, SaveAs };

// The document's name as the prompt shows it: the last component of `path`
// (or `title` when there is no path), cut to 13 characters and "..." when it
// is longer than 14.
std::u16string SavePromptName(std::u16string_view path, std::u16string_view title);
std::u16string SavePromptText(std::u16string_view path, std::u16string_view title);

// Shows the prompt modally over the main window.
SavePromptAnswer ShowSavePrompt(std::u16string_view text);

// Asks for a file name to save under; `path` comes in as the proposal and goes
// out as the choice. False when the user cancels.
using SaveNameDialog = std::function<bool(std::u16string& path)>;
// The program supplies its own dialog (the file browser); without one, the
// save cannot ask and fails.
void SetSaveNameDialog(SaveNameDialog dialog);
bool AskSaveName(std::u16string& path);

}  // namespace platform
