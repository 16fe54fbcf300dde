// Mode "D": accepted requests go into the packet or the batch queue within
// the caller's limits, and the door is told what happened.
#pragma once

#include "platform/host.h"
#include "session/session_context.h"

namespace vkfreq {

void runDelivery(platform::Host& host, const Session& session);

}  // namespace vkfreq
