/*
 * Gives the manual's place on Windows as two text files.
 */
#include "platform/manual.h"

namespace vkfreq::platform {

std::string_view manualReference() {
    return "vkfreq.txt and vkboard.txt, beside the programs' folders.";
}

}  // namespace vkfreq::platform
