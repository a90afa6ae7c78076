/*
 * Binds the DISPlay command tree to the display settings, the channels and their traces.
 * AddDisplayNodes registers the paths, and the small handlers above it run when a call arrives. A
 * handler takes its target from the TCall (the main window's channels, one channel's view or a
 * trace) or from the global ViewProperties, then returns a value; setters and methods return an
 * empty one. Wrong input leaves as a thrown error. Some nodes answer with a constant or accept a
 * value and drop it.
 */
#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationTable.h"
#include "automation/MainWindowChannels.h"
#include "display/ViewProperties.h"
#include "model/ColorRoutines.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "ui/ChannelLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zl {

namespace {

// One bound serves the trace and the memory colours alike, since both are indexed by ColorSlot.
constexpr int kColorSlots = TViewProperties::kColorCount;

TViewProperties& View()
{
    // Checked on each call, so a handler fails with a readable error instead of dereferencing null
    // while no settings object exists.
    if (!ViewProperties)
        throw AbortError(0, "The display settings do not exist");
    return *ViewProperties;
}

// Red, green and blue as the colour shows.
TAutoValue ColorArray(TColor color)
{
    return std::vector<double>{double(ColorRed(color)), double(ColorGreen(color)), double(ColorBlue(color))};
}

// Three numbers, each taken as an integer and then its low 8 bits.
TColor ReadColor(const TAutoValue& value)
{
    const std::vector<double>* elements = ReadNumbers(value);
    if (!elements || elements->size() != 3)
        throw ScpiError(kErrParameter);
    // Values wrap instead of being clamped: 256 gives 0, 300 gives 44 and -1 gives 255.
    const auto channel = [&](size_t i) { return static_cast<uint8_t>(ElementToInt32((*elements)[i]) & 0xFF); };
    return MakeColor(channel(0), channel(1), channel(2));
}

// The colour slot of COLor:TRACe(Tr): eight of them.
int ColorSlot(TCall& c)
{
    // ItemIndex counts from 0. No trace is looked up, so a slot's colour can be read and set
    // whether or not a channel has that trace.
    if (c.ItemIndex() < 0 || c.ItemIndex() >= kColorSlots)
        throw ScpiError(kErrTraceIndex);
    return c.ItemIndex();
}

// Integers are handed over as int64_t even for nodes declared Int32; the widening is done in this
// one place.
TAutoValue Int(int value) { return int64_t{value}; }
TAutoValue None() { return {}; }

// --- DISPlay ----------------------------------------------------------------

TAutoValue GetSplit(TCall& c) { return Int(c.Channels().ChannelLayout() + 1); }
TAutoValue PutSplit(TCall& c)
{
    IMainWindowChannels& channels = c.Channels();
    // The setter holds the layout to 0..5.
    const int64_t layout = int64_t{ReadInt32(c.Value())} - 1;
    // SPLit counts from 1 and the layout from 0, so 1 gives layout 0. The subtraction is done in
    // 64 bits because the lowest 32-bit integer minus 1 would overflow an int; that one case is
    // held at INT32_MIN and left to the setter's own limit.
    channels.SetChannelLayout(static_cast<int>(std::max<int64_t>(layout, INT32_MIN)));
    // The limit is read only after the new layout is in place, and the channel count is then
    // raised or lowered to match it.
    channels.SetChannelCount(channels.ChannelLimit());
    return None();
}
TAutoValue GetEnable(TCall&) { return true; }
TAutoValue Ignore(TCall&) { return None(); }

TAutoValue GetFailSign(TCall& c)
{
    // The answer comes from a single trace, the active one of the active channel, although the
    // setter writes to many. It says nothing about the other traces, and without an active trace
    // it is false.
    IMainWindowChannels& channels = c.Channels();
    const TMeasurement* trace = channels.GetView(channels.ActiveViewIndex()).Measurements().GetActiveMeasurement();
    return trace && trace->Settings().ShowFailSign;
}
TAutoValue PutFailSign(TCall& c)
{
    // Read once before the loops, so a value that cannot be read throws before a single trace has
    // changed.
    const bool on = ReadBool(c.Value());
    // Walks the fixed slots rather than ChannelCount, so channels outside the current count get
    // the setting too.
    for (int channel = 0; channel < kChannelSlots; ++channel) {
        const TMeasureList& traces = c.Channels().GetView(channel).Measurements();
        for (int i = 0; i < traces.MeasurementCount(); ++i) {
            TMeasurement* trace = traces.GetMeasurement(i);
            trace->SetShowFailSign(on);
            // The ripple sign follows the same switch, but GetFailSign reports only the first of
            // the two.
            trace->SetShowRippleFailSign(on);
        }
    }
    return None();
}

TAutoValue GetImage(TCall&) { return View().GetColorScheme(); }
TAutoValue PutImage(TCall& c)
{
    View().SetColorScheme(ReadText(c.Value()));
    return None();
}

// --- DISPlay:COLor ------------------------------------------------------------

TAutoValue GetBack(TCall&) { return ColorArray(View().GetBackgroundColor()); }
TAutoValue PutBack(TCall& c)
{
    // No change event: the plots take it at their next repaint.
    View().StoreBackgroundColor(ReadColor(c.Value()));
    return None();
}
TAutoValue GetGraticule(TCall&) { return ColorArray(View().GetGridColor()); }
TAutoValue PutGraticule(TCall& c)
{
    View().SetGridColor(ReadColor(c.Value()));
    return None();
}
TAutoValue Reset(TCall&)
{
    View().SetDefaults();
    return None();
}
TAutoValue GetTraceData(TCall& c) { return ColorArray(View().GetMainColor(ColorSlot(c))); }
TAutoValue PutTraceData(TCall& c)
{
    // The slot is checked before the colour is read: if both are wrong, the client gets the trace
    // index error.
    const int slot = ColorSlot(c);
    View().SetMainColor(slot, ReadColor(c.Value()));
    return None();
}
TAutoValue GetTraceMemory(TCall& c) { return ColorArray(View().GetAuxColor(ColorSlot(c))); }
TAutoValue PutTraceMemory(TCall& c)
{
    const int slot = ColorSlot(c);
    View().SetAuxColor(slot, ReadColor(c.Value()));
    return None();
}

TAutoValue UpdateImmediate(TCall& c)
{
    // Covers the channels in the current count. A background colour stored by PutBack raises no
    // event, so this call is a way to make it show.
    IMainWindowChannels& channels = c.Channels();
    for (int i = 0; i < channels.ChannelCount(); ++i)
        channels.GetView(i).RequestRepaint();
    return None();
}

// --- DISPlay:WINDow -------------------------------------------------------------

TAutoValue Activate(TCall& c)
{
    c.Channels().SetActiveChannel(c.ChannelIndex());
    return None();
}
TAutoValue GetOne(TCall&) { return Int(1); }
TAutoValue GetTitle(TCall& c) { return c.View().MeasCaption(); }
TAutoValue PutTitle(TCall& c)
{
    c.View().SetMeasCaption(ReadText(c.Value()));
    return None();
}
TAutoValue GetTitleState(TCall& c) { return c.View().ShowCaption(); }
TAutoValue PutTitleState(TCall& c)
{
    c.View().SetShowCaption(ReadBool(c.Value()));
    return None();
}
TAutoValue GetSpacing(TCall&) { return std::string(); }
TAutoValue GetDivisions(TCall& c) { return Int(c.View().Divisions()); }
TAutoValue PutDivisions(TCall& c)
{
    c.View().SetDivisions(ReadInt32(c.Value()));
    return None();
}
TAutoValue GetAlign(TCall& c) { return c.View().GetMarkerAlignText(); }
TAutoValue PutAlign(TCall& c)
{
    c.View().SetMarkerAlignText(ReadText(c.Value()));
    return None();
}
TAutoValue GetSingle(TCall& c) { return c.View().OneMeasurementMarkers(); }
TAutoValue PutSingle(TCall& c)
{
    c.View().SetOneMeasurementMarkers(ReadBool(c.Value()));
    return None();
}

// --- DISPlay:WINDow:TRACe ---------------------------------------------------------

// Trace Tr of the channel, whichever is active; 202 once it is gone.
TMeasurement& Addressed(TCall& c)
{
    // Looked up anew for each call, and the reference is used only within it, because a trace can
    // be gone by the next call.
    TMeasurement* trace = c.View().Measurements().GetMeasurement(c.ItemIndex());
    if (!trace)
        throw ScpiError(kErrTraceIndex);
    return *trace;
}

TAutoValue GetTraceState(TCall& c)
{
    // Called only for its throw: an existing trace answers true, a missing one gives the error.
    Addressed(c);
    return true;
}
TAutoValue AutoScale(TCall& c)
{
    Addressed(c).AutoScale();
    return None();
}
TAutoValue GetScaleDiv(TCall& c)
{
    // Clients work in SI units while the trace keeps its scale in its own response unit. The
    // getter converts with ResponseToSI and the setter with ResponseFromSI, both on the addressed
    // trace; the two must stay a pair or a value read and put back would change. The reference
    // level works the same way.
    const TMeasurement& trace = Addressed(c);
    return trace.ResponseToSI(trace.GetScaleDiv());
}
TAutoValue PutScaleDiv(TCall& c)
{
    TMeasurement& trace = Addressed(c);
    trace.SetScaleDiv(trace.ResponseFromSI(ReadDouble(c.Value())));
    return None();
}
TAutoValue GetRefLevel(TCall& c)
{
    const TMeasurement& trace = Addressed(c);
    return trace.ResponseToSI(trace.GetRefValue());
}
TAutoValue PutRefLevel(TCall& c)
{
    TMeasurement& trace = Addressed(c);
    trace.SetRefValue(trace.ResponseFromSI(ReadDouble(c.Value())));
    return None();
}
TAutoValue GetRefPosition(TCall& c) { return Int(Addressed(c).GetRefPosition()); }
TAutoValue PutRefPosition(TCall& c)
{
    Addressed(c).SetRefPosition(ReadInt32(c.Value()));
    return None();
}
TAutoValue GetMemoryState(TCall& c)
{
    // A trace without a memory list and one with an empty list both read as false; neither is an
    // error.
    const TMemoryList* memories = Addressed(c).Memories();
    return memories && memories->MemoryCount() > 0;
}
// Accepted and ignored, as long as the trace exists.
TAutoValue IgnoreOnTrace(TCall& c)
{
    Addressed(c);
    return None();
}

// Table positions are whole percent; a typed fraction is cut off.
int Percent(TCall& c) { return ReadInt32(std::trunc(ReadDouble(c.Value()))); }
TAutoValue GetTableX(TCall& c) { return double(Addressed(c).Markers()->GetTableX()); }
TAutoValue PutTableX(TCall& c)
{
    // Percent truncates toward zero before the integer conversion, so 12.9 is stored as 12 and
    // -0.5 as 0, however ReadInt32 treats fractions.
    Addressed(c).Markers()->SetTableX(Percent(c));
    return None();
}
TAutoValue GetTableY(TCall& c) { return double(Addressed(c).Markers()->GetTableY()); }
TAutoValue PutTableY(TCall& c)
{
    Addressed(c).Markers()->SetTableY(Percent(c));
    return None();
}

} // namespace

// The display, colour and channel-window nodes.
void AddDisplayNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;

    // RefusedWhileHeld applies to the entry just before it, here SPLit alone. Moving it, or
    // inserting an entry in front of it, would change which call is refused while a procedure
    // holds the sweep.
    t.Node("DISPlay")
        .Property("SPLit", Int32, GetSplit, PutSplit)
        .RefusedWhileHeld()
        .Child("WINDow", Channel)
        .Property("ENABle", Bool, GetEnable, Ignore)
        .Child("UPDate")
        .Property("FSIGn", Bool, GetFailSign, PutFailSign)
        .Child("COLor")
        .Property("IMAGe", Text, GetImage, PutImage);
    // A Child entry carries no handlers; they are registered by a separate Node call under the
    // full path, whose spelling has to match.
    t.Node("DISPlay:COLor")
        .Property("BACK", Numbers, GetBack, PutBack)
        .Property("GRATicule", Numbers, GetGraticule, PutGraticule)
        .Method("RESet", Reset)
        .Child("TRACe", AnyTrace);
    t.Node("DISPlay:COLor:TRACe")
        .Property("DATA", Numbers, GetTraceData, PutTraceData)
        .Property("MEMory", Numbers, GetTraceMemory, PutTraceMemory);
    t.Node("DISPlay:UPDate").Method("IMMediate", UpdateImmediate);

    // This SPLit is a different node from the one directly under DISPlay: it answers 1 and leaves
    // the layout alone.
    t.Node("DISPlay:WINDow")
        .Method("ACTivate", Activate)
        .Property("SPLit", Int32, GetOne, Ignore)
        .Child("TRACe", Trace)
        .Child("Y")
        .Child("TITLe")
        .Child("X")
        .Child("ANNotation");
    t.Node("DISPlay:WINDow:TITLe")
        .Property("DATA", Text, GetTitle, PutTitle)
        .Property("STATe", Bool, GetTitleState, PutTitleState);
    t.Node("DISPlay:WINDow:X").Property("SPACing", Text, GetSpacing, Ignore);
    t.Node("DISPlay:WINDow:Y").Child("SCALe");
    t.Node("DISPlay:WINDow:Y:SCALe").Property("DIVisions", Int32, GetDivisions, PutDivisions);
    t.Node("DISPlay:WINDow:ANNotation").Child("MARKer");
    t.Node("DISPlay:WINDow:ANNotation:MARKer").Child("ALIGn").Child("SINGle");
    t.Node("DISPlay:WINDow:ANNotation:MARKer:ALIGn").Property("TYPE", Text, GetAlign, PutAlign);
    t.Node("DISPlay:WINDow:ANNotation:MARKer:SINGle").Property("STATe", Bool, GetSingle, PutSingle);

    // The handlers from here down reach their trace through Addressed, so even those that drop
    // their value report a missing trace.
    t.Node("DISPlay:WINDow:TRACe")
        .Child("Y")
        .Property("STATe", Bool, GetTraceState, IgnoreOnTrace)
        .Child("MEMory")
        .Child("ANNotation");
    t.Node("DISPlay:WINDow:TRACe:Y").Child("SCALe");
    t.Node("DISPlay:WINDow:TRACe:Y:SCALe")
        .Method("AUTO", AutoScale)
        .Property("PDIVision", Double, GetScaleDiv, PutScaleDiv)
        .Property("RLEVel", Double, GetRefLevel, PutRefLevel)
        .Property("RPOSition", Int32, GetRefPosition, PutRefPosition);
    // The state follows from the memories the trace has; putting it changes nothing.
    t.Node("DISPlay:WINDow:TRACe:MEMory").Property("STATe", Bool, GetMemoryState, IgnoreOnTrace);
    t.Node("DISPlay:WINDow:TRACe:ANNotation").Child("MARKer");
    t.Node("DISPlay:WINDow:TRACe:ANNotation:MARKer").Child("POSition");
    t.Node("DISPlay:WINDow:TRACe:ANNotation:MARKer:POSition")
        .Property("X", Double, GetTableX, PutTableX)
        .Property("Y", Double, GetTableY, PutTableY);
}

} // namespace zl
