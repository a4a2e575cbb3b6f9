#include "app/tessel_program.h"

#include "app/tessel_app.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"

namespace tessel {
namespace {

class TesselProgram : public ProgramInstance {
  public:
    bool HandedOver() const override { return app.HandedOver(); }

    CTesselApp app;
};

// The host path to the device's form. A quoted path is converted inside its
// quotes, which stay, so the program's own quote rule applies to it as it does
// to a device path (a quoted project path is opened as a source file).
// A host path that no device path can name is handed on as unusable, to be
// refused: converted, it would name another file.
std::u16string DeviceCommandLine(const std::string& path, CTesselApp& app) {
    if (path.empty())
        return {};
    const bool quoted = path.front() == '"';
    std::string_view inner = path;
    bool closed = false;
    if (quoted) {
        inner.remove_prefix(1);
        const std::size_t quote = inner.find_last_of('"');
        closed = quote != std::string_view::npos;
        if (closed)
            inner = inner.substr(0, quote);
    }
    if (!platform::HostPathResolves(inner)) {
        app.SetUnusableCommandLine(platform::FromUtf8(inner), true);
        return {};
    }
    if (!platform::DeviceCanName(inner)) {
        app.SetUnusableCommandLine(platform::FromUtf8(inner));
        return {};
    }
    if (!quoted)
        return platform::HostToDevice(inner);
    return u"\"" + platform::HostToDevice(inner) + (closed ? u"\"" : u"");
}

}  // namespace

std::unique_ptr<ProgramInstance> StartTessel(const CommandLine& cl,
                                             const std::string& programFile) {
    auto program = std::make_unique<TesselProgram>();
    program->app.SetProgramPath(programFile);
    program->app.SetStandAlone(cl.Headless());
    program->app.SetNewWindow(cl.newWindow);
    program->app.SetCommandLine(DeviceCommandLine(cl.path, program->app));
    if (!program->app.Start())
        return program->app.HandedOver() ? std::move(program) : nullptr;
    return program;
}

}  // namespace tessel
