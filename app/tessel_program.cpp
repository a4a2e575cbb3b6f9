#include "app/tessel_program.h"

#include "app/tessel_app.h"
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
std::u16string DeviceCommandLine(const std::string& path) {
    if (path.empty())
        return {};
    if (path.front() != '"')
        return platform::HostToDevice(path);
    std::string_view inner = std::string_view(path).substr(1);
    const std::size_t quote = inner.find_last_of('"');
    const bool closed = quote != std::string_view::npos;
    if (closed)
        inner = inner.substr(0, quote);
    return u"\"" + platform::HostToDevice(inner) + (closed ? u"\"" : u"");
}

}  // namespace

std::unique_ptr<ProgramInstance> StartTessel(const CommandLine& cl,
                                             const std::string& programFile) {
    auto program = std::make_unique<TesselProgram>();
    program->app.SetProgramPath(programFile);
    program->app.SetStandAlone(cl.Headless());
    program->app.SetCommandLine(DeviceCommandLine(cl.path));
    if (!program->app.Start())
        return program->app.HandedOver() ? std::move(program) : nullptr;
    return program;
}

}  // namespace tessel
