#pragma once

#include "model/Complex.h"
#include "model/FObject.h"

#include <span>
#include <string>

namespace zl {

class TCustomIniFile;
class TMemoRange;

// One memory trace, as far as its trace relies on it: data math reads the
// active one, and every recomputation of the trace reprocesses them all.
class TMemoryTrace : public TFObject {
public:
    using TFObject::TFObject;

    // Whether the memory still fits its trace (same parameter; a sweep the
    // trace's time domain can use).
    virtual bool IsCompatible() const = 0;
    // The stored sweep and points.
    virtual const TMemoRange& Range() const = 0;
    // The stored values after the trace's phase offset, electrical delay and
    // conversion, one per point of Range().
    virtual std::span<const TComplex> Data() const = 0;
    // Renders the stored values with the trace's current settings (nothing
    // while not compatible).
    virtual void Reprocess() = 0;
};

// The memory traces of a trace (at most eight, one of them active). The
// memory traces implement it; the trace gets it from the trace-parts factory.
class TMemoryList : public TFContainer {
public:
    using TFContainer::TFContainer;

    // The active memory trace, null while the list is empty.
    virtual TMemoryTrace* GetActiveMemoryTrace() const = 0;
    // The end-of-pass hook of the channel's sweep.
    virtual void SweepFinished() = 0;

    // The memory traces' keys in the trace's state section and their own
    // sections after it.
    virtual void SaveToIni(TCustomIniFile& ini, const std::string& section) const = 0;
    virtual void LoadFromIni(const TCustomIniFile& ini, const std::string& section) = 0;
};

} // namespace zl
