#include "traces/LimitLine.h"

#include "model/CustomIniFile.h"

namespace zl {

void TLimitLine::WriteLimitLine(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteFloat(section, "RelativeArgument", 0.0);
    ini.WriteFloat(section, "RelativeValue", 0.0);
    ini.WriteInteger(section, "SegmentCount", 0);
}

} // namespace zl
