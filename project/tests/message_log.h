#pragma once
// Collects the messages shown to the user during a test.

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/notify.h"

class MessageLog {
  public:
    MessageLog() {
        platform::SetMessageSink([this](std::u16string_view text) { texts.emplace_back(text); });
    }
    ~MessageLog() { platform::SetMessageSink(nullptr); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    std::vector<std::u16string> texts;
};
