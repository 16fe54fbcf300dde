#include "common/board_session.h"

#include <string>

#include "platform/forwarding_host.h"

namespace vkfreq::tool {
namespace {

// No memory-form marker: the interface comes from VEKTA4.API alone, as a
// tool finds it on the board.
constexpr std::string_view kCommandTail = "D /BATCH";

// The real host with a made-up command tail and without standard output
// (the start-up prints the caller's name).
class SilentHost final : public platform::ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;

    std::string commandTail() override { return std::string(kCommandTail); }
    void writeStandardOutput(std::string_view) override {}
};

}  // namespace

std::optional<Session> startSession(platform::Host& host) {
    SilentHost silent(host);
    return buildSession(silent);
}

}  // namespace vkfreq::tool
