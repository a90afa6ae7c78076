// A Touchstone file read as a two-port and as a one-port network, which is
// then interpolated.
#include "fuzz/FuzzSupport.h"
#include "model/FixtParam.h"
#include "platform/Errors.h"

using namespace zl;

// The seeds differ in their option lines: MHz with RI, GHz with MA, and Hz with DB at 75 ohms, the
// last with its frequency in exponent form. An input is written to one file, which both readers
// take in turn.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        fuzz::WriteBytes(folder + "fixture.s2p",
                         "! two-port\n# MHz S RI R 50\n"
                         "100 0.1 -0.2 0.9 0.1 0.9 0.1 0.05 0.02\n"
                         "500 0.12 -0.25 0.85 0.2 0.85 0.2 0.06 0.01\n"
                         "1300 0.2 -0.3 0.7 0.4 0.7 0.4 0.1 0.0\n");
        fuzz::WriteBytes(folder + "load.s1p", "# GHz S MA R 50\n0.1 0.05 10\n1.0 0.1 -45\n1.3 0.12 -60\n");
        fuzz::WriteBytes(folder + "line.s2p", "# Hz S DB R 75\n1e6 -30 0 -0.1 -5 -0.1 -5 -30 0\n");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::InputFile("input.s2p", data, size);
    // Local to the input, so no network data passes to the next one; the one-port load does go
    // into the object the two-port load has already filled.
    TFixtParam network;
    TComplex s11, s21, s12, s22;
    try {
        network.LoadTouchstone2Port(path);
        network.InterpolateNetwork(433.0, s11, s21, s12, s22);
        network.LoadTouchstone1Port(path, 21);
        network.InterpolateNetwork(0.3, s11, s21, s12, s22);
    } catch (const FileError&) {
    }
    return 0;
}
