/*
 * Gives the manual's place as the man pages of both programs.
 */
#include "platform/manual.h"

namespace vkfreq::platform {

std::string_view manualReference() {
    return "`man vkfreq` and `man vkboard`.";
}

}  // namespace vkfreq::platform
