#include "traces/MarkerList.h"

#include "model/CustomIniFile.h"

namespace zl {

void TMarkerList::WriteMarkers(TCustomIniFile& ini, const std::string& section) const
{
    // A list without markers, with the analysis settings of a new list.
    ini.WriteInteger(section, "ActiveMarker", 0);
    ini.WriteInteger(section, "CountMarker", 0);
    ini.WriteBool(section, "EnableReference", false);
    ini.WriteInteger(section, "BoundsLeft", 0);
    ini.WriteInteger(section, "BoundsTop", 0);
    ini.WriteBool(section, "Statistics", false);
    ini.WriteBool(section, "StatRange", false);
    ini.WriteInteger(section, "StatStart", 0);
    ini.WriteInteger(section, "StatStop", 1);
    ini.WriteBool(section, "Flatness", false);
    ini.WriteInteger(section, "FlatnessStart", 0);
    ini.WriteInteger(section, "FlatnessStop", 1);
    ini.WriteBool(section, "BandwidthSearch", false);
    ini.WriteInteger(section, "BandwidthType", 0);
    ini.WriteInteger(section, "BandwidthRef", 0);
    ini.WriteFloat(section, "BandwidthValue", -3.0);
    ini.WriteBool(section, "RFFilterStats", false);
    ini.WriteInteger(section, "PassbandStart", 0);
    ini.WriteInteger(section, "PassbandStop", 1);
    ini.WriteInteger(section, "StopbandStart", 2);
    ini.WriteInteger(section, "StopbandStop", 3);
}

} // namespace zl
