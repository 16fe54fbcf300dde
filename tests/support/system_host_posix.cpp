#include "platform/caching_host.h"
#include "platform/posix_host.h"
#include "support/system_host.h"

namespace vkfreq::testing {

namespace {

// The tail as one argument, as a door passes it: the host joins its
// arguments, which would fold runs of blanks.
std::unique_ptr<platform::PosixHost> posixHost(std::string_view commandTail) {
    std::string program = "vkfreq";
    std::string tail(commandTail);
    char* argv[] = {program.data(), tail.data(), nullptr};
    return std::make_unique<platform::PosixHost>(commandTail.empty() ? 1 : 2, argv);
}

}  // namespace

std::unique_ptr<platform::Host> makeSystemHost(std::string_view commandTail) {
    return posixHost(commandTail);
}

std::unique_ptr<platform::Host> makeRunHost(std::string_view commandTail) {
    std::unique_ptr<platform::PosixHost> system = posixHost(commandTail);
    system->keepDirectories();
    return std::make_unique<platform::CachingHost>(std::move(system));
}

}  // namespace vkfreq::testing
