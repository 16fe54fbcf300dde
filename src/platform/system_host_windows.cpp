#include <windows.h>

#include "platform/system_host.h"
#include "platform/windows_host.h"

namespace vkfreq::platform {

// Windows hands a program its command line whole: the command tail is taken
// from that, not from the arguments the C runtime split it into.
std::unique_ptr<Host> makeSystemHost(int, char**) { return std::make_unique<WindowsHost>(::GetCommandLineW()); }

}  // namespace vkfreq::platform
