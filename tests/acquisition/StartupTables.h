#pragma once

#include "acquisition/SynthPointPlanner.h"
#include "acquisition/SynthesizerBase.h"
#include "acquisition/SynthesizerZL2650.h"

#include <memory>

namespace zl::test {

// The start-up fraction table with its index at 10 MHz, built once per process.
inline TSynthesizerBase& StartupTables()
{
    static TSynthesizerBase* tables = [] {
        auto* t = new TSynthesizerBase;
        t->BuildStartupTable();
        t->Addresses.BuildAddressTable(&t->Multipliers, 10e6);
        return t;
    }();
    return *tables;
}

// The synthesizer parameters at their defaults over the start-up tables,
// installed as SynthesizerBase, SynthesizerZL2650 and the point planner for
// the lifetime of the object.
class InstalledSynthPlan {
public:
    InstalledSynthPlan()
    {
        SynthesizerBase = &StartupTables();
        SynthesizerZL2650 = synth.get();
        synth->UpdateChannels();
    }
    ~InstalledSynthPlan()
    {
        installed.reset();
        SynthesizerZL2650 = nullptr;
        SynthesizerBase = nullptr;
    }
    InstalledSynthPlan(const InstalledSynthPlan&) = delete;
    InstalledSynthPlan& operator=(const InstalledSynthPlan&) = delete;

    FOwned<TSynthesizerZL2650> synth = CreateOwned<TSynthesizerZL2650>(nullptr);
    TSynthPointPlanner planner{*synth};

private:
    std::unique_ptr<ScopedPointPlanner> installed = std::make_unique<ScopedPointPlanner>(&planner);
};

} // namespace zl::test
