// The modules the monitor runs: PLSX, the engine's working module, and the absent modules,
// which accept the workspace and return at once. A module reports failure through the
// error number or the module-failure flag of the common area.
#pragma once

#include "engine/engine.h"
#include "engine/plsx.h"

namespace kestrova::engine {

// Absent modules: each returns at once, with no output and no error.
void PLSC(Engine& e, const ModuleCall& call);
void PLS3(Engine& e, const ModuleCall& call);
void PLSGEN(Engine& e, const ModuleCall& call);
void PLSCAL(Engine& e, const ModuleCall& call);
// Given the input unit, the listing unit, the number 7 and unit 8.
void CONVRT(Engine& e, const ModuleCall& call);
void TESTMC(Engine& e, const ModuleCall& call);
// Given the number 13.
void MANUAL(Engine& e, const ModuleCall& call);

}  // namespace kestrova::engine
