#include "platform/system_host.h"
#include "program/modes.h"

int main(int argc, char** argv) {
    // The host lives as long as the process: the system takes back at once
    // what the run kept, which taking apart piece by piece would cost more
    // than the run. Every file is written through and closed by then.
    static vkfreq::platform::NativeHost& system = *vkfreq::platform::makeSystemHost(argc, argv).release();
    static vkfreq::platform::Host& host = *vkfreq::platform::makeRunHost(system, system).release();
    return vkfreq::runProgram(host, vkfreq::modeTable());
}
