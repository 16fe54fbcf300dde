#include "platform/posix_host.h"
#include "platform/system_host.h"

namespace vkfreq::platform {

std::unique_ptr<Host> makeSystemHost(int argc, char** argv) { return std::make_unique<PosixHost>(argc, argv); }

}  // namespace vkfreq::platform
