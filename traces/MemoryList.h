#pragma once

#include "model/FObject.h"
#include "traces/MemoryTrace.h"

#include <string>

namespace zl {

class TCustomIniFile;
class TMeasurement;

// The memory traces of a trace: at most eight, in creation order, one of
// them active (data math reads it). The trace-parts factory makes it while
// the trace is built, with the trace as owner. Main thread only.
class TMemoryList final : public TFContainer {
public:
    explicit TMemoryList(TMeasurement& trace);

    static constexpr int kMaxMemories = 8;

    int MemoryCount() const { return static_cast<int>(Count()); }
    // Index of the active memory; 0 while the list is empty.
    int ActiveMemory() const { return activeMemory_; }

    // Stores the channel's current data as a new, active memory at the end;
    // false (nothing changes) when eight exist.
    bool Memorize();
    // Removes the active memory; the one before it becomes active.
    void RemoveActiveMemory();
    // Removes every memory; notifies also when there was none.
    void RemoveAllMemories();
    // The current data as the one memory, in one step: data math stays on
    // and divides by the new memory at once.
    void ReplaceAllMemories();
    // Limited to the memories there are; notifies when it changed.
    // These three recompute the trace at once while its data math is on.
    void SetActiveMemory(int index);

    // The memory at `index` (null outside the list) and the active one
    // (null while the list is empty).
    TMemoryTrace* GetMemoryTrace(int index) const;
    TMemoryTrace* GetActiveMemoryTrace() const;

    // Asks the channel for a repaint and raises its OnChannelChange with
    // the list as sender.
    void NotifyChanged();
    // The end-of-pass hook of the channel's sweep: memories do not follow
    // the sweep.
    void SweepFinished() {}

    // "TraceCount" and "ActiveMemory" in the trace's section, memory j in
    // the section followed by "MemoryTrace" and j.
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
    // Replaces every memory by those of the sections: at most eight, the
    // active index limited to them. Notifies nothing; the caller repaints.
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section);

protected:
    void Init() override {}
    void BeforeAdd(TFObject*) override {}

private:
    void Renumber();
    // While data math is on, the trace again from the memory now active.
    void RecalculateMath();
    static std::string MemorySection(const std::string& section, int j);

    TMeasurement& trace_;
    int activeMemory_ = 0;
};

} // namespace zl
