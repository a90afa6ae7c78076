#pragma once

#include "model/CustomIniFile.h"
#include "model/MemoRange.h"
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

// A memory of the trace's channel data as they are now: the stored values
// are its Data as they stand (no processing of its own).
class FakeMemoryTrace final : public TMemoryTrace {
public:
    FakeMemoryTrace(TFObject* owner, const TMeasurement& trace, TPartsLog& log)
        : TMemoryTrace(owner), range_(CreateOwned<TMemoRange>(nullptr, trace.Settings().MeasMode, trace.Range())),
          log_(log)
    {
        for (int i = 0; i < range_->PointCount(); ++i)
            data.push_back(range_->MemoPoint(i)->Value);
    }
    bool IsCompatible() const override { return compatible; }
    const TMemoRange& Range() const override { return *range_; }
    std::span<const TComplex> Data() const override { return data; }
    void Reprocess() override { log_.push_back("memory.reprocess"); }

    std::vector<TComplex> data;
    bool compatible = true;

private:
    FOwned<TMemoRange> range_;
    TPartsLog& log_;
};

class FakeMemoryList final : public TMemoryList {
public:
    FakeMemoryList(TMeasurement* trace, TPartsLog& log) : TMemoryList(trace), trace_(*trace), log_(log) {}

    // Stores the channel's current data and makes the new memory active.
    FakeMemoryTrace* Memorize()
    {
        auto* memory = TFObject::Create<FakeMemoryTrace>(this, trace_, log_);
        active = static_cast<int>(Count()) - 1;
        return memory;
    }

    TMemoryTrace* GetActiveMemoryTrace() const override
    {
        return Count() == 0 ? nullptr : dynamic_cast<TMemoryTrace*>(Members()[static_cast<size_t>(active)]);
    }
    void SweepFinished() override { log_.push_back("memories.sweep"); }
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const override
    {
        ini.WriteString(section, "FakeMemories", "1");
    }
    void LoadFromIni(const TCustomIniFile&, const std::string&) override { log_.push_back("memories.load"); }

    int active = 0;

private:
    const TMeasurement& trace_;
    TPartsLog& log_;
};

// Makes the fakes for every trace created while it is installed.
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
    TMemoryList* CreateMemoryList(TMeasurement& trace) override
    {
        return TFObject::Create<FakeMemoryList>(&trace, log);
    }

    static FakeMemoryList& Memories(const TMeasurement& trace) { return dynamic_cast<FakeMemoryList&>(*trace.Memories()); }

    TPartsLog log;

private:
    ITracePartsFactory* old_;
};

} // namespace zl
