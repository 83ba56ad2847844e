#include "engine/modules.h"

namespace kestrova::engine {

ModuleTable standardModules()
{
    return {PLSX, PLSC, PLS3, PLSGEN, PLSCAL, CONVRT, TESTMC, MANUAL};
}

void PLSC(Engine&, const ModuleCall&) {}
void PLS3(Engine&, const ModuleCall&) {}
void PLSGEN(Engine&, const ModuleCall&) {}
void PLSCAL(Engine&, const ModuleCall&) {}
void CONVRT(Engine&, const ModuleCall&) {}
void TESTMC(Engine&, const ModuleCall&) {}
void MANUAL(Engine&, const ModuleCall&) {}

}  // namespace kestrova::engine
