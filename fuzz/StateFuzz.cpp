// A state file recalled by the whole program (service mode, so the
// synthesizer section is read as well), with the sweep that follows.
#include "fuzz/FuzzProgram.h"
#include "fuzz/FuzzSupport.h"
#include "model/ModeFlags.h"
#include "platform/Errors.h"
#include "traces/RangeView.h"

#include <filesystem>

using namespace zl;

namespace {

// The base is constructed with false and Start() is called here instead, so that the service flag
// is already set when the program starts.
struct Program : fuzz::Program {
    Program() : fuzz::Program(false)
    {
        SetModeFlags({.service = true});
        Start();
    }
    std::string StateFolder() const { return fuzz::RunFolder() + "data/State/"; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The first state is saved before anything is changed. The second has two channels, the latter
    // with a logarithmic sweep of 51 points, and a calibration on the first; view 1 is used only
    // once the channel count is 2.
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        Program program;
        MainFrm->SaveState("preset");
        MainFrm->SetChannelCount(2);
        MainFrm->GetView(1)->Range().SetSweepType(kSweepLog);
        MainFrm->GetView(1)->Range().SetPoints(51);
        MainFrm->SetSaveType(1);
        program.CalibrateUserSet(MainFrm->GetView(0)->Range());
        MainFrm->SaveState("two");
        for (const char* name : {"preset.cfg", "two.cfg"})
            std::filesystem::copy_file(program.StateFolder() + name, folder + name,
                                       std::filesystem::copy_options::overwrite_existing);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Program program;
    std::filesystem::create_directories(program.StateFolder());
    // RecallState is given the bare name, so the input has to lie in the state folder as
    // input.cfg.
    fuzz::WriteBytes(program.StateFolder() + "input.cfg",
                     std::string_view(reinterpret_cast<const char*>(data), size));
    // A recall may end in either exception; the loop is pumped afterwards in both cases, so the
    // program also runs on after a refused file.
    try {
        MainFrm->RecallState("input");
    } catch (const FileError&) {
    } catch (const AbortError&) {
    }
    program.loop.PumpFor(50);
    program.Forget();
    return 0;
}
