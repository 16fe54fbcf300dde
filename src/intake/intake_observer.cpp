/*
 * Supplies one shared observer, built on first use, whose inherited report methods do nothing.
 */
#include "intake/intake_observer.h"

namespace vkfreq {

namespace {

class Ignoring final : public IntakeObserver {
public:
    bool watchesTries() const override { return false; }
};

}  // namespace

IntakeObserver& IntakeObserver::none() {
    static Ignoring ignoring;
    return ignoring;
}

}  // namespace vkfreq
