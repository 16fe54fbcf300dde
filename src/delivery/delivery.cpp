#include "delivery/delivery.h"

namespace vkfreq {

// Placeholder until the mode is built: runs nothing.
void runDelivery(platform::Host&, const Session&) {}

}  // namespace vkfreq
