// The requests to stop that a service in the foreground receives: Ctrl-C and
// a termination request (SIGINT and SIGTERM; on Windows the console's Ctrl-C,
// Ctrl-Break and close).
#pragma once

namespace vkfreq::platform {

// From now on such a request sets the flag instead of ending the process.
void catchStopSignals();
bool stopRequested();

}  // namespace vkfreq::platform
