#pragma once

#include "acquisition/SynthesizerBase.h"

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

} // namespace zl::test
