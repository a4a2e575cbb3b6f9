/*
 * Builds a message box as a modal dialog laid out at run time and gives back the id of the button
 * that ended it. A set of usual buttons is first turned into a list plus the id that Escape gives;
 * the box then wraps its text, sizes itself round text, icon and button row, and runs until a
 * command ends it. One static record holds the main window and the application's name, which serve
 * as owner and caption of the standard box. The script hooks can be installed only once an
 * Application exists, and act on whichever dialog is topmost when they are called.
 */
#include "platform/ui/controls/message_box.h"

#include <algorithm>

#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/dialog.h"
#include "platform/ui/gfx/surface.h"

namespace platform {

namespace {

// One record serves the whole program. A mainWindow of 0 means that none is set, and the name
// stands until a non-empty one replaces it.
struct AppBox {
    WindowId mainWindow = 0;
    std::u16string name = u"tessel";
};

AppBox& App() {
    static AppBox box;
    return box;
}

constexpr int kIconSize = 32;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 6;

// Splits the text at its line breaks and wraps each line at word boundaries
// to `width` pixels; a word too long for a row (a path) breaks after a path
// separator in it, and only a word without one anywhere.
std::u16string Wrap(std::u16string_view text, const Font& font, int width, int& lines,
                    int& widest) {
    std::u16string out;
    lines = 0;
    widest = 0;
    std::size_t start = 0;
    // The test is <= so that an empty text, or the empty stretch after a final line break, still
    // makes a row: "a\n" gives two rows, the second one empty.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        // Greedy wrap of one paragraph.
        do {
            std::size_t fit = line.size();
            while (fit > 0 && font.TextExtent(line.substr(0, fit)).width > width) {
                // The head leaves out the last character of the row being tried, so a blank or
                // separator found in it lies at fit - 2 or before. Each pass therefore shortens
                // the row, even when it breaks just after a separator, and the loop must end.
                const std::u16string_view head = line.substr(0, fit - 1);
                const std::size_t blank = head.find_last_of(u' ');
                const std::size_t separator = head.find_last_of(u"/\\");
                constexpr std::size_t none = std::u16string_view::npos;
                // The word the row would cut: moved whole to the next row when it fits one.
                std::u16string_view word = line.substr(blank == none ? 0 : blank + 1);
                word = word.substr(0, word.find(u' '));
                const bool wordFits = font.TextExtent(word).width <= width;
                // The blank wins when no separator follows it or when the whole word fits a row by
                // itself. With width for 20 characters, "/tmp/short/x.cpp" moves down whole, while
                // a path of 60 characters starts on the current row and is cut after its last
                // separator that fits.
                if (blank != none && (separator == none || separator < blank || wordFits))
                    fit = blank;
                else if (separator != none)
                    fit = separator + 1;  // the separator ends the row
                else
                    fit = fit - 1;
                // A row ends beside a surrogate pair, never between its halves.
                if (SplitsSurrogatePair(line, fit))
                    --fit;
            }
            // Not even one character fits, or the only blank stood at the front. One character, or
            // a whole surrogate pair, is taken all the same, since an empty row would leave the
            // line as it was and loop for ever.
            if (fit == 0 && !line.empty())
                fit = SplitsSurrogatePair(line, 1) ? 2 : 1;
            std::u16string_view piece = line.substr(0, fit);
            widest = std::max(widest, font.TextExtent(piece).width);
            if (lines > 0)
                out += u'\n';
            out.append(piece);
            ++lines;
            line.remove_prefix(fit);
            // The blanks at a break belong to neither row, so the next row starts at its word.
            // Blanks at the very end of a line vanish here too and make no row of their own.
            while (!line.empty() && line.front() == u' ')
                line.remove_prefix(1);
        } while (!line.empty());
        if (end == text.size())
            break;
        start = end + 1;
    }
    return out;
}

class MessageBoxDialog : public Dialog {
  public:
    MessageBoxDialog(std::u16string_view text, std::u16string_view caption,
                     const std::vector<MessageButton>& buttons, MessageIcon icon, int escapeId)
        : Dialog(DialogTemplate{}), text_(text), icon_(icon), escapeId_(escapeId) {
        // The base starts from an empty template because the real one depends on measured text. It
        // is filled in here and handed over by SetTemplate at the end, before the dialog is run.
        DialogTemplate t;
        t.caption = caption;
        t.fullScreen = false;
        t.titleOk = false;
        const Font& font = ControlFont();
        const Size screen = Application::Current().ScreenSize();
        const int iconSpace = icon == MessageIcon::None ? 0 : kIconSize + kMargin;
        const int buttonsWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap);
        // Room for a row of text: on a screen 480 wide this is 300 - 16 = 284 pixels without an
        // icon and 244 with one. The floor of 120 keeps a narrow screen from leaving a tiny or
        // negative width.
        const int maxText =
            std::max(120, std::min(screen.width - 24, 300) - 2 * kMargin - iconSpace);
        int lines = 0, widest = 0;
        const std::u16string wrapped = Wrap(text, font, maxText, lines, widest);
        const int lineHeight = font.Metrics().height;
        const int textHeight = std::max(lines * lineHeight, iconSpace > 0 ? kIconSize : 0);
        // The box shrinks to its widest row, but is never narrower than its buttons: a short text
        // over three buttons gives 3 * 70 + 16 = 226 pixels.
        const int width = std::max(widest + iconSpace + 2 * kMargin, buttonsWidth + 2 * kMargin);
        const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
        t.rect = {0, 0, width, height};
        ControlTemplate label;
        label.id = -1;
        label.kind = ControlKind::Static;
        label.text = wrapped;
        label.style = STYLE_NOPREFIX;
        label.rect = {kMargin + iconSpace, kMargin, width - kMargin, kMargin + lines * lineHeight};
        t.controls.push_back(label);
        // buttonsWidth counts a gap after the last button as well, which is added back to centre
        // the row. With three buttons in a box 226 wide, x is (226 - 210 + 6) / 2 = 11, and the
        // row ends 11 pixels from the right edge.
        int x = (width - buttonsWidth + kButtonGap) / 2;
        const int y = height - kMargin - kButtonHeight;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            ControlTemplate b;
            b.id = buttons[i].id;
            b.kind = i == 0 ? ControlKind::DefaultButton : ControlKind::Button;
            b.text = buttons[i].text;
            b.rect = {x, y, x + kButtonWidth, y + kButtonHeight};
            t.controls.push_back(b);
            x += kButtonWidth + kButtonGap;
        }
        SetTemplate(std::move(t));
    }

    const std::u16string& Text() const { return text_; }

    // A box holds no field: its buttons' letters work without Alt too (N for No).
    bool PreTranslateMessage(const Message& message) override {
        if (message.kind == MessageKind::KeyDown && message.modifiers == 0 &&
            PressAccessLetter(message.key))
            return true;
        return Dialog::PreTranslateMessage(message);
    }

    bool OnInitDialog() override {
        // Automation gets the text as the caller gave it, not the wrapped copy in the label, so a
        // script need not know where the rows break.
        Application::Current().GetAutomation().MessageBoxShown(text_);
        // The default button starts with the focus.
        if (Button* def = DefaultButton()) {
            def->SetFocus();
            return false;
        }
        return true;
    }

    bool OnCommand(int command, Window* from) override {
        // A null `from` tells the keyboard or the closing of the box from a press on a Cancel
        // button, which goes on to the last EndDialog. With an escapeId of 0 the command is
        // swallowed and the box stays up.
        if (command == COMMAND_CANCEL && from == nullptr) {
            // Escape or closing the box.
            if (escapeId_ != 0)
                EndDialog(escapeId_);
            return true;
        }
        // An OK that comes from no button stands for the default one, so on a Yes/No box the
        // result is ANSWER_YES (6) and not ANSWER_OK.
        if (command == COMMAND_OK && from == nullptr) {
            EndDialog(DefaultButton() ? DefaultButton()->ControlId() : ANSWER_OK);
            return true;
        }
        EndDialog(command);
        return true;
    }

    void OnPaint(Surface& surface, const Rect& invalid) override {
        Dialog::OnPaint(surface, invalid);
        if (icon_ == MessageIcon::None)
            return;
        const Rect box{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
        const Colour ink = Rgb(0, 0, 0);
        if (icon_ == MessageIcon::Exclamation) {
            // A yellow triangle with a mark.
            for (int row = 0; row < kIconSize - 4; ++row) {
                // The half width grows by one pixel every two rows, from 0 at the tip to 13 in row
                // 27, the last. That row is drawn in black as the base; the others are yellow
                // between two black edge pixels.
                const int half = row / 2;
                const int cx = box.left + kIconSize / 2;
                surface.DrawLine({cx - half, box.top + 2 + row}, {cx + half + 1, box.top + 2 + row},
                                 row == kIconSize - 5 ? ink : Rgb(255, 204, 0));
                surface.SetPixel({cx - half, box.top + 2 + row}, ink);
                surface.SetPixel({cx + half, box.top + 2 + row}, ink);
            }
            const int cx = box.left + kIconSize / 2;
            surface.FillRect({cx - 1, box.top + 10, cx + 2, box.top + 21}, ink);
            surface.FillRect({cx - 1, box.top + 23, cx + 2, box.top + 26}, ink);
        } else {
            // A round blue sign with "?" or "i".
            const int cx = box.left + kIconSize / 2, cy = box.top + kIconSize / 2;
            for (int dy = -14; dy <= 14; ++dy) {
                // Finds the widest dx still inside a circle of radius 14: 14 at dy 0, 9 at dy 10
                // (81 + 100 <= 196) and 0 at the top and bottom.
                int dx = 0;
                while ((dx + 1) * (dx + 1) + dy * dy <= 14 * 14)
                    ++dx;
                surface.DrawLine({cx - dx, cy + dy}, {cx + dx + 1, cy + dy}, Rgb(0, 90, 200));
            }
            surface.SetTextColour(Rgb(255, 255, 255));
            const Font* old = surface.SelectFont(&FontFor(u"Tahoma", 14));
            const std::u16string_view mark = icon_ == MessageIcon::Question ? u"?" : u"i";
            const Size e = surface.TextExtent(mark);
            surface.DrawText({cx - e.width / 2, cy - e.height / 2}, mark, box,
                             TextBackground::Transparent);
            // The surface gets its former font back, so that later drawing on it does not use the
            // sign's.
            surface.SelectFont(old);
        }
    }

  private:
    std::u16string text_;
    MessageIcon icon_;
    int escapeId_;
};

std::vector<MessageButton> ButtonsFor(MessageButtons buttons, int& escapeId) {
    switch (buttons) {
        case MessageButtons::Ok:
            escapeId = ANSWER_OK;
            return {{ANSWER_OK, u"&OK"}};
        case MessageButtons::OkCancel:
            escapeId = ANSWER_CANCEL;
            return {{ANSWER_OK, u"&OK"}, {ANSWER_CANCEL, u"&Cancel"}};
        case MessageButtons::YesNo:
            // Yes/No has no button that means "neither", so 0 makes Escape do nothing and the user
            // has to choose.
            escapeId = 0;
            return {{ANSWER_YES, u"&Yes"}, {ANSWER_NO, u"&No"}};
        case MessageButtons::YesNoCancel:
            escapeId = ANSWER_CANCEL;
            return {{ANSWER_YES, u"&Yes"}, {ANSWER_NO, u"&No"}, {ANSWER_CANCEL, u"&Cancel"}};
    }
    escapeId = ANSWER_OK;
    return {{ANSWER_OK, u"&OK"}};
}

}  // namespace

void SetApplicationMessageBox(Window* mainWindow, std::u16string_view appName) {
    // The window is kept by its id and looked up at each use, so no pointer held here can outlive
    // it.
    App().mainWindow = mainWindow != nullptr ? mainWindow->Id() : 0;
    if (!appName.empty())
        App().name = appName;
}

Window* ApplicationMainWindow() {
    if (!Application::Exists() || App().mainWindow == 0)
        return nullptr;
    return Application::Current().Find(App().mainWindow);
}

const std::u16string& ApplicationName() {
    return App().name;
}

int ShowMessageBox(Window* owner, std::u16string_view text, std::u16string_view caption,
                   const std::vector<MessageButton>& buttons, MessageIcon icon, int escapeId) {
    if (!Application::Exists()) {
        return escapeId != 0 ? escapeId : (buttons.empty() ? ANSWER_OK : buttons.front().id);
    }
    MessageBoxDialog box(text, caption.empty() ? std::u16string_view(App().name) : caption, buttons,
                         icon, escapeId);
    const int result = box.DoModal(owner);
    // The result counts only when a command ended the box. A Yes/No box has an escapeId of 0 and
    // so gives ANSWER_CANCEL here, an id that none of its buttons has; callers must be ready for
    // it.
    if (!box.Ended()) {
        // Input ran out or the program is quitting: the safe answer.
        return escapeId != 0 ? escapeId : ANSWER_CANCEL;
    }
    return result;
}

int ShowMessageBox(Window* owner, std::u16string_view text, std::u16string_view caption,
                   MessageButtons buttons, MessageIcon icon) {
    int escapeId = 0;
    const std::vector<MessageButton> list = ButtonsFor(buttons, escapeId);
    return ShowMessageBox(owner, text, caption, list, icon, escapeId);
}

int AppMessageBox(std::u16string_view text, MessageButtons buttons, MessageIcon icon) {
    return ShowMessageBox(ApplicationMainWindow(), text, App().name, buttons, icon);
}

void InstallDialogAutomation() {
    if (!Application::Exists())
        return;
    Automation& a = Application::Current().GetAutomation();
    a.pressButton = [](std::u16string_view text, std::string& error) {
        Dialog* top = Dialog::Top();
        if (top == nullptr) {
            error = "no dialog or message box is up";
            return false;
        }
        if (!top->PressButtonByText(text)) {
            error = "the dialog \"" + ToUtf8(top->Caption()) +
                    "\" has no enabled button with that text";
            return false;
        }
        return true;
    };
    a.setControlText = [](int id, std::u16string_view text, std::string& error) {
        Dialog* top = Dialog::Top();
        if (top == nullptr) {
            error = "no dialog is up";
            return false;
        }
        return top->SetControlTextByUser(id, text, error);
    };
    a.messageBoxText = [](std::u16string& text) {
        // The cast gives null both when no dialog is up and when the top one is an ordinary
        // dialog, so one test covers the two cases.
        auto* box = dynamic_cast<MessageBoxDialog*>(Dialog::Top());
        if (box == nullptr)
            return false;
        text = box->Text();
        return true;
    };
}

}  // namespace platform
