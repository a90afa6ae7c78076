// A calibration kit file read into a kit, whose standards then answer.
#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/StandardResponses.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"

#include <filesystem>

using namespace zl;

// Seeding saves kits 0, 2 and 4 and copies the resulting .dat files out of the run folder. Each
// input is then loaded into kit 4 of one module that lives as long as the process, and four
// standards are asked for their response at three frequencies.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        TCalKitsModule module;
        module.DataModuleCreate();
        for (int k : {0, 2, 4}) {
            const std::string name = "kit" + std::to_string(k);
            module.Kits->Kit(k)->SaveKit(name);
            std::filesystem::copy_file(fuzz::RunFolder() + "data/CalKit/" + name + ".dat", folder + name + ".dat",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TCalKitsModule module;
    // The initialiser of a static runs once, so the kits are created and the global pointer set on
    // the first input only.
    static const bool created = [] {
        module.DataModuleCreate();
        CalKitsModule = &module;
        return true;
    }();
    (void)created;
    TCalKit& kit = *module.Kits->Kit(4);
    try {
        // A FileError is an accepted outcome: the kit still answers below, with whatever the load
        // left in it.
        kit.LoadKit(fuzz::InputFile("input.dat", data, size));
    } catch (const FileError&) {
    }
    for (double hz : {3e5, 1e8, 1.3e9}) {
        ShortResponse(kit, hz);
        OpenResponse(kit, hz);
        LoadResponse(kit, hz);
        ThruResponse(kit, hz);
    }
    return 0;
}
