#pragma once

#include "model/FObject.h"

#include <string>

namespace zl {

class TCustomIniFile;

// The ripple limit of a trace. For now its table stays empty: a test records
// nothing, and the state-file keys are those of an empty table. The trace
// gets it from the trace-parts factory.
class TRippleLine : public TFObject {
public:
    using TFObject::TFObject;

    // Tests the trace's displayed values against the ripple segments.
    virtual void TestRippleLine() {}

    // The ripple table's keys in `section`.
    virtual void WriteRippleLine(TCustomIniFile& ini, const std::string& section) const;
    virtual void ReadRippleLine(const TCustomIniFile& ini, const std::string& section) {}
};

} // namespace zl
