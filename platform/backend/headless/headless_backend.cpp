#include "platform/backend/headless/headless_backend.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::headless {

void MemoryClipboard::Empty() {
    text8_.reset();
    unicode_.reset();
}

bool MemoryClipboard::SetUnicodeText(std::u16string_view text) {
    unicode_ = std::u16string(text);
    // Like the device, Unicode text is offered as 8-bit text as well.
    std::string narrow;
    for (char16_t c : text) {
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    text8_ = std::move(narrow);
    return true;
}

bool MemoryClipboard::GetUnicodeText(std::u16string& text) {
    if (!unicode_) {
        return false;
    }
    text = *unicode_;
    return true;
}

void MemoryClipboard::SetText8Only(std::string text) {
    unicode_.reset();
    text8_ = std::move(text);
}

HeadlessBackend::HeadlessBackend(Size screen, int scale) : size_(screen), scale_(scale) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

HeadlessBackend::~HeadlessBackend() {
    if (wakeRead_ >= 0) {
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }
}

void HeadlessBackend::Wake() {
    if (wakeWrite_ >= 0) {
        const char byte = 1;
        (void)!::write(wakeWrite_, &byte, 1);  // a full pipe is awake already
    }
}

WaitResult HeadlessBackend::WaitForInput(std::int64_t timeoutMs, InputEvent& event) {
    while (true) {
        if (!queue_.empty()) {
            event = queue_.front();
            queue_.pop_front();
            return WaitResult::Event;
        }
        if (timeoutMs == 0) {
            return WaitResult::Timeout;
        }
        if (waitUntil_ > now_) {
            // A wait step: time passes up to the next timer or the end of the wait.
            if (timeoutMs > 0 && now_ + timeoutMs <= waitUntil_) {
                now_ += timeoutMs;
                return WaitResult::Timeout;
            }
            now_ = waitUntil_;
            continue;
        }
        if (!feeder_ || !feeder_()) {
            return WaitResult::Exhausted;
        }
        if (queue_.empty() && waitUntil_ <= now_) {
            // A step that acted directly (a check, a button pressed through a
            // hook): let the program catch up before the next one.
            return WaitResult::Timeout;
        }
    }
}

void HeadlessBackend::Present(const Bitmap&, const Rect&, const Rect&) { ++presents_; }

}  // namespace platform::headless
