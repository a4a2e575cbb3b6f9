#pragma once
// The words of the status line: where the caret stands (`Ln 12, Col 5`, from
// 1, the column in screen cells so a tab counts as the cells it covers), how
// many characters are selected, `OVR` in overwrite mode, the line-end mode,
// the code page and whether the document is modified. It follows every
// keystroke, so nothing in it may read more of a large text than a keystroke
// changed: the selection's length is kept and moved along with its ends.

#include <cstdint>
#include <string>

#include "buffer/textpos.h"
#include "platform/system/codepage.h"

class CEditView;
class CTextBuffer;

// The characters between two positions of a buffer, a line break counting
// as one. Remembers the last answer, so that when one end moves it reads only
// the lines between the old end and the new.
class SelectionLength {
  public:
    std::int64_t Of(const CTextBuffer& buffer, TextPos begin, TextPos end);

  private:
    // Characters from p to q (p before or at q) in the buffer's text now.
    static std::int64_t Between(const CTextBuffer& buffer, TextPos p, TextPos q);
    static std::int64_t Signed(const CTextBuffer& buffer, TextPos from, TextPos to);

    const CTextBuffer* buffer_ = nullptr;
    std::uint64_t changes_ = 0;
    TextPos begin_;
    TextPos end_;
    std::int64_t count_ = 0;
    bool known_ = false;
};

class StatusLine {
  public:
    // The status text for `view` as it stands: fields apart by two blanks,
    // e.g. "Ln 3, Col 9  Sel 12  OVR  CR LF  UTF-8  Modified".
    std::u16string Compose(CEditView& view, bool modified, platform::CodePage page);

    // The words for a line-end mode and a code page as the status shows them.
    static std::u16string_view LineEndName(int mode);
    static std::u16string_view CodePageName(platform::CodePage page);

  private:
    SelectionLength selection_;
};
