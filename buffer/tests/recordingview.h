#pragma once
// Test helpers: a view that records every notification and keeps positions
// moved across changes, and a way to fill a buffer with given lines.

#include <string>
#include <vector>

#include "buffer/textbuffer.h"

struct Notification {
    CTextBufferView* source = nullptr;
    bool hasContext = false;
    bool insertion = false;
    TextPos start;
    TextPos end;
    unsigned hints = 0;
    int line = 0;
};

class RecordingView : public CTextBufferView {
  public:
    void OnTextChanged(CTextBufferView* sourceView, const ChangeContext* context, unsigned hints,
                       int line) override {
        Notification n;
        n.source = sourceView;
        n.hints = hints;
        n.line = line;
        if (context != nullptr) {
            n.hasContext = true;
            n.insertion = dynamic_cast<const InsertionContext*>(context) != nullptr;
            n.start = context->Start;
            n.end = context->End;
            for (TextPos& p : positions) {
                context->AdjustPos(p);
            }
        }
        calls.push_back(n);
    }

    std::vector<Notification> calls;
    std::vector<TextPos> positions;
};

// The buffer's text with lines joined by '\n' (lines may hold '\n' themselves;
// tests that care compare Lines()).
inline std::vector<std::u16string> Lines(const CTextBuffer& buffer) {
    std::vector<std::u16string> out;
    for (int i = 0; i < buffer.LineCount(); ++i) {
        out.emplace_back(buffer.LineView(i));
    }
    return out;
}

// An unmodified buffer holding exactly these lines (which must not hold CR).
inline void Fill(CTextBuffer& buffer, const std::vector<std::u16string>& lines) {
    buffer.ReleaseAll();
    buffer.InitEmpty(LINEEND_CRLF);
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += u'\r';
        }
        text += lines[i];
    }
    int endLine = 0;
    int endChar = 0;
    buffer.InsertRaw(nullptr, 0, 0, text, endLine, endChar);
    buffer.SetModifiedState(false);
}
