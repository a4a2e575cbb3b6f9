#pragma once
// FileDialogs: the program's file dialogs and the filter they remember, as the
// document and the frame ask for them; the application implements it.

#include <string>
#include <string_view>

#include "platform/framework/win_app.h"

class FileDialogs {
  public:
    // The file dialog with the program's filters. In: the start folder and
    // the filter pattern; out, when the user confirms (true): the chosen path
    // and the filter in force. A cancel leaves both.
    virtual bool ChooseFile(std::u16string& path, std::u16string& filter,
                            std::u16string_view title) = 0;
    // The save names' dialog, starting on `proposal`; out: the chosen path.
    virtual bool AskSaveAsPath(std::u16string_view proposal, std::u16string& path,
                               std::u16string& filter) = 0;
    virtual void SetRememberedFilter(std::u16string_view filter) = 0;
    virtual std::u16string* RememberedFilterPointer() = 0;

    // The running program's, or null without one.
    static FileDialogs* OfProgram() {
        return dynamic_cast<FileDialogs*>(platform::CWinApp::Current());
    }

  protected:
    ~FileDialogs() = default;
};
