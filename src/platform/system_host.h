// The host of the system the process runs on, and the host of one run of
// the program over it.
#pragma once

#include <memory>
#include <string_view>

#include "platform/native_host.h"

namespace vkfreq::platform {

// The system's host, its command tail taken from how the system started the
// process.
std::unique_ptr<NativeHost> makeSystemHost(int argc, char** argv);
// The system's host for a program whose arguments, joined by blanks, are
// `arguments` (for the tests and the benchmarks, which start no process).
std::unique_ptr<NativeHost> makeSystemHost(std::string_view arguments);

// The host of one run of the program: what the run reads is kept for the
// rest of it, the directories names are looked up in by `system` itself and
// the contents of files over `inner`, which is `system` or a host that
// watches what reaches it.
std::unique_ptr<Host> makeRunHost(NativeHost& system, Host& inner);

}  // namespace vkfreq::platform
