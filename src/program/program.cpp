#include "program/program.h"

#include "program/program_help.h"

namespace vkfreq {

int runProgram(platform::Host& host, const ModeTable& modes) {
    // Whatever goes wrong ends the run quietly: the door reads no status and
    // shows the caller nothing of ours but our files.
    try {
        if (const std::optional<std::string> help = programHelp(host.commandTail())) {
            host.writeStandardOutput(*help);
            return 0;
        }
        const std::optional<Session> session = buildSession(host);
        if (!session)
            return 0;
        const auto mode = modes.find(session->context.modeLetter);
        if (mode != modes.end() && mode->second != nullptr)
            mode->second(host, *session);
    } catch (...) {
    }
    return 0;
}

}  // namespace vkfreq
