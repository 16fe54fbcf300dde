// Mode "R": the delivered files that reached the caller are booked.
#pragma once

#include "platform/host.h"
#include "session/session_context.h"

namespace vkfreq {

void runCompletion(platform::Host& host, const Session& session);

}  // namespace vkfreq
