// The host of the system the tests run on, over the real disk and process,
// for tests that run on every system.
#pragma once

#include <memory>
#include <string_view>

#include "platform/forwarding_host.h"
#include "platform/native_host.h"

namespace vkfreq::testing {

// The system's own host, as the program builds it, for a program whose
// command tail is `commandTail`.
std::unique_ptr<platform::NativeHost> makeSystemHost(std::string_view commandTail);
// The host of one run of vkfreq, as its main builds it: the system's, keeping
// what the run reads.
std::unique_ptr<platform::Host> makeRunHost(std::string_view commandTail);

// The system's host as a value, for fixtures and locals that hand out Host&
// (and ToolHost& to the kit and the tools).
class SystemHost final : public platform::ForwardingHost, public platform::ForwardingToolHost {
public:
    explicit SystemHost(std::string_view commandTail = {}) : SystemHost(makeSystemHost(commandTail)) {}

private:
    explicit SystemHost(std::unique_ptr<platform::NativeHost> host)
        : ForwardingHost(*host), ForwardingToolHost(*host), host_(std::move(host)) {}

    std::unique_ptr<platform::NativeHost> host_;
};

}  // namespace vkfreq::testing
