#pragma once

#include "model/FObject.h"

#include <string>

namespace zl {

class TCustomIniFile;

// The limit line of a trace, as far as the trace drives it. The limit line
// implements it; the trace gets it from the trace-parts factory.
class TLimitLine : public TFObject {
public:
    using TFObject::TFObject;

    // Tests the trace's displayed values against the limit segments and
    // keeps the failures for the display and the pass/fail readout.
    virtual void TestLimitLine() = 0;

    // The limit table's keys in `section`.
    virtual void WriteLimitLine(TCustomIniFile& ini, const std::string& section) const = 0;
    virtual void ReadLimitLine(const TCustomIniFile& ini, const std::string& section) = 0;
};

} // namespace zl
