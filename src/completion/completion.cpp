#include "completion/completion.h"

namespace vkfreq {

// Placeholder until the mode is built: runs nothing.
void runCompletion(platform::Host&, const Session&) {}

}  // namespace vkfreq
