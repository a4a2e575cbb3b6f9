// tessel: the program. Until the application's own frame and document exist
// it shows the file of the command line in a bare frame hosting the text view.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "view/bare_frame.h"

namespace {

class BareFileProgram : public tessel::ProgramInstance {
public:
    std::unique_ptr<CBareFrame> frame;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tessel::RunTessel(
        args,
        [](const tessel::CommandLine& cl) -> std::unique_ptr<tessel::ProgramInstance> {
            auto program = std::make_unique<BareFileProgram>();
            std::u16string error;
            const std::u16string path =
                cl.path.empty() ? std::u16string() : platform::HostToDevice(cl.path);
            program->frame = ShowFileInBareFrame(path, error);
            if (!program->frame) {
                return nullptr;
            }
            // Said on stderr rather than in a message box: under --script no step
            // has run yet that could answer one.
            if (!error.empty()) {
                std::cerr << "tessel: " << platform::ToUtf8(error) << "\n";
            }
            return program;
        },
        std::cout, std::cerr);
}
