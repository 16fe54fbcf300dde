#include <windows.h>

#include "platform/system_host.h"
#include "platform/windows_code_page.h"
#include "platform/windows_host.h"

namespace vkfreq::platform {

// Windows hands a program its command line whole: the command tail is taken
// from that, not from the arguments the C runtime split it into.
std::unique_ptr<NativeHost> makeSystemHost(int, char**) {
    return std::make_unique<WindowsHost>(::GetCommandLineW());
}

std::unique_ptr<NativeHost> makeSystemHost(std::string_view arguments) {
    return std::make_unique<WindowsHost>(L"vkfreq " + wideFromOem(arguments));
}

}  // namespace vkfreq::platform
