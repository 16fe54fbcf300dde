// The host of the system the program runs on.
#pragma once

#include <memory>

#include "platform/host.h"

namespace vkfreq::platform {

std::unique_ptr<Host> makeSystemHost(int argc, char** argv);
// The host of one run of the program: the system's, keeping what the run
// reads for the rest of it.
std::unique_ptr<Host> makeRunHost(int argc, char** argv);

}  // namespace vkfreq::platform
