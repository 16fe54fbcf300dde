/*
 * Ties each mode letter to its entry function, in a map built once, at the first call.
 */
#include "program/modes.h"

#include "completion/completion.h"
#include "delivery/delivery.h"
#include "intake/request_intake.h"

namespace vkfreq {

const ModeTable& modeTable() {
    static const ModeTable modes = {
        {"U", runRequestIntake},
        {"D", runDelivery},
        {"R", runCompletion},
    };
    return modes;
}

}  // namespace vkfreq
