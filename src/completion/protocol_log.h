// The batch protocol's log: a text file whose lines report the files the
// protocol sent. The door interface names the environment variable that
// holds its path.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "session/session_context.h"

namespace vkfreq {

// The log of the session's protocol, as its variable names it: "" when the
// door interface names no variable or the variable is not set.
std::string protocolLogName(platform::Host& host, const Session& session);

// True when the line reports a sent file: its first letter, in upper case,
// is R, S or Z.
bool reportsSentFile(std::string_view line);

}  // namespace vkfreq
