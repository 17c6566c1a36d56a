// The command line's signal handlers: a run ended by a signal leaves no temporary behind.
#pragma once

namespace pack {

// Has SIGINT, SIGTERM and SIGHUP (SIGINT and SIGTERM on Windows) remove every path still
// registered as temporary, then end the run by the same signal.
void RemoveTemporariesOnSignals();

}  // namespace pack
