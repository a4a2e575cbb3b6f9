#pragma once
// Script steps read from a file descriptor as they come (`tessel --script -`
// reads standard input): the program runs while the next line is not written
// yet, as a program waits for a person, and another process can drive it step
// by step. The wait ends early when the window system is woken from another
// thread, so work posted meanwhile is done.

#include <string>
#include <vector>

#include "platform/backend/headless/script.h"

namespace platform::headless {

class ScriptStream {
  public:
    // Reads `fd` (not owned); `wakeFd` becomes readable when the program is woken.
    ScriptStream(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

    // Waits for the next step line. False at the end of the input or on a line
    // that is not a step (`error` says why, as "script:LINE: ..."); true with
    // `steps` empty when the wait was woken.
    bool Next(std::vector<Step>& steps, std::string& error);

  private:
    int fd_;
    int wakeFd_;
    std::string buffered_;
    int lineNumber_ = 0;
    bool ended_ = false;
};

}  // namespace platform::headless
