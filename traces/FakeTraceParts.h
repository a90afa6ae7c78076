#pragma once

#include "model/CustomIniFile.h"
#include "traces/LimitLine.h"
#include "traces/MarkerList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RippleLine.h"
#include "traces/TracePartsFactory.h"

#include <string>
#include <vector>

namespace zl {

// Stand-ins for the parts of a trace that are built elsewhere. Every call
// the trace makes is appended to a shared log ("markers.update",
// "limit.test", "memories.save"...); the state-file operations also write
// one key each, so the key order of a section shows when they ran.
using TPartsLog = std::vector<std::string>;

class FakeMarkerList final : public TMarkerList {
public:
    FakeMarkerList(TFObject* owner, TPartsLog& log) : TMarkerList(owner), log_(log) {}
    void UpdateMarkers() override { log_.push_back("markers.update"); }
    void SetEnableReference(bool on) override { log_.push_back(on ? "markers.reference.on" : "markers.reference.off"); }
    void DeleteAllMarkers() override { log_.push_back("markers.delete"); }
    // "markers.copy 2<-0": the list of trace 2 copied from that of trace 0.
    void CopyMarkersFrom(const TMarkerList& source) override
    {
        log_.push_back("markers.copy " + std::to_string(TraceOf(*this)) + "<-" + std::to_string(TraceOf(source)));
    }
    // "markers.deleteCoupled 1 15 (from 0)".
    void DeleteCoupledMarker(const TMeasurement& source, int number) override
    {
        log_.push_back("markers.deleteCoupled " + std::to_string(TraceOf(*this)) + " " + std::to_string(number) +
                       " (from " + std::to_string(source.TraceIndex) + ")");
    }
    void WriteMarkers(TCustomIniFile& ini, const std::string& section) const override
    {
        ini.WriteString(section, "FakeMarkers", "1");
    }
    void ReadMarkers(const TCustomIniFile&, const std::string&) override { log_.push_back("markers.read"); }

private:
    static int TraceOf(const TMarkerList& list) { return list.OwnerAs<TMeasurement>()->TraceIndex; }

    TPartsLog& log_;
};

class FakeLimitLine final : public TLimitLine {
public:
    FakeLimitLine(TFObject* owner, TPartsLog& log) : TLimitLine(owner), log_(log) {}
    void TestLimitLine() override { log_.push_back("limit.test"); }
    void WriteLimitLine(TCustomIniFile& ini, const std::string& section) const override
    {
        ini.WriteString(section, "FakeLimitTable", "1");
    }
    void ReadLimitLine(const TCustomIniFile&, const std::string&) override { log_.push_back("limit.read"); }

private:
    TPartsLog& log_;
};

class FakeRippleLine final : public TRippleLine {
public:
    FakeRippleLine(TFObject* owner, TPartsLog& log) : TRippleLine(owner), log_(log) {}
    void TestRippleLine() override { log_.push_back("ripple.test"); }
    void WriteRippleLine(TCustomIniFile& ini, const std::string& section) const override
    {
        ini.WriteString(section, "FakeRippleTable", "1");
    }
    void ReadRippleLine(const TCustomIniFile&, const std::string&) override { log_.push_back("ripple.read"); }

private:
    TPartsLog& log_;
};

// Makes the fakes for every trace created while it is installed, and the
// real memory traces.
class FakeTraceParts final : public ITracePartsFactory {
public:
    FakeTraceParts() : old_(TraceParts) { TraceParts = this; }
    ~FakeTraceParts() override { TraceParts = old_; }
    FakeTraceParts(const FakeTraceParts&) = delete;
    FakeTraceParts& operator=(const FakeTraceParts&) = delete;

    TLimitLine* CreateLimitLine(TMeasurement& trace) override
    {
        return TFObject::Create<FakeLimitLine>(&trace, log);
    }
    TRippleLine* CreateRippleLine(TMeasurement& trace) override
    {
        return TFObject::Create<FakeRippleLine>(&trace, log);
    }
    TMarkerList* CreateMarkerList(TMeasurement& trace) override
    {
        return TFObject::Create<FakeMarkerList>(&trace, log);
    }

    // The memory traces are the real ones (the factory's own).
    static TMemoryList& Memories(const TMeasurement& trace) { return *trace.Memories(); }

    TPartsLog log;

private:
    ITracePartsFactory* old_;
};

} // namespace zl
