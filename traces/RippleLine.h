#pragma once

#include "model/FObject.h"

#include <string>

namespace zl {

class TCustomIniFile;

// The ripple limit of a trace, as far as the trace drives it. The ripple
// line implements it; the trace gets it from the trace-parts factory.
class TRippleLine : public TFObject {
public:
    using TFObject::TFObject;

    // Tests the trace's displayed values against the ripple segments.
    virtual void TestRippleLine() = 0;

    // The ripple table's keys in `section`.
    virtual void WriteRippleLine(TCustomIniFile& ini, const std::string& section) const = 0;
    virtual void ReadRippleLine(const TCustomIniFile& ini, const std::string& section) = 0;
};

} // namespace zl
