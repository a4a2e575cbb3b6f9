#pragma once
// Modal dialogs built from templates. A full-screen dialog covers its owner's
// top-level window and carries an OK button in its title bar; Escape cancels,
// Enter presses the focused push button or else the default button (or OK),
// and Tab moves between controls. Fields are exchanged with the controls in
// DoDataExchange, both ways: when the dialog starts and when it is confirmed.
//
// A dialog class derives from Dialog (or the framework's CDialog, which adds
// a command table), names its template, overrides DoDataExchange for its
// fields, and handles its buttons in OnCommand.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/dialog_template.h"
#include "platform/ui/window.h"

namespace platform {

class Button;
class Dialog;

class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool saving) : dialog_(dialog), saving_(saving) {}

    bool Saving() const { return saving_; }
    bool Failed() const { return failed_; }

    void Text(int id, std::u16string& value);
    // Decimal text; saving fails with "Please enter an integer." when the text
    // does not start with one (at most 31 characters are read).
    void Int(int id, int& value);
    // The same, and saving fails with "Please enter an integer between %1 and
    // %2." outside [min, max].
    void Int(int id, int& value, int min, int max);
    void Check(int id, bool& value);
    // The index of the checked button in the radio group starting at firstId; -1 for none.
    void Radio(int firstId, int& index);
    // Selection of a combo box or list box.
    void Selection(int id, int& index);

    // Shows the message in the application's message box, puts the focus on
    // control `id` and marks the exchange failed.
    void Fail(int id, std::u16string_view message);

  private:
    Dialog& dialog_;
    bool saving_;
    bool failed_ = false;
};

// Reads a leading decimal integer as the framework does: optional blanks and
// a sign, then digits. False for no digits or a number beyond 32 bits.
bool ParseDialogInt(std::u16string_view text, int& value);

class Dialog : public Window {
  public:
    explicit Dialog(int templateId);
    explicit Dialog(DialogTemplate dialogTemplate);
    ~Dialog() override;

    // Shows the dialog over `owner` (null: the active top-level window) and
    // runs until EndDialog. Returns its result; COMMAND_CANCEL when it could
    // not be made, when the program is quitting or when input ran out.
    int DoModal(Window* owner = nullptr);
    void EndDialog(int result);
    bool Ended() const { return ended_; }
    int Result() const { return result_; }

    // The dialog that is up (the innermost one), or null.
    static Dialog* Top();

    // Alt+letter: presses the button whose label has that access letter, or
    // puts the focus on the field after the label that has it. False when no
    // control has it.
    bool PressAccessLetter(int key);

    // Writes the fields to the controls; true gives the first tab stop the focus.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
    // Exchanges every field; false when a field failed its check (its message
    // has been shown and it has the focus).
    bool UpdateData(bool save);
    // OK: save the fields and end with COMMAND_OK if they pass.
    virtual void OnOK();
    virtual void OnCancel();

    Control* Item(int id) const;
    template <class T>
    T* ItemAs(int id) const {
        return dynamic_cast<T*>(Item(id));
    }
    std::u16string ItemText(int id) const;
    void SetItemText(int id, std::u16string_view text);
    void EnableItem(int id, bool enable);
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
    Button* DefaultButton() const;
    void SetDefaultButton(int id);
    // Focus to the next (or previous) control that takes it.
    void NextTabStop(bool backward);
    void FocusItem(int id);

    void CenterOverOwner();
    Window* Owner() const { return owner_; }
    const DialogTemplate& Template() const { return template_; }

    // Presses the button with that text (or OK / Cancel); for scripts.
    bool PressButtonByText(std::u16string_view text);
    // Sets a control's text as a user would (edits notify, lists select).
    bool SetControlTextByUser(int id, std::u16string_view text, std::string& error);

    bool OnCreate() override;
    bool OnCommand(int command, Window* from) override;
    bool PreTranslateMessage(const Message& message) override;
    void OnClose() override;

  protected:
    // For dialogs that build their template in code.
    void SetTemplate(DialogTemplate dialogTemplate) {
        template_ = std::move(dialogTemplate);
        haveTemplate_ = true;
    }
    // Makes the control for one template entry. A dialog may return its own
    // subclass for an id (a tree with a search of its own, for instance).
    virtual std::unique_ptr<Control> MakeControl(const ControlTemplate& entry);
    // The window style the dialog is created with.
    virtual unsigned DialogStyle() const;
    // Where the dialog goes on the screen.
    virtual Rect PlaceOnScreen() const;
    // A full-screen template over an owner no larger than the device's
    // screen: the dialog fills it, as on the device.
    bool FillsOwner() const;
    // Places the controls for the client area the dialog has now: before
    // OnInitDialog and again after every size change. The base stretches the
    // template's layout: labels get the width their text needs (and so do the
    // other labels of their column), pushing what follows on their row; fields,
    // lists, check boxes and wide labels that reach into the right half grow
    // with the width, lists that reach into the lower half with the height;
    // bitmap buttons and spin controls there move with the width, and push
    // buttons spread over it.
    virtual void LayoutControls();
    void OnSize(Size client) override;
    void OnScreenResized() override;

  private:
    bool OwnsFocus() const;
    // The owner's screen rectangle, or the whole screen without an owner.
    Rect OwnerArea() const;
    // Off the modal stack, and the window gone: as the dialog ends or dies.
    void TakeDown();

    DialogTemplate template_;
    bool haveTemplate_ = true;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::size_t> entries_;  // the template entry of each control
    Window* owner_ = nullptr;
    bool ended_ = false;
    int result_ = COMMAND_CANCEL;
};

}  // namespace platform
