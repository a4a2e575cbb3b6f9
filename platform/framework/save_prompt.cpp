/*
 * Words and shows the question about unsaved changes, and asks for a file name through a dialog
 * that the program installs. The box's button numbers are mapped to SavePromptAnswer, so callers
 * see only those four answers. The installed dialog is shared by the whole process.
 */
#include "platform/framework/save_prompt.h"

#include "platform/ui/controls/message_box.h"

namespace platform {

namespace {

// A local static is built on first use, so a dialog can be installed even during static
// initialisation.
SaveNameDialog& NameDialog() {
    static SaveNameDialog dialog;
    return dialog;
}

constexpr int kSaveAsButton = 100;

}  // namespace

// A path wins over the title: c:\docs\a.txt gives a.txt, and a path without a backslash is used
// whole.
std::u16string SavePromptName(std::u16string_view path, std::u16string_view title) {
    std::u16string_view name = title;
    if (!path.empty()) {
        const std::size_t sep = path.find_last_of(u'\\');
        name = sep == std::u16string_view::npos ? path : path.substr(sep + 1);
    }
    // The whole name, so the user can tell which file is meant; the message
    // box wraps what is longer than a row.
    return std::u16string(name);
}

std::u16string SavePromptText(std::u16string_view path, std::u16string_view title) {
    return u"Save changes to " + SavePromptName(path, title) + u"?";
}

SavePromptAnswer ShowSavePrompt(std::u16string_view text) {
    const std::vector<MessageButton> buttons = {{ANSWER_YES, u"&Yes"},
                                                {ANSWER_NO, u"&No"},
                                                {ANSWER_CANCEL, u"&Cancel"},
                                                {kSaveAsButton, u"Save &As..."}};
    switch (ShowMessageBox(ApplicationMainWindow(), text, ApplicationName(), buttons,
                           MessageIcon::Question, ANSWER_CANCEL)) {
        case ANSWER_YES:
            return SavePromptAnswer::Yes;
        case ANSWER_NO:
            return SavePromptAnswer::No;
        case kSaveAsButton:
            return SavePromptAnswer::SaveAs;
        // Any other result counts as Cancel, so nothing is saved or discarded without a clear
        // answer.
        default:
            return SavePromptAnswer::Cancel;
    }
}

void SetSaveNameDialog(SaveNameDialog dialog) {
    NameDialog() = std::move(dialog);
}

bool AskSaveName(std::u16string& path) {
    if (!NameDialog()) {
        return false;
    }
    // The dialog edits a copy, so the caller's path changes only when a name was accepted.
    std::u16string chosen = path;
    if (!NameDialog()(chosen)) {
        return false;
    }
    path = std::move(chosen);
    return true;
}

}  // namespace platform
