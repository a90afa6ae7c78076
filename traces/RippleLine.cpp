#include "traces/RippleLine.h"

#include "model/CustomIniFile.h"

namespace zl {

void TRippleLine::WriteRippleLine(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteInteger(section, "RippleSegmentCount", 0);
}

} // namespace zl
