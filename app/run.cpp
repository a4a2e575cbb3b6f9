#include "app/run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <memory>

#include "app/window_size.h"
#include "platform/backend/headless/script_stream.h"
#include "platform/backend/headless/session.h"
#include "platform/backend/sdl/sdl_module.h"
#include "platform/system/host_files.h"

#ifndef TESSEL_VERSION
#define TESSEL_VERSION "0.0.0"
#endif

namespace tessel {
namespace {

int RunHeadless(const CommandLine& cl, const StartFunction& start, std::ostream& out,
                std::ostream& err) {
    std::vector<platform::headless::Step> steps;
    int lines = 0;
    const bool streamed = cl.scriptPath == "-";  // steps from standard input, as they come
    if (!cl.scriptPath.empty() && !streamed) {
        std::ifstream file(cl.scriptPath, std::ios::binary);
        std::stringstream text;
        if (!file || !(text << file.rdbuf())) {
            err << "tessel: cannot read the script " << cl.scriptPath << "\n";
            return 2;
        }
        const std::string script = text.str();
        lines = static_cast<int>(std::count(script.begin(), script.end(), '\n'));
        if (!script.empty() && script.back() != '\n') {
            ++lines;
        }
        std::string error;
        if (!platform::headless::ParseScript(script, steps, error)) {
            err << error << "\n";
            return 2;
        }
    }
    // Pictures keep the device's size unless a zoom is asked for; then they
    // are drawn at that resolution, as the window would show them.
    platform::headless::Session session({cl.width, cl.height}, cl.zoom > 0 ? cl.zoom : 1);
    std::unique_ptr<platform::headless::ScriptStream> stream;
    std::string streamError;
    if (streamed) {
        stream = std::make_unique<platform::headless::ScriptStream>(platform::kStandardInput,
                                                                    session.Backend().WakeFd());
        session.SetStepSource([&stream, &streamError](std::vector<platform::headless::Step>& more) {
            return stream->Next(more, streamError);
        });
    }
    session.App().GetAutomation().messageObservers.push_back([&out](std::u16string_view text) {
        out << "message: " << platform::headless::EscapeForScript(text) << std::endl;
    });
    // A failure that no step caused (a dialog up before the first step, with
    // none left) is placed at the script's end.
    auto report = [&err, &session, endLine = std::max(1, lines)] {
        for (const std::string& f : session.Failures()) {
            if (f.rfind("script:", 0) != 0) {
                err << "script:" << endLine << ": ";
            }
            err << f << "\n";
        }
    };
    // Queued first: a message box the program shows while it starts (a file
    // on the command line that cannot be read) is answered by the first steps.
    session.Queue(steps, true);
    std::unique_ptr<ProgramInstance> program = start(cl);
    if (!program) {
        report();
        err << "tessel: the program could not start\n";
        return 1;
    }
    int status = 0;
    if (!cl.snapshotPath.empty()) {
        session.Settle();
        if (!session.Snapshot(cl.snapshotPath)) {
            // The step's failure says why ("snapshot: cannot write OUT: it is not a regular file").
            const std::vector<std::string>& failures = session.Failures();
            err << "tessel: "
                << (failures.empty() ? "cannot write the snapshot " + cl.snapshotPath
                                     : failures.back())
                << "\n";
            status = 1;
        }
    } else {
        session.Run({}, true);
        if (!session.Failures().empty()) {
            report();
            status = 1;
        }
        if (!streamError.empty()) {
            err << streamError << "\n";
            status = 2;
        }
    }
    // The script's end ends the program at once: no prompts, no more input.
    program.reset();
    return status;
}

int RunWithWindow(const CommandLine& cl, const StartFunction& start, std::ostream& err) {
    platform::sdl::SdlOptions options;
    options.size = {cl.width, cl.height};
    // Without --size the window opens at the size the user gave it last, or
    // at one suited to the screen.
    options.sizeForScreen = !cl.sizeGiven;
    if (options.sizeForScreen)
        options.kept = KeptWindowSize();
    options.zoom = cl.zoom;
    std::string error;
    platform::sdl::SdlWindow window = platform::sdl::OpenSdlBackend(options, error);
    std::unique_ptr<platform::Backend>& backend = window.backend;
    if (!backend) {
        err << "tessel: cannot open a window: " << error << "\n"
            << "tessel: without a display, use --snapshot OUT.png or --script FILE,\n"
            << "        or start it under a virtual display: xvfb-run -a tessel ...\n";
        return 1;
    }
    if (cl.zoom > 0 && window.zoom < cl.zoom) {
        const platform::Size usable = window.usable;
        err << "tessel: --zoom " << cl.zoom << " would make the window larger than the screen's "
            << "usable area (" << usable.width << "x" << usable.height << "); using --zoom "
            << window.zoom << "\n";
    }
    platform::Application app(*backend);
    std::unique_ptr<ProgramInstance> program = start(cl);
    if (program && program->HandedOver())
        return 0;  // the running copy is in front now; nothing more to say
    if (!program) {
        err << "tessel: the program could not start\n";
        return 1;
    }
    backend->Raise();
    const platform::Size first = app.ScreenSize();
    app.Run();
    program.reset();
    // A size the user gave the window is the next window's; one nobody
    // changed is not kept, so the next start measures its screen again.
    const platform::Size last = app.ScreenSize();
    if (last != first)
        (void)KeepWindowSize({last.width * window.zoom, last.height * window.zoom});
    return app.ExitCode();
}

}  // namespace

int RunTessel(const std::vector<std::string>& args, const StartFunction& start, std::ostream& out,
              std::ostream& err) {
    CommandLine cl;
    std::string error;
    if (!ParseCommandLine(args, cl, error)) {
        err << "tessel: " << error << "\n";
        return 2;
    }
    if (cl.help) {
        out << UsageText();
        return 0;
    }
    if (cl.version) {
        out << "tessel " << TESSEL_VERSION << "\n";
        return 0;
    }
    if (!cl.profile.empty()) {
        // The final 1 overwrites an inherited value. It must be set before start runs, since the
        // profile may be looked up from then on; without the option the inherited value stands.
        setenv("TESSEL_PROFILE", cl.profile.c_str(), 1);
    }
    if (cl.Headless()) {
        return RunHeadless(cl, start, out, err);
    }
    return RunWithWindow(cl, start, err);
}

}  // namespace tessel
