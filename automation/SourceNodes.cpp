/*
 * Handlers for the source power nodes, and the function that binds them to their paths in the
 * automation tree. Power settings are read from the call's range, either through a TRange accessor
 * or straight from its RangeParam, and are written through TRange setters. Correction state and
 * data come from the calibrator instead, reached through RequireCalibrator, which throws when
 * there is none. AddSourceNodes runs none of these handlers; it hands them to the table as
 * function pointers.
 */
#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationTable.h"
#include "automation/TraceAccess.h"
#include "calibration/CalibratorModule.h"
#include "model/Range.h"

#include <vector>

namespace zl {

namespace {

// Levels cross in dBm and dB, the units the range keeps.


template <double (TRange::*Get)() const>
TAutoValue GetComputed(TCall& c)
{
    return (c.Range().*Get)();
}
// Reads a stored parameter directly. The properties that use it still write through a TRange
// setter, so a put does not go straight to the field.
template <double RangeParam::*Field>
TAutoValue GetParam(TCall& c)
{
    return c.Range().Params().*Field;
}
template <void (TRange::*Set)(double)>
TAutoValue PutLevel(TCall& c)
{
    (c.Range().*Set)(ReadDouble(c.Value()));
    return {};
}

// The correction belongs to the instrument, so the port suffix picks nothing.
TAutoValue GetCorrectionState(TCall&) { return !RequireCalibrator().PowerCorrectionOff(); }
TAutoValue PutCorrectionState(TCall& c)
{
    // The calibrator keeps the opposite sense: a client's true is stored as off = false, and
    // GetCorrectionState inverts it back.
    RequireCalibrator().SetPowerCorrectionOff(!ReadBool(c.Value()));
    return {};
}

// n, then per row its frequency in Hz and the meter's reading in dBm.
TAutoValue GetCorrectionData(TCall&)
{
    const TPowerCodes& table = RequireCalibrator().PowerTable;
    std::vector<double> data;
    data.reserve(2 * table.size() + 1);
    data.push_back(static_cast<double>(table.size()));
    for (const TPowerCodesOfFreq& row : table) {
        // Scaled from MHz to Hz: a table of one row at 100 MHz reading -10 dBm gives 1, 100000000,
        // -10.
        data.push_back(static_cast<double>(row.Frequency()) * 1e6);
        data.push_back(static_cast<double>(row.Values[1]));
    }
    return data;
}

// A table comes only from the service procedure, never from a client.
TAutoValue Accept(TCall&) { return {}; }
TAutoValue AcceptNumbers(TCall& c)
{
    // The value is checked and then dropped, so a write leaves PowerTable as it was and the next
    // read returns the calibrator's own rows.
    RequireNumbers(c.Value());
    return {};
}

} // namespace

void AddSourceNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;

    t.Node("SOURce").Child("POWer");
    t.Node("SOURce:POWer")
        .Property("CENTer", Double, GetComputed<&TRange::GetCenterPower>, PutLevel<&TRange::SetCenterPower>)
        .RefusedWhileHeld()
        .Child("LEVel")
        .Property("SPAN", Double, GetComputed<&TRange::GetSpanPower>, PutLevel<&TRange::SetSpanPower>)
        .RefusedWhileHeld()
        .Property("STARt", Double, GetParam<&RangeParam::MinPower>, PutLevel<&TRange::SetStartPower>)
        .RefusedWhileHeld()
        .Property("STOP", Double, GetParam<&RangeParam::MaxPower>, PutLevel<&TRange::SetStopPower>)
        .RefusedWhileHeld()
        .Child("PORT", Port);
    t.Node("SOURce:POWer:LEVel").Child("IMMediate").Child("SLOPe");
    t.Node("SOURce:POWer:LEVel:IMMediate")
        .Property("AMPLitude", Double, GetParam<&RangeParam::OutputPower>, PutLevel<&TRange::SetOutputPower>)
        .RefusedWhileHeld();
    t.Node("SOURce:POWer:LEVel:SLOPe")
        .Property("DATA", Double, GetParam<&RangeParam::PowerSlope>, PutLevel<&TRange::SetPowerSlope>)
        .RefusedWhileHeld();
    t.Node("SOURce:POWer:PORT").Child("CORRection");
    t.Node("SOURce:POWer:PORT:CORRection")
        .Property("STATe", Bool, GetCorrectionState, PutCorrectionState)
        .RefusedWhileHeld()
        .Child("COLLect")
        .Property("DATA", Numbers, GetCorrectionData, AcceptNumbers);
    t.Node("SOURce:POWer:PORT:CORRection:COLLect").Method("ACQuire", Accept);
}

} // namespace zl
