/*
 * Runs the mode table on the system host; runProgram's result is the exit status.
 */
#include "modes.h"
#include "platform/system_host.h"

int main(int argc, char** argv) {
    auto host = vkfreq::platform::makeSystemHost(argc, argv);
    return vkfreq::runProgram(*host, vkfreq::modeTable());
}
