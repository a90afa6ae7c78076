/*
 * Connects the trace's delay, phase, smoothing and conversion keys and the channel's fixture keys
 * to their model objects. Trace value keys come from a table of plain functions, which Register
 * wraps into handlers that find the active trace at each press. The fixture handlers do the same
 * with the active channel, so the keys follow a change of selection without registering again.
 * Network files take a longer path through a dialog, with failures told to the user. Captions are
 * not written here.
 */
#include "ui/keys/FixtureKeys.h"

#include "model/FixtParam.h"
#include "model/Numeric.h"
#include "model/PhysicalConstants.h"
#include "model/Range.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/UiServices.h"
#include "traces/Measurement.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/SoftKeyView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zl {

namespace {

constexpr double kMaxLength = 100.0;     // m, the length key's steps
constexpr double kMaxPhaseOffset = 360.0; // degrees

// A value key on the active trace: how it reads, sets and steps, and the
// unit of its value (0: degrees, percent).
struct TTraceValueKey {
    const char* name;
    // All getters and setters take the velocity factor so that the table needs one signature; only
    // the length key uses it.
    double (*get)(const TMeasurement&, double velocity);
    void (*set)(TMeasurement&, double value, double velocity);
    // Changes a value in place by n steps, down for a negative n, and has no access to the trace.
    void (*step)(double& value, int n);
    double unit = 0.0;
};

// Metres per second of delay at the velocity factor.
double Speed(double velocity) { return kSpeedOfLight * velocity; }

// Delay and length are two views of one stored delay in seconds, so setting either moves the
// other. At a velocity factor of 0.5, a delay of 1 ns reads as about 0.15 m. Phase steps by whole
// degrees and stops at the limits: 359 and five steps give 360, not 364.
const TTraceValueKey kTraceKeys[] = {
    {"btElectricalDelay",
     [](const TMeasurement& m, double) { return m.Settings().ElectricalDelay * 1e9; },
     [](TMeasurement& m, double ns, double) { m.SetElectricalDelay(ns * 1e-9); },
     [](double& v, int n) { RoundToStep(v, n, 0.01); },
     kUnitNs},
    {"btElectricalLength",
     [](const TMeasurement& m, double velocity) { return m.Settings().ElectricalDelay * Speed(velocity); },
     [](TMeasurement& m, double metres, double velocity) {
         // The velocity factor is kept at 0.001 or more; a zero never divides.
         if (const double speed = Speed(velocity); speed > 0.0)
             m.SetElectricalDelay(metres / speed);
     },
     [](double& v, int n) {
         RoundToStep(v, n, 0.001);
         // Clamped after the rounding, so that the stepped result itself lies between 0 and 100 m.
         v = std::clamp(v, 0.0, kMaxLength);
     },
     kUnitMetre},
    {"btPhaseOffset",
     [](const TMeasurement& m, double) { return m.Settings().PhaseOffset; },
     [](TMeasurement& m, double degrees, double) { m.SetPhaseOffset(degrees); },
     [](double& v, int n) { v = std::clamp(v + n, -kMaxPhaseOffset, kMaxPhaseOffset); }},
    {"btSmoAperture",
     [](const TMeasurement& m, double) { return m.Settings().SmoAperture; },
     [](TMeasurement& m, double percent, double) { m.SetSmoAperture(percent); },
     [](double& v, int n) { v += n; }},
};

} // namespace

void TFixtureKeys::Register(TKeyHandlers& handlers)
{
    RegisterTraceKeys(handlers);
    RegisterFixtureKeys(handlers);
}

void TFixtureKeys::RegisterTraceKeys(TKeyHandlers& handlers)
{
    for (const TTraceValueKey& key : kTraceKeys) {
        const std::string name = key.name;
        // Copies the function pointer out of the row. Without an active trace the key reads 0.
        handlers.SetGetValue(name + "GetValue", [this, get = key.get] {
            const TMeasurement* trace = targets_.ActiveTrace();
            return trace ? get(*trace, targets_.ActiveVelocityFactor()) : 0.0;
        });
        handlers.SetSetValue(name + "SetValue", [this, set = key.set](double value) {
            TMeasurement* trace = targets_.ActiveTrace();
            // NaN and infinity are dropped here, so the setters in the table can count on a finite
            // value.
            if (trace && std::isfinite(value))
                set(*trace, value, targets_.ActiveVelocityFactor());
        });
        // Works only on the number passed in; the trace changes when the result goes through
        // SetValue. A value that is not finite is left as it is.
        handlers.SetIncrement(name + "Increment", [step = key.step](double& value, int n) {
            if (std::isfinite(value))
                step(value, n);
        });
        // Rows that leave the unit at 0, phase offset and aperture, register no factor.
        if (key.unit > 0.0)
            handlers.SetUnitFactor(name + "GetValue", [unit = key.unit] { return unit; });
    }
    handlers.SetClick("btSmoothingClick", [this](const TKeySender*) {
        // Reads the present state from the trace and sets the opposite, so the key needs no state
        // of its own.
        if (TMeasurement* trace = targets_.ActiveTrace())
            trace->SetSmoothing(!trace->Settings().Smoothing);
    });
    handlers.SetClick("btConversionOnClick", [this](const TKeySender*) {
        if (TMeasurement* trace = targets_.ActiveTrace())
            trace->SetConversionOn(!trace->Settings().ConversionOn);
    });
    handlers.SetClick("btConversionClick", [this](const TKeySender* sender) {
        // Only a key carries the type; the page stays.
        if (TMeasurement* trace = targets_.ActiveTrace(); trace && sender)
            trace->SetConversionType(sender->tag);
    });
}

void TFixtureKeys::RegisterFixtureKeys(TKeyHandlers& handlers)
{
    handlers.SetClick("btPortZConvOnClick", [this](const TKeySender*) {
        if (TRange* range = targets_.ActiveRange())
            range->SetZConversion(!range->Params().ZConvEnabled);
    });
    for (int port = 0; port < 2; ++port) {
        // Key names count ports from 1 and the model from 0: port 0 answers to
        // btPort1ConvZ0GetValue and btDeembPort1OnClick.
        const std::string n = std::to_string(port + 1);
        const std::string z0 = "btPort" + n + "ConvZ0";
        handlers.SetGetValue(z0 + "GetValue", [this, port] {
            const TRange* range = targets_.ActiveRange();
            return range ? range->GetZConvValue(port) : 0.0;
        });
        handlers.SetSetValue(z0 + "SetValue", [this, port](double ohm) {
            if (TRange* range = targets_.ActiveRange())
                range->SetZConvValue(port, ohm);
        });
        handlers.SetClick("btDeembPort" + n + "OnClick", [this, port](const TKeySender*) {
            // De-embedding and embedding are switched separately for each port, so changing one
            // leaves the other three switches alone.
            if (TRange* range = targets_.ActiveRange())
                range->SetDeembedding(port, !range->GetDeembedding(port));
        });
        handlers.SetClick("btEmbPort" + n + "OnClick", [this, port](const TKeySender*) {
            if (TRange* range = targets_.ActiveRange())
                range->SetEmbedding(port, !range->GetEmbedding(port));
        });
    }
    // One handler serves both ports: the key's tag is the port, counted from 0. A call without a
    // key opens no dialog.
    handlers.SetClick("btDeembPortFileClick", [this](const TKeySender* sender) {
        if (sender)
            ChooseNetworkFile(sender->tag, false);
    });
    handlers.SetClick("btEmbPortFileClick", [this](const TKeySender* sender) {
        if (sender)
            ChooseNetworkFile(sender->tag, true);
    });
}

// Lets the user pick a two-port network and loads it into one port of the active channel, for
// embedding or de-embedding. Cancelling changes nothing.
void TFixtureKeys::ChooseNetworkFile(int port, bool embedding)
{
    UiServices* ui = targets_.Dialogs();
    TRange* range = targets_.ActiveRange();
    // The port comes from a key's tag, so anything but 0 and 1 is turned away before the dialog
    // opens.
    if (!ui || !range || (port != 0 && port != 1))
        return;
    FileDialogRequest request;
    request.folder = DataSubfolder("FixtureSim", true);
    request.filters = {{"2-Port Touchstone files (*.s2p)", "*.s2p"}, {"All files (*.*)", "*"}};
    request.defaultExtension = ".s2p";
    const auto name = ui->OpenFile(request);
    // The dialog may have run a nested loop: the channel is looked up again.
    range = targets_.ActiveRange();
    // An empty name means that the dialog was cancelled; the channel may also have gone while it
    // was open.
    if (!name || !range)
        return;
    // The two error types below become messages; any other exception passes on to the caller.
    try {
        if (embedding)
            range->LoadEmbeddingFile(port, *name);
        else
            range->LoadDeembeddingFile(port, *name);
    } catch (const TouchstoneError& e) {
        // The port keeps the network it had; the reader says why it refused.
        ui->Error(Pick("Cannot read the Touchstone file ", "Невозможно прочитать файл Touchstone ") + e.path() + ": " +
                  e.reason());
    } catch (const FileError& e) {
        // The port keeps the network it had; the user learns which file
        // failed and why (no network in it, too large), in the interface's
        // language (the bus tells it in English).
        ui->Error(e.what());
    }
}

} // namespace zl
