/*
 * Composes the status text from the view's caret, selection and modes, and keeps a running count
 * of the selected characters. Compose passes the selection to SelectionLength::Of, which corrects
 * its last count when one end moved and counts afresh otherwise. The count holds for one buffer at
 * one ChangeCount, so an edit forces a full count. It lives in the StatusLine, which therefore has
 * to outlast a single call.
 */
#include "edit/status_line.h"

#include <algorithm>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "edit/edit_view.h"

namespace {

bool Before(TextPos a, TextPos b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

std::u16string Number(std::int64_t n) {
    std::u16string out;
    for (char c : std::to_string(n))
        out.push_back(static_cast<char16_t>(c));
    return out;
}

}  // namespace

// p must not come after q; Signed swaps them when needed. In "abcd", "efgh", "ijkl", from {1, 0}
// to {2, 2} is 4 - 1 + 1, then 5, then 2: 11.
std::int64_t SelectionLength::Between(const CTextBuffer& buffer, TextPos p, TextPos q) {
    if (p.y == q.y)
        return q.x - p.x;
    std::int64_t n = std::int64_t{buffer.LineLength(p.y)} - p.x + 1;
    for (int line = p.y + 1; line < q.y; ++line)
        n += std::int64_t{buffer.LineLength(line)} + 1;
    return n + q.x;
}

std::int64_t SelectionLength::Signed(const CTextBuffer& buffer, TextPos from, TextPos to) {
    return Before(to, from) ? -Between(buffer, to, from) : Between(buffer, from, to);
}

std::int64_t SelectionLength::Of(const CTextBuffer& buffer, TextPos begin, TextPos end) {
    const bool same = known_ && buffer_ == &buffer && changes_ == buffer.ChangeCount();
    // An end moving from 5 to 3 adds -2. A begin moving from 2 to 4 shortens the selection, so its
    // distance is subtracted. An unchanged selection lands here too and adds 0.
    if (same && begin == begin_)
        count_ += Signed(buffer, end_, end);
    else if (same && end == end_)
        count_ -= Signed(buffer, begin_, begin);
    else if (!(same && begin == begin_ && end == end_))
        count_ = Between(buffer, begin, end);
    buffer_ = &buffer;
    changes_ = buffer.ChangeCount();
    begin_ = begin;
    end_ = end;
    known_ = true;
    return count_;
}

std::u16string_view StatusLine::LineEndName(int mode) {
    switch (mode) {
        case LINEEND_LF:
            return u"LF";
        case LINEEND_LFCR:
            return u"LF CR";
        default:
            return u"CR LF";
    }
}

std::u16string_view StatusLine::CodePageName(platform::CodePage page) {
    return page == platform::CodePage::Windows1252 ? u"Windows-1252" : u"UTF-8";
}

std::u16string StatusLine::Compose(CEditView& view, bool modified, platform::CodePage page) {
    const CTextBuffer* buffer = view.Buffer();
    if (buffer == nullptr || !buffer->IsReady())
        return {};
    const TextPos caret = view.CaretPosition();
    std::u16string out = u"Ln " + Number(std::int64_t{caret.y} + 1) + u", Col " +
                         Number(std::int64_t{view.ColumnOfChar(caret.y, caret.x)} + 1);
    if (view.HasSelection()) {
        TextPos begin, end;
        view.SelectedRange(begin, end);
        out += u"  Sel " + Number(selection_.Of(*buffer, begin, end));
    }
    if (view.IsOverwrite())
        out += u"  OVR";
    out += u"  ";
    out += LineEndName(buffer->LineEndMode());
    out += u"  ";
    out += CodePageName(page);
    if (modified)
        out += u"  Modified";
    return out;
}
