#pragma once

#include "automation/NodeTable.h"

namespace zl {

// The program's automation tree: every node and member, linked. Built on
// first use.
const TNodeTable& AutomationTable();

// The branches that make up the tree, one source file each.
void AddRootNodes(TNodeTable& table);      // the root and SCPI
void AddCalculateNodes(TNodeTable& table); // CALCulate
void AddFixtureSimulatorNodes(TNodeTable& table); // CALCulate:FSIMulator, from AddCalculateNodes
void AddDisplayNodes(TNodeTable& table);   // DISPlay
void AddMemoryNodes(TNodeTable& table);    // MMEMory
void AddHardCopyNodes(TNodeTable& table);  // HCOPy, IEEE4882
void AddTriggerNodes(TNodeTable& table);   // INITiate, TRIGger, OUTPut
void AddSystemNodes(TNodeTable& table);    // SYSTem, STATus, SERVice
void AddSenseNodes(TNodeTable& table);     // SENSe
void AddCorrectionNodes(TNodeTable& table); // SENSe:CORRection, with AddSenseNodes
void AddSourceNodes(TNodeTable& table);    // SOURce

} // namespace zl
