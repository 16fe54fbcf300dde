// The host of the system the program runs on.
#pragma once

#include <memory>

#include "platform/host.h"

namespace vkfreq::platform {

std::unique_ptr<Host> makeSystemHost(int argc, char** argv);

}  // namespace vkfreq::platform
