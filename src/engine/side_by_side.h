// Module runs side by side: the subsample decks of a resampling deck run on worker engines,
// each with its own workspace, card input and listing buffer, while the entry's engine hands
// out the parts of the deck and takes their results back in deck order. The listing, the
// progress messages, the cross loadings, the estimates and the error counts come out as a
// run one after another gives them.
#pragma once

#include "engine/entry_monitor.h"

namespace kestrova::engine {

// Runs the deck of E from STATE to its end as runMonitor does without a limit, with
// E.threads threads (0: one per core). E runs the deck up to the first comment block that
// follows a module run; each later part, from one "COMM" card to the next, goes to a worker
// that starts where E stood after the part before. A worker's result counts only when it
// started where the deck really stood, read no card past its part and did not use the
// ".DAT" file; otherwise the part runs again on this thread, or, when that cannot help, E
// runs the rest of the deck itself. E.cancelled is asked after every part; a cancelled run
// stops handing out parts and waits only for the parts being run. The parts in hand at one
// time hold at most twice as many parts as there are workers.
MonitorStop runSideBySide(Engine& e, MonitorState& state, const ModuleCall& call);

}  // namespace kestrova::engine
