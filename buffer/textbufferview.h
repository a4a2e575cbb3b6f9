#pragma once
// What a view implements to hear about changes of a buffer it is attached to.

class ChangeContext;

class CTextBufferView {
  public:
    virtual ~CTextBufferView() = default;

    // Called after every change, synchronously, on every attached view in
    // attachment order (the source view included). sourceView is the view that
    // caused the change or null (undo, redo, loading); context is null for flag
    // changes and resets; line is the first line affected, -1 with HINT_RESET.
    // A view must not edit the buffer from here.
    virtual void OnTextChanged(CTextBufferView* sourceView, const ChangeContext* context,
                               unsigned hints, int line) = 0;
};
