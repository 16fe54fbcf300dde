/*
 * Builds a WindowsHost from a command line, and for a run wraps it in a CachingHost that owns it.
 */
#include "platform/caching_host.h"
#include "platform/windows_code_page.h"
#include "platform/windows_host.h"
#include "support/system_host.h"

namespace vkfreq::testing {

std::unique_ptr<platform::Host> makeSystemHost(std::string_view commandTail) {
    // The program's name comes first, as in a real command line; the tail follows with its blanks
    // unchanged.
    return std::make_unique<platform::WindowsHost>(L"vkfreq " + platform::wideFromOem(commandTail));
}

std::unique_ptr<platform::Host> makeRunHost(std::string_view commandTail) {
    return std::make_unique<platform::CachingHost>(makeSystemHost(commandTail));
}

}  // namespace vkfreq::testing
