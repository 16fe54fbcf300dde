/*
 * Finds the batch protocol's log through an environment variable whose name the door supplies, and
 * judges a log line by its first character alone, in either letter case.
 */
#include "completion/protocol_log.h"

#include "text/text.h"

namespace vkfreq {

namespace {

constexpr std::string_view kSentCodes = "RSZ";

}  // namespace

std::string protocolLogName(platform::Host& host, const Session& session) {
    const std::string variable =
        session.door.fetchString(door::protocolLogVariableString(session.context.protocolIndex));
    return host.environmentValue(variable);
}

bool reportsSentFile(std::string_view line) {
    return !line.empty() && kSentCodes.find(upperCase(line.substr(0, 1))) != std::string_view::npos;
}

}  // namespace vkfreq
