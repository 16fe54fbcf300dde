// Mode "U": the caller's request file becomes request list records and a
// report.
#pragma once

#include "platform/host.h"
#include "session/session_context.h"

namespace vkfreq {

void runRequestIntake(platform::Host& host, const Session& session);

}  // namespace vkfreq
