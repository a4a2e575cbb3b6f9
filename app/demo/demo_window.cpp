/*
 * Shows an editable text in a window with a status row above it. The text is a vector of lines
 * without line ends, and the caret and scroll position are counted in lines and characters, turned
 * into pixels only for painting, scrolling and mouse clicks. Keys, typed characters and pastes
 * change the lines or the caret, then go through BringCaretIntoView to ScrollTo, which moves the
 * picture, the scroll bars and the caret together. Two rules hold throughout: there is at least
 * one line, and the caret stays inside the text, since the editing code indexes with it unchecked.
 */
#include "app/demo/demo_window.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/system/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace tessel {

using namespace platform;

namespace {
constexpr int kStatusHeight = 18;
constexpr int kTextLeft = 2;
}  // namespace

DemoWindow::DemoWindow(std::string hostPath) : path_(std::move(hostPath)) {}

bool DemoWindow::OnCreate() {
    FontDescription d;
    d.height = -13;
    d.charSet = 1;
    d.SetFaceName(u"Courier New");
    font_ = Font::Create(d);
    accelerators_ = AcceleratorTable({{'S', MOD_CTRL, SAVE},
                                      {'C', MOD_CTRL, COPY_ALL},
                                      {'V', MOD_CTRL, PASTE},
                                      {VK_INSERT, MOD_SHIFT, PASTE},
                                      {'Q', MOD_CTRL, QUIT}});
    // Without a path, or when the file cannot be opened, the single empty line from the header
    // stays and editing starts there.
    if (!path_.empty()) {
        std::ifstream in(path_, std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            // The starting empty line has to go, but the loop adds at least one line even for an
            // empty file, so the vector does not stay empty.
            lines_.clear();
            std::u16string all = FromUtf8(text.str());
            size_t start = 0;
            while (true) {
                size_t nl = all.find(u'\n', start);
                // "a\r\nb\n" gives "a", "b" and a last empty line: the final newline leaves start
                // at the end of the text, where substr returns an empty string. Save puts that
                // newline back by joining.
                std::u16string line = all.substr(start, nl == all.npos ? all.npos : nl - start);
                if (!line.empty() && line.back() == u'\r') {
                    line.pop_back();
                }
                lines_.push_back(line);
                if (nl == all.npos) {
                    break;
                }
                start = nl + 1;
            }
        }
    }
    SetTimer(kTickTimer, 1000);
    // The callback holds this window's pointer, so OnDestroy has to clear it before the window is
    // gone.
    Application::Current().GetAutomation().caretPosition = [this](int& x, int& y) {
        x = caretX_;
        y = caretY_;
        return true;
    };
    return true;
}

void DemoWindow::OnDestroy() {
    Application::Current().GetAutomation().caretPosition = nullptr;
    KillTimer(kTickTimer);
}

int DemoWindow::LineHeight() const {
    return font_ ? font_->Metrics().height : Font::Default().Metrics().height;
}

// Columns are placed by multiplying with this one width, which holds only for a fixed-width font.
// At least 1, because callers divide by it.
int DemoWindow::CharWidth() const {
    const Font& f = font_ ? *font_ : Font::Default();
    return std::max(1, f.TextExtent(u"X").width);
}

// In a window shorter than the status row the top is held at the bottom edge, so the area is empty
// and its height is not negative.
Rect DemoWindow::TextArea() const {
    Rect c = ClientRect();
    c.top = std::min(c.bottom, kStatusHeight);
    return c;
}

// Counts whole rows only; a cut-off row at the bottom does not count as visible. The minimum of 1
// keeps the page keys moving and gives BringCaretIntoView a row to aim for.
int DemoWindow::VisibleRows() const {
    return std::max(1, TextArea().Height() / LineHeight());
}

int DemoWindow::VisibleColumns() const {
    return std::max(1, (TextArea().Width() - kTextLeft) / CharWidth());
}

void DemoWindow::OnSize(Size) {
    // The row bitmap is as wide as the client area, so it is dropped here and made again by the
    // next paint.
    row_.reset();
    UpdateScrollBars();
    Invalidate();
}

void DemoWindow::UpdateScrollBars() {
    int widest = 0;
    for (const auto& l : lines_) {
        widest = std::max(widest, static_cast<int>(l.size()));
    }
    SetScrollInfo(ScrollBarKind::Vertical, 0, static_cast<int>(lines_.size()) - 1, VisibleRows(),
                  top_);
    // The range ends at the longest line's length, not its last character, because the caret can
    // stand behind that character.
    SetScrollInfo(ScrollBarKind::Horizontal, 0, std::max(0, widest), VisibleColumns(), left_);
}

void DemoWindow::InvalidateStatus() {
    InvalidateRect({0, 0, ClientRect().right, kStatusHeight});
}

// Repaints the whole client area whatever part is invalid. OnEraseBackground clears nothing, so
// every pixel has to be covered here.
void DemoWindow::OnPaint(Surface& surface, const Rect&) {
    Rect client = ClientRect();
    // Status row.
    surface.SetBackColour(SystemColour(SystemColourIndex::ButtonFace));
    surface.SetTextColour(SystemColour(SystemColourIndex::ButtonText));
    surface.FillRect({0, 0, client.right, kStatusHeight},
                     SystemColour(SystemColourIndex::ButtonFace));
    std::string status = "Tessel demo  line " + std::to_string(caretY_ + 1) + " col " +
                         std::to_string(caretX_ + 1) + "  ticks " + std::to_string(ticks_);
    surface.DrawText({4, 2}, FromUtf8(status), {0, 0, client.right, kStatusHeight});

    // Text rows, each composed off screen and copied in one go.
    int h = LineHeight();
    if (client.right <= 0 || h <= 0) {
        return;
    }
    // Kept between paints and rebuilt only when the width or the line height no longer matches.
    if (!row_ || row_->Width() != client.right || row_->Height() != h) {
        row_ = Surface::CreateCompatibleBitmap(surface, client.right, h);
        if (!row_) {
            return;
        }
    }
    Surface memory = Surface::CreateCompatible(surface);
    memory.SelectBitmap(row_.get());
    memory.SelectFont(font_.get());
    memory.SetBackColour(SystemColour(SystemColourIndex::Window));
    memory.SetTextColour(SystemColour(SystemColourIndex::WindowText));
    Rect area = TextArea();
    int cw = CharWidth();
    // Runs to the bottom of the area, not to the end of the text, so rows below the last line are
    // painted blank and old text there disappears.
    for (int y = area.top, line = top_; y < area.bottom; y += h, ++line) {
        memory.FillRect({0, 0, client.right, h}, SystemColour(SystemColourIndex::Window));
        if (line < static_cast<int>(lines_.size())) {
            // Scrolling sideways shifts the start of the text: with left_ 5 and a width of 8 it is
            // drawn from 2 - 40 = -38, which puts the first five characters outside the row.
            memory.DrawText({kTextLeft - left_ * cw, 0}, lines_[line], {0, 0, client.right, h});
        }
        // The last row is cut at the area's bottom edge when it fits only in part.
        surface.Copy({0, y, client.right, std::min(y + h, area.bottom)}, memory, {0, 0});
    }
    // row_ outlives this surface, so it is taken out before the surface ends.
    memory.SelectBitmap(nullptr);
}

void DemoWindow::PlaceCaret() {
    Application& app = Application::Current();
    // OnFocusLost destroys the caret, so it is made only while this window has the focus;
    // OnFocusGained calls here again.
    if (!HasFocus()) {
        return;
    }
    app.CreateCaret(*this, 2, LineHeight());
    app.SetCaretPos({kTextLeft + (caretX_ - left_) * CharWidth(),
                     kStatusHeight + (caretY_ - top_) * LineHeight()});
    // A caret scrolled off to the left or above is not shown; above, it would otherwise land in
    // the status row.
    if (caretX_ >= left_ && caretY_ >= top_) {
        app.ShowCaret();
    }
}

void DemoWindow::ScrollTo(int top, int left) {
    // The last line may become the top one, but no further. The left side has no upper limit here;
    // OnHScroll applies its own.
    top = std::clamp(top, 0, std::max(0, static_cast<int>(lines_.size()) - 1));
    left = std::max(0, left);
    Rect area = TextArea();
    if (top != top_) {
        ScrollPixels(0, (top_ - top) * LineHeight(), area);
        top_ = top;
    }
    if (left != left_) {
        ScrollPixels((left_ - left) * CharWidth(), 0, area);
        left_ = left;
    }
    UpdateScrollBars();
    PlaceCaret();
}

void DemoWindow::BringCaretIntoView() {
    int top = top_, left = left_;
    if (caretY_ < top) {
        top = caretY_;
    } else if (caretY_ >= top + VisibleRows()) {
        top = caretY_ - VisibleRows() + 1;
    }
    if (caretX_ < left) {
        left = caretX_;
    } else if (caretX_ > left + VisibleColumns() - 1) {
        left = caretX_ - VisibleColumns() + 1;
    }
    ScrollTo(top, left);
}

void DemoWindow::Insert(std::u16string_view text) {
    for (char16_t c : text) {
        if (c == u'\r') {
            // Dropping \r makes "\r\n" a single line break.
            continue;
        }
        // Fetched anew for each character, because inserting a line below can move the vector's
        // storage and end this reference.
        std::u16string& line = lines_[caretY_];
        if (c == u'\n') {
            // The text behind the caret is copied before it is cut off, and becomes the new line:
            // "abcd" split at column 2 leaves "ab" and "cd".
            std::u16string rest = line.substr(caretX_);
            line.erase(caretX_);
            lines_.insert(lines_.begin() + caretY_ + 1, rest);
            ++caretY_;
            caretX_ = 0;
        } else {
            line.insert(line.begin() + caretX_, c);
            ++caretX_;
        }
    }
    Invalidate(false);
    BringCaretIntoView();
    UpdateScrollBars();
}

bool DemoWindow::OnChar(char16_t ch) {
    if (ch == 13) {
        // Enter arrives as 13, which is \r, and Insert would drop that.
        Insert(u"\n");
    } else if (ch == 8) {
        if (caretX_ > 0) {
            lines_[caretY_].erase(--caretX_, 1);
        } else if (caretY_ > 0) {
            // The caret goes to the seam, so the upper line's length is taken before the lower
            // line is added to it. At the very start of the text Backspace changes nothing.
            caretX_ = static_cast<int>(lines_[caretY_ - 1].size());
            lines_[caretY_ - 1] += lines_[caretY_];
            lines_.erase(lines_.begin() + caretY_);
            --caretY_;
        }
        Invalidate(false);
        BringCaretIntoView();
    } else if (ch >= 32 || ch == 9) {
        Insert(std::u16string_view(&ch, 1));
    }
    return true;
}

// Each case moves the caret roughly and the shared end puts it right. Unknown keys return false
// before that and so neither scroll nor repaint.
bool DemoWindow::OnKeyDown(int key, unsigned) {
    int lineCount = static_cast<int>(lines_.size());
    auto lineLength = [this](int y) { return static_cast<int>(lines_[y].size()); };
    switch (key) {
        case VK_LEFT:
            if (caretX_ > 0) {
                --caretX_;
            } else if (caretY_ > 0) {
                --caretY_;
                caretX_ = lineLength(caretY_);
            }
            break;
        case VK_RIGHT:
            if (caretX_ < lineLength(caretY_)) {
                ++caretX_;
            } else if (caretY_ + 1 < lineCount) {
                ++caretY_;
                caretX_ = 0;
            }
            break;
        case VK_UP:
            caretY_ = std::max(0, caretY_ - 1);
            break;
        case VK_DOWN:
            caretY_ = std::min(lineCount - 1, caretY_ + 1);
            break;
        case VK_PAGEUP:
            caretY_ = std::max(0, caretY_ - VisibleRows());
            break;
        case VK_PAGEDOWN:
            caretY_ = std::min(lineCount - 1, caretY_ + VisibleRows());
            break;
        case VK_HOME:
            caretX_ = 0;
            break;
        case VK_END:
            caretX_ = lineLength(caretY_);
            break;
        case VK_DELETE:
            if (caretX_ < lineLength(caretY_)) {
                lines_[caretY_].erase(caretX_, 1);
            } else if (caretY_ + 1 < lineCount) {
                // At the end of a line Delete pulls the next line up; the caret does not move. On
                // the last line there is nothing to pull.
                lines_[caretY_] += lines_[caretY_ + 1];
                lines_.erase(lines_.begin() + caretY_ + 1);
            }
            Invalidate(false);
            break;
        default:
            return false;
    }
    // Vertical moves keep the column only as far as the new line reaches: from column 10 to a line
    // of 4 characters the caret lands on 4, and the old column is not remembered.
    caretX_ = std::min(caretX_, lineLength(caretY_));
    InvalidateStatus();
    BringCaretIntoView();
    return true;
}

void DemoWindow::OnFocusGained(Window*) {
    PlaceCaret();
}

void DemoWindow::OnFocusLost(Window*) {
    Application::Current().DestroyCaret();
}

bool DemoWindow::OnMouseDown(Point p, unsigned) {
    SetFocus();
    Rect area = TextArea();
    // A click in the status row only takes the focus and leaves the caret where it is.
    if (p.y < area.top) {
        return true;
    }
    int line =
        std::min(static_cast<int>(lines_.size()) - 1, top_ + (p.y - area.top) / LineHeight());
    // Half a width is added so that the nearer gap between characters wins: at width 8, 11 pixels
    // into the text gives column 1 and 12 gives column 2. A click left of the text counts as the
    // first visible column.
    int column = left_ + std::max(0, p.x - kTextLeft + CharWidth() / 2) / CharWidth();
    caretY_ = std::max(0, line);
    caretX_ = std::min(column, static_cast<int>(lines_[caretY_].size()));
    InvalidateStatus();
    PlaceCaret();
    return true;
}

void DemoWindow::OnTimer(int timerId) {
    if (timerId == kTickTimer) {
        ++ticks_;
        InvalidateStatus();
    }
}

// Steps may run past either end, since ScrollTo limits the top line. A page is the row count last
// given to SetScrollInfo.
void DemoWindow::OnVScroll(int code, int position) {
    ScrollInfo info = GetScrollInfo(ScrollBarKind::Vertical);
    int top = top_;
    switch (code) {
        case SCROLL_LINEUP:
            top -= 1;
            break;
        case SCROLL_LINEDOWN:
            top += 1;
            break;
        case SCROLL_PAGEUP:
            top -= info.page;
            break;
        case SCROLL_PAGEDOWN:
            top += info.page;
            break;
        case SCROLL_THUMBTRACK:
        case SCROLL_THUMBPOSITION:
            top = position;
            break;
        case SCROLL_TOP:
            top = 0;
            break;
        case SCROLL_BOTTOM:
            top = info.max;
            break;
        default:
            return;
    }
    ScrollTo(top, left_);
}

void DemoWindow::OnHScroll(int code, int position) {
    ScrollInfo info = GetScrollInfo(ScrollBarKind::Horizontal);
    int left = left_;
    switch (code) {
        case SCROLL_LINEUP:
            left -= 1;
            break;
        case SCROLL_LINEDOWN:
            left += 1;
            break;
        case SCROLL_PAGEUP:
            left -= info.page;
            break;
        case SCROLL_PAGEDOWN:
            left += info.page;
            break;
        case SCROLL_THUMBTRACK:
        case SCROLL_THUMBPOSITION:
            left = position;
            break;
        default:
            return;
    }
    // ScrollTo stops only at 0 on this axis, so the upper limit is set here.
    ScrollTo(top_, std::min(left, info.max));
}

// Joins the lines with \n alone, so a file read with \r\n is written back with \n. Returns false
// when there is no path or when writing or renaming fails.
bool DemoWindow::Save() {
    if (path_.empty()) {
        return false;
    }
    WaitCursor wait;
    std::u16string all;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) {
            all += u'\n';
        }
        all += lines_[i];
    }
    // The text goes to a second file beside the target and replaces it only when complete, so a
    // failed write leaves the old contents in place.
    std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << ToUtf8(all);
        // Flushing here brings write errors to light before the rename; the block around it then
        // closes the file.
        if (!out.flush()) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    return std::rename(tmp.c_str(), path_.c_str()) == 0;
}

bool DemoWindow::OnCommand(int command, Window*) {
    Application& app = Application::Current();
    switch (command) {
        case SAVE:
            Save();
            return true;
        case COPY_ALL: {
            std::u16string all;
            for (size_t i = 0; i < lines_.size(); ++i) {
                // The clipboard gets \r\n between lines; PASTE goes through Insert, which drops
                // the \r, so copied text comes back with the same lines.
                all += (i > 0 ? u"\r\n" : u"") + lines_[i];
            }
            if (app.OpenClipboard(this)) {
                app.EmptyClipboard();
                (void)app.SetClipboardUnicodeText(
                    all);  // a copy that fails leaves the clipboard empty
                app.CloseClipboard();
            }
            return true;
        }
        case PASTE: {
            std::u16string text;
            if (app.OpenClipboard(this)) {
                bool got = app.GetClipboardUnicodeText(text);
                // Closed whether or not text was found, and before Insert starts its scrolling and
                // repainting.
                app.CloseClipboard();
                if (got) {
                    Insert(text);
                }
            }
            return true;
        }
        case QUIT:
            app.Quit(0);
            return true;
        default:
            return false;
    }
}

// Offers the message to the key table built in OnCreate, whose entries carry the command numbers
// OnCommand switches on.
bool DemoWindow::PreTranslateMessage(const Message& message) {
    return accelerators_.Translate(message, *this);
}

}  // namespace tessel
