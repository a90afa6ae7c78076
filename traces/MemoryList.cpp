#include "traces/MemoryList.h"

#include "model/CustomIniFile.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <algorithm>

namespace zl {

TMemoryList::TMemoryList(TMeasurement& trace) : TFContainer(&trace), trace_(trace) {}

bool TMemoryList::Memorize()
{
    if (MemoryCount() >= kMaxMemories)
        return false;
    TFObject::Create<TMemoryTrace>(this, trace_)->Reprocess();
    activeMemory_ = MemoryCount() - 1;
    Renumber();
    RecalculateMath();
    NotifyChanged();
    return true;
}

void TMemoryList::RemoveActiveMemory()
{
    TMemoryTrace* active = GetActiveMemoryTrace();
    if (!active)
        return;
    TFObject::Destroy(active);
    activeMemory_ = std::max(activeMemory_ - 1, 0);
    Renumber();
    RecalculateMath();
    NotifyChanged();
}

void TMemoryList::RemoveAllMemories()
{
    Clear();
    activeMemory_ = 0;
    RecalculateMath();
    NotifyChanged();
}

void TMemoryList::ReplaceAllMemories()
{
    // Recomputed only with the new memory in place: with none in between,
    // the trace would switch its data math off.
    Clear();
    TFObject::Create<TMemoryTrace>(this, trace_)->Reprocess();
    activeMemory_ = 0;
    Renumber();
    RecalculateMath();
    NotifyChanged();
}

void TMemoryList::SetActiveMemory(int index)
{
    // Only an existing memory can be active: data math and the plot read it.
    index = std::clamp(index, 0, std::max(MemoryCount() - 1, 0));
    if (index == activeMemory_)
        return;
    activeMemory_ = index;
    RecalculateMath();
    NotifyChanged();
}

TMemoryTrace* TMemoryList::GetMemoryTrace(int index) const
{
    if (index < 0 || index >= MemoryCount())
        return nullptr;
    return static_cast<TMemoryTrace*>(Members()[static_cast<size_t>(index)]);
}

TMemoryTrace* TMemoryList::GetActiveMemoryTrace() const { return GetMemoryTrace(activeMemory_); }

void TMemoryList::NotifyChanged()
{
    IRangeView& view = trace_.View();
    view.RequestRepaint();
    view.RaiseChannelChange(this);
}

void TMemoryList::RecalculateMath()
{
    // The shown data must not wait for the next point: it may divide by a
    // memory that is gone. Without a fitting memory the trace turns math off.
    if (trace_.Settings().DataMath != kMathOff)
        trace_.Recalculate();
}

void TMemoryList::Renumber()
{
    for (int i = 0; i < MemoryCount(); ++i)
        GetMemoryTrace(i)->Tag = i;
}

std::string TMemoryList::MemorySection(const std::string& section, int j)
{
    return section + "MemoryTrace" + std::to_string(j);
}

void TMemoryList::SaveToIni(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteInteger(section, "TraceCount", MemoryCount());
    ini.WriteInteger(section, "ActiveMemory", activeMemory_);
    for (int j = 0; j < MemoryCount(); ++j)
        GetMemoryTrace(j)->SaveToIni(ini, MemorySection(section, j));
}

void TMemoryList::LoadFromIni(const TCustomIniFile& ini, const std::string& section)
{
    // The program never writes more than eight; a damaged count gets no more.
    const int count = std::clamp(ini.ReadInteger(section, "TraceCount", 0), 0, kMaxMemories);
    Clear();
    for (int j = 0; j < count; ++j)
        TFObject::Create<TMemoryTrace>(this, trace_);
    for (int j = 0; j < count; ++j)
        GetMemoryTrace(j)->LoadFromIni(ini, MemorySection(section, j));
    // The tags read are positions; a damaged one must not become one.
    Renumber();
    activeMemory_ = count == 0 ? 0 : std::clamp(ini.ReadInteger(section, "ActiveMemory", 0), 0, count - 1);
}

} // namespace zl
