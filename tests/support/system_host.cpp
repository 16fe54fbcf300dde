/*
 * Hands the tests the platform's own hosts, and bundles a run's host with the system host beneath
 * it so that one pointer owns both.
 */
#include "support/system_host.h"

#include "platform/system_host.h"

namespace vkfreq::testing {

namespace {

// The run's host with the system's beneath it, owned together.
class OwnedRunHost final : public platform::ForwardingHost {
public:
    // The base is initialised first, while `run` still holds the host; moving the pointer
    // afterwards leaves the host where it is.
    OwnedRunHost(std::unique_ptr<platform::NativeHost> system, std::unique_ptr<platform::Host> run)
        : ForwardingHost(*run), system_(std::move(system)), run_(std::move(run)) {}

private:
    // Declared before run_, so it is destroyed after the host built on it.
    std::unique_ptr<platform::NativeHost> system_;
    std::unique_ptr<platform::Host> run_;
};

}  // namespace

std::unique_ptr<platform::NativeHost> makeSystemHost(std::string_view commandTail) {
    return platform::makeSystemHost(commandTail);
}

std::unique_ptr<platform::Host> makeRunHost(std::string_view commandTail) {
    std::unique_ptr<platform::NativeHost> system = makeSystemHost(commandTail);
    std::unique_ptr<platform::Host> run = platform::makeRunHost(*system, *system);
    return std::make_unique<OwnedRunHost>(std::move(system), std::move(run));
}

}  // namespace vkfreq::testing
