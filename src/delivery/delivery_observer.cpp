/*
 * Hands out one shared do-nothing observer, built on first call.
 */
#include "delivery/delivery_observer.h"

namespace vkfreq {

DeliveryObserver& DeliveryObserver::none() {
    static DeliveryObserver ignoring;
    return ignoring;
}

}  // namespace vkfreq
