// The program's run: start-up, then the entry of the one mode the command
// line names.
#pragma once

#include <map>
#include <string>

#include "platform/host.h"
#include "session/session_context.h"

namespace vkfreq {

using ModeEntry = void (*)(platform::Host& host, const Session& session);
// Mode letter ("U", "D", "R") to its entry; a letter without one runs nothing.
using ModeTable = std::map<std::string, ModeEntry, std::less<>>;

// Runs one whole pass, or only prints the usage or the version for a command
// line of exactly --help or --version. Always 0: the door starts us and reads no status, and
// nothing that goes wrong inside may surface as a failure.
int runProgram(platform::Host& host, const ModeTable& modes);

}  // namespace vkfreq
