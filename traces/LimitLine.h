#pragma once

#include "model/FObject.h"

#include <string>

namespace zl {

class TCustomIniFile;

// The limit line of a trace. For now its table stays empty: a test records
// nothing (the trace passes), and the state-file keys are those of an empty
// table. The trace gets it from the trace-parts factory.
class TLimitLine : public TFObject {
public:
    using TFObject::TFObject;

    // Tests the trace's displayed values against the limit segments and
    // keeps the failures for the display and the pass/fail readout.
    virtual void TestLimitLine() {}

    // The limit table's keys in `section`.
    virtual void WriteLimitLine(TCustomIniFile& ini, const std::string& section) const;
    virtual void ReadLimitLine(const TCustomIniFile& ini, const std::string& section) {}
};

} // namespace zl
