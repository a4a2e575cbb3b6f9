#pragma once
// Starting the program on the backend the command line asks for: headless
// for --snapshot and --script, a real window otherwise. The program itself
// is started by the function given, so the editor and the demonstration
// window share this.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace tessel {

// What the start function made; destroyed before the window system ends.
class ProgramInstance {
  public:
    virtual ~ProgramInstance() = default;
    // True when the program did not start because a copy already running
    // was brought to the front: this one ends silently, with success.
    virtual bool HandedOver() const { return false; }
};

// Makes the program's windows; null when it cannot start (or an instance
// that handed over to a running copy).
using StartFunction = std::function<std::unique_ptr<ProgramInstance>(const CommandLine&)>;

// Runs the whole program; returns the process's exit status. `args` are argv[1..].
int RunTessel(const std::vector<std::string>& args, const StartFunction& start, std::ostream& out,
              std::ostream& err);

}  // namespace tessel
