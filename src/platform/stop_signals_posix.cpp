/*
 * Turns SIGINT and SIGTERM into one atomic flag that stopRequested reads; nothing clears it, so a
 * request stays visible once made.
 */
#include <signal.h>

#include <atomic>

#include "platform/stop_signals.h"

namespace vkfreq::platform {
namespace {

std::atomic<bool> stopFlag{false};
// A signal handler may use only lock-free atomics: a lock could be held by the very thread it
// interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

void requestStop(int) {
    stopFlag = true;
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() {
    return stopFlag;
}

}  // namespace vkfreq::platform
