/*
 * Sets up a run by switching directory keeping on before wrapping `inner` in a CachingHost.
 */
#include "platform/system_host.h"

#include "platform/caching_host.h"

namespace vkfreq::platform {

std::unique_ptr<Host> makeRunHost(NativeHost& system, Host& inner) {
    system.keepDirectories();
    return std::make_unique<CachingHost>(inner);
}

}  // namespace vkfreq::platform
