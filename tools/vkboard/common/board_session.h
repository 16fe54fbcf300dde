// The session vkfreq would start in the current directory, built by its own
// start-up without printing anything.
#pragma once

#include <optional>

#include "platform/host.h"
#include "session/session_context.h"

namespace vkfreq::tool {

// As a door's "D /BATCH" would start it, so that `batchTransfer` says whether
// the door's protocol is a batch protocol. nullopt when the gate stays
// closed (no VEKTA4.API or no PCBOARD.SYS).
std::optional<Session> startSession(platform::Host& host);

}  // namespace vkfreq::tool
