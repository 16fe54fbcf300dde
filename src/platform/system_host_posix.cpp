/*
 * Builds the POSIX host from the program's arguments; the argc/argv form joins them and hands the
 * text to the other.
 */
#include "platform/posix_host.h"
#include "platform/system_host.h"

namespace vkfreq::platform {

std::unique_ptr<NativeHost> makeSystemHost(int argc, char** argv) {
    std::string arguments;
    // Starts at 1 to leave out the program's name: "vkfreq", "a", "b" gives "a b".
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            arguments += ' ';
        arguments += argv[i];
    }
    return makeSystemHost(arguments);
}

std::unique_ptr<NativeHost> makeSystemHost(std::string_view arguments) {
    return std::make_unique<PosixHost>(arguments);
}

}  // namespace vkfreq::platform
