#include "intake/request_intake.h"

namespace vkfreq {

// Placeholder until the mode is built: runs nothing.
void runRequestIntake(platform::Host&, const Session&) {}

}  // namespace vkfreq
