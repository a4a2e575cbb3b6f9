#pragma once
// The editor as a program: the application object started from a parsed
// command line. main() hands this to RunTessel; tests start the editor the
// same way.

#include <memory>
#include <string>

#include "app/run.h"

namespace tessel {

// Starts the editor for `cl`. `programFile` is the running program file's
// host path (the file-type associations name it). Null when it cannot
// start; an instance whose HandedOver() is true when a running copy was
// brought to the front instead.
std::unique_ptr<ProgramInstance> StartTessel(const CommandLine& cl, const std::string& programFile);

}  // namespace tessel
