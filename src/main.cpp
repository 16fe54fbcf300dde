#include "completion/completion.h"
#include "delivery/delivery.h"
#include "intake/request_intake.h"
#include "platform/system_host.h"
#include "session/program.h"

int main(int argc, char** argv) {
    auto host = vkfreq::platform::makeSystemHost(argc, argv);
    const vkfreq::ModeTable modes = {
        {"U", vkfreq::runRequestIntake},
        {"D", vkfreq::runDelivery},
        {"R", vkfreq::runCompletion},
    };
    return vkfreq::runProgram(*host, modes);
}
