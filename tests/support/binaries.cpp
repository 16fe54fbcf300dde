/*
 * Returns the paths of built programs from macros that the build must define, as the header
 * defines none.
 */
#include "support/binaries.h"

namespace vkfreq::testing {

std::filesystem::path vkfreqBinary() {
    return VKFREQ_BINARY;
}
std::filesystem::path vkboardBinary() {
    return VKBOARD_BINARY;
}
std::filesystem::path standInInterpreter() {
    return STAND_IN_INTERPRETER;
}
std::filesystem::path childProbe() {
    return CHILD_PROBE;
}

}  // namespace vkfreq::testing
