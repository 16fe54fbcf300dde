#include "intake/intake_observer.h"

namespace vkfreq {

// Hands out one shared do-nothing observer, created on first use.
IntakeObserver& IntakeObserver::none() {
    static IntakeObserver ignoring;
    return ignoring;
}

}  // namespace vkfreq
