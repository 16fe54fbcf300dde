/*
 * Builds the POSIX host, bare or wrapped in a CachingHost; keepDirectories is called before the
 * move, while the concrete type is at hand.
 */
#include "platform/caching_host.h"
#include "platform/posix_host.h"
#include "platform/system_host.h"

namespace vkfreq::platform {

std::unique_ptr<Host> makeSystemHost(int argc, char** argv) {
    return std::make_unique<PosixHost>(argc, argv);
}

std::unique_ptr<Host> makeRunHost(int argc, char** argv) {
    auto system = std::make_unique<PosixHost>(argc, argv);
    system->keepDirectories();
    return std::make_unique<CachingHost>(std::move(system));
}

}  // namespace vkfreq::platform
