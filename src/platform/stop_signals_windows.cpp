/*
 * Console control events set one atomic flag, which stopRequested reads and nothing clears.
 */
#include <windows.h>

#include <atomic>

#include "platform/stop_signals.h"

namespace vkfreq::platform {
namespace {

// Atomic because the system runs the handler on a thread of its own.
std::atomic<bool> stopFlag{false};

BOOL WINAPI requestStop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    stopFlag = true;
    return TRUE;
}

}  // namespace

void catchStopSignals() {
    ::SetConsoleCtrlHandler(requestStop, TRUE);
}

bool stopRequested() {
    return stopFlag;
}

}  // namespace vkfreq::platform
