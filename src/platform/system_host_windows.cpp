#include <windows.h>

#include "platform/caching_host.h"
#include "platform/system_host.h"
#include "platform/windows_host.h"

namespace vkfreq::platform {

// Windows hands a program its command line whole: the command tail is taken
// from that, not from the arguments the C runtime split it into.
std::unique_ptr<Host> makeSystemHost(int, char**) {
    return std::make_unique<WindowsHost>(::GetCommandLineW());
}

// Windows finds a name whatever the case of its letters, so there are no
// directories to keep: only the files' contents are.
std::unique_ptr<Host> makeRunHost(int argc, char** argv) {
    return std::make_unique<CachingHost>(makeSystemHost(argc, argv));
}

}  // namespace vkfreq::platform
