/*
 * Delivers script steps one at a time from a descriptor, blocking until a full line has arrived.
 * Next first uses up the lines already in `buffered_` and polls only when none is complete, so one
 * read that brings several lines serves several calls. At the end of input it returns false with
 * `error` untouched.
 */
#include "platform/backend/headless/script_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform::headless {

bool ScriptStream::Next(std::vector<Step>& steps, std::string& error) {
    steps.clear();
    while (true) {
        // A whole line, or the last one without its line feed.
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos || (ended_ && !buffered_.empty())) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end == std::string::npos ? buffered_.size() : end + 1);
            ++lineNumber_;
            Step step;
            bool isStep = false;
            std::string why;
            if (!ParseStepLine(line, lineNumber_, step, isStep, why)) {
                error = "script:" + std::to_string(lineNumber_) + ": " + why;
                return false;
            }
            if (isStep) {
                steps.push_back(std::move(step));
                return true;
            }
            continue;
        }
        if (ended_)
            return false;
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, wakeFd_ >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            ended_ = true;
            continue;
        }
        // A wake is answered before new input is read. All its bytes are drained, or the next poll
        // would return at once; the loop ends only if `wakeFd_` is non-blocking.
        if (wakeFd_ >= 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (::read(wakeFd_, drain, sizeof drain) > 0) {
            }
            return true;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[4096];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got > 0)
                buffered_.append(chunk, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                ended_ = true;
        }
    }
}

}  // namespace platform::headless
