/*
 * Hands a message to the installed sink, or writes it to stderr as a UTF-8 line when there is
 * none; one mutex guards the shared sink.
 */
#include "platform/system/notify.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/system/codepage.h"

namespace platform {

namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}

}  // namespace

void SetMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink() = std::move(sink);
}

void ShowUserMessage(std::u16string_view text) {
    // The copy is called after the lock is released, so a sink may itself call either function
    // without deadlock.
    MessageSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(text);
        return;
    }
    std::string line = ToUtf8(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
