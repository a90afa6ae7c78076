/*
 * Stores a trace's markers and marker-analysis settings as keys of an ini section and rebuilds
 * them from there. Writing copies the fields as they stand, without measured values and analysis
 * results, which follow from the trace data. Reading replaces single values it cannot use and
 * keeps a fixed order: old markers destroyed, normal markers created, settings taken over, the
 * reference marker added, and only then the active number and the ranges checked against the
 * markers that exist.
 */
#include "model/CustomIniFile.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

// Table corners far outside any screen, but still room to add a width.
constexpr int32_t kBoundsLimit = 32767;

// Section "T1" gives "T1Marker0" for the first normal marker and "T1Marker15" for the reference,
// so no two markers of a list share a section.
std::string MarkerSection(const std::string& section, int number) { return section + "Marker" + std::to_string(number); }

// Each key but "Tag" is read back by ReadMarker under the same name, so a renamed key has to
// change in both places. Value and ComplexValue are not stored, because UpdateMarkers reads them
// from the trace again.
void WriteMarker(const TMarker& marker, TCustomIniFile& ini, const std::string& section)
{
    ini.WriteFloat(section, "RelativeX", marker.RelativeX);
    ini.WriteFloat(section, "Argument", marker.Argument);
    ini.WriteInteger(section, "Tag", marker.Tag);
    ini.WriteBool(section, "SearchRangeOn", marker.SearchRangeOn);
    ini.WriteBool(section, "Tracking", marker.Tracking);
    ini.WriteFloat(section, "SearchStart", marker.SearchStart);
    ini.WriteFloat(section, "SearchStop", marker.SearchStop);
    ini.WriteInteger(section, "MarkerSearch", marker.MarkerSearch);
    ini.WriteInteger(section, "PeakPolarity", marker.PeakPolarity);
    ini.WriteFloat(section, "PeakExcursion", marker.PeakExcursion);
    ini.WriteFloat(section, "TargetValue", marker.TargetValue);
    ini.WriteInteger(section, "TargetTrans", marker.TargetTrans);
}

// The fallback serves twice: for a missing key and for a stored NaN or infinity, which would
// otherwise spread into every calculation made with the field.
double ReadFinite(const TCustomIniFile& ini, const std::string& section, const std::string& key, double fallback)
{
    const double value = ini.ReadFloat(section, key, fallback);
    return std::isfinite(value) ? value : fallback;
}

// A code outside lo..hi becomes the fallback, not the nearest limit: a MarkerSearch of 9 turns
// into kSearchMax, not into 8. The check works on the full int, so the callers' casts to int8_t
// cannot wrap a large number into a valid code.
int ReadCode(const TCustomIniFile& ini, const std::string& section, const std::string& key, int fallback, int lo,
             int hi)
{
    const int value = ini.ReadInteger(section, key, fallback);
    return value >= lo && value <= hi ? value : fallback;
}

// The marker's number comes from its section, whatever its "Tag" says.
void ReadMarker(TMarker& marker, const TCustomIniFile& ini, const std::string& section)
{
    // The finite check has to come before the clamp, since std::clamp hands a NaN through. A
    // stored 1.7 becomes 1.0, a NaN becomes 0.5, the middle of the sweep.
    marker.RelativeX = std::clamp(ReadFinite(ini, section, "RelativeX", 0.5), 0.0, 1.0);
    marker.Argument = ReadFinite(ini, section, "Argument", 0.0);
    marker.SearchRangeOn = ini.ReadBool(section, "SearchRangeOn", false);
    marker.Tracking = ini.ReadBool(section, "Tracking", false);
    marker.SearchStart = ReadFinite(ini, section, "SearchStart", 0.0);
    marker.SearchStop = ReadFinite(ini, section, "SearchStop", 0.0);
    marker.MarkerSearch = static_cast<int8_t>(ReadCode(ini, section, "MarkerSearch", kSearchMax, 0, 8));
    marker.PeakPolarity = static_cast<int8_t>(ReadCode(ini, section, "PeakPolarity", 0, 0, 2));
    marker.PeakExcursion = ReadFinite(ini, section, "PeakExcursion", 1.0);
    marker.TargetValue = ReadFinite(ini, section, "TargetValue", 0.0);
    marker.TargetTrans = static_cast<int8_t>(ReadCode(ini, section, "TargetTrans", 2, 0, 2));
}

} // namespace

void TMarkerList::WriteMarkers(TCustomIniFile& ini, const std::string& section) const
{
    const int count = GetCount();
    ini.WriteInteger(section, "ActiveMarker", ActiveMarker);
    ini.WriteInteger(section, "CountMarker", count);
    // Normal markers are numbered without gaps from 0, so the loop index is both the marker's
    // number and the suffix of its section. The reference, number 15, lies beyond this loop and is
    // written separately.
    for (int i = 0; i < count; ++i)
        if (const TMarker* marker = GetMarker(i))
            WriteMarker(*marker, ini, MarkerSection(section, i));
    ini.WriteBool(section, "EnableReference", EnableReference);
    if (EnableReference)
        if (const TMarker* reference = GetReferenceMarker())
            WriteMarker(*reference, ini, MarkerSection(section, kReferenceMarker));
    // Only the corner is stored; ReadMarkers starts with a rectangle of no width and height there.
    ini.WriteInteger(section, "BoundsLeft", TableRect.Left);
    ini.WriteInteger(section, "BoundsTop", TableRect.Top);
    ini.WriteBool(section, "Statistics", Statistics);
    ini.WriteBool(section, "StatRange", StatRange);
    ini.WriteInteger(section, "StatStart", StatStart);
    ini.WriteInteger(section, "StatStop", StatStop);
    ini.WriteBool(section, "Flatness", Flatness);
    ini.WriteInteger(section, "FlatnessStart", FlatnessStart);
    ini.WriteInteger(section, "FlatnessStop", FlatnessStop);
    ini.WriteBool(section, "BandwidthSearch", BandwidthSearch);
    ini.WriteInteger(section, "BandwidthType", BandwidthType);
    ini.WriteInteger(section, "BandwidthRef", BandwidthRef);
    ini.WriteFloat(section, "BandwidthValue", BandwidthValue);
    ini.WriteBool(section, "RFFilterStats", RFFilterStats);
    ini.WriteInteger(section, "PassbandStart", PassbandStart);
    ini.WriteInteger(section, "PassbandStop", PassbandStop);
    ini.WriteInteger(section, "StopbandStart", StopbandStart);
    ini.WriteInteger(section, "StopbandStop", StopbandStop);
}

void TMarkerList::ReadMarkers(const TCustomIniFile& ini, const std::string& section)
{
    // Goes through Members instead of the marker numbers, so the reference marker is destroyed as
    // well. The loop ends only because DestroyMarker takes the marker out of the list.
    while (!Members().empty())
        DestroyMarker(static_cast<TMarker*>(Members().back()));
    // Before the markers exist: GetCount must not count a reference marker yet.
    EnableReference = false;

    // A count of 40 is read as 15 and one of -2 as 0, which keeps number 15 free for the reference
    // marker. A counted marker whose section is absent is still created, with the defaults of
    // ReadMarker.
    const int count = std::clamp(ini.ReadInteger(section, "CountMarker", 0), 0, kMaxMarkers);
    for (int i = 0; i < count; ++i)
        ReadMarker(*NewMarker(i), ini, MarkerSection(section, i));

    // The table's size comes with the next paint.
    TableRect.Left = std::clamp(ini.ReadInteger(section, "BoundsLeft", 0), -kBoundsLimit, kBoundsLimit);
    // With the corner held within 32767 either way, adding a table width or height stays far from
    // the int32_t limits.
    TableRect.Top = std::clamp(ini.ReadInteger(section, "BoundsTop", 0), -kBoundsLimit, kBoundsLimit);
    TableRect.Right = TableRect.Left;
    TableRect.Bottom = TableRect.Top;

    // As the setters keep them; the ranges are checked below.
    auto number = [&](const char* key, int fallback) { return ini.ReadInteger(section, key, fallback); };
    Statistics = ini.ReadBool(section, "Statistics", false);
    StatRange = ini.ReadBool(section, "StatRange", false);
    StatStart = number("StatStart", 0);
    StatStop = number("StatStop", 1);
    Flatness = ini.ReadBool(section, "Flatness", false);
    FlatnessStart = number("FlatnessStart", 0);
    FlatnessStop = number("FlatnessStop", 1);
    BandwidthSearch = ini.ReadBool(section, "BandwidthSearch", false);
    BandwidthType = static_cast<int8_t>(ReadCode(ini, section, "BandwidthType", 0, 0, 1));
    BandwidthRef = static_cast<int8_t>(ReadCode(ini, section, "BandwidthRef", 0, 0, 1));
    BandwidthValue = ReadFinite(ini, section, "BandwidthValue", -3.0);
    RFFilterStats = ini.ReadBool(section, "RFFilterStats", false);
    PassbandStart = number("PassbandStart", 0);
    PassbandStop = number("PassbandStop", 1);
    StopbandStart = number("StopbandStart", 2);
    StopbandStop = number("StopbandStop", 3);
    // Taken unchecked for now: 15 is a valid active number only once the reference marker below
    // has been read.
    ActiveMarker = ini.ReadInteger(section, "ActiveMarker", 0);

    if (ini.ReadBool(section, "EnableReference", false)) {
        // The flag and marker 15 come into being together, after the normal markers, so a file
        // with EnableReference off leaves neither.
        EnableReference = true;
        ReadMarker(*NewMarker(kReferenceMarker), ini, MarkerSection(section, kReferenceMarker));
    }

    // What a file may hold that the list cannot show: an active number
    // without its marker, range readouts without their markers.
    if (!MarkerExists(ActiveMarker)) {
        // GetActiveMarker answers an unknown number with the last member. With normal markers 0..2
        // and a stored 7, marker 2 becomes active; an empty list gives null and the number 0.
        const TMarker* fallback = GetActiveMarker();
        ActiveMarker = fallback ? fallback->Tag : 0;
    }
    // Has to follow the creation of every marker, the reference included, because a range is
    // judged by whether its markers are there.
    CheckRanges();
    RFFilterStats = PassbandValid();
}

} // namespace zl
