#pragma once
// How layers below the user interface show a message box to the user (the
// buffer's long-line refusal, for instance). The UI installs the real one;
// until then the text goes to stderr.

#include <functional>
#include <string_view>

namespace platform {

using MessageSink = std::function<void(std::u16string_view text)>;

void SetMessageSink(MessageSink sink);
// Shows `text` in the application's standard message box (OK button).
void ShowUserMessage(std::u16string_view text);

}  // namespace platform
