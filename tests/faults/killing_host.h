// A host that ends the process right after its n-th write operation, for
// runs that a door kills at any moment.
//
// The end is _exit: no destructor, no handler at exit and no buffer of the
// process runs, and the system closes the files and drops their locks, as it
// does for a process killed with SIGKILL. The program keeps no file data of
// its own (every write reaches the system before it returns), so the files
// stand exactly as a SIGKILL right after that write would leave them; unlike
// a signal sent from outside, the end falls on the chosen operation every
// time.
#pragma once

#include "platform/forwarding_host.h"

namespace vkfreq::testing {

class KillingHost final : public platform::ForwardingHost {
public:
    // The status the process ends with when it is killed.
    static constexpr int kKilledStatus = 77;

    // Kills after write operation `killAfter` (from 1); 0 never kills.
    KillingHost(platform::Host& inner, int killAfter) : ForwardingHost(inner), killAfter_(killAfter) {}

    // The write operations made so far: every operation that may change a
    // file or a directory.
    int writeOperations() const { return writes_; }

    int openFile(std::string_view name, platform::OpenMode mode, bool shared,
                 platform::Links links = platform::Links::follow) override;
    void closeAndRemove(int slot) override;
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override;
    bool truncateTo(int slot, std::int64_t length) override;
    bool copyModificationTime(int fromSlot, int toSlot) override;
    void deleteFiles(std::string_view pattern) override;
    bool renameFile(std::string_view from, std::string_view to) override;
    bool moveFile(int slot, std::string_view to) override;

    void writeStandardOutput(std::string_view) override {}
    void writeStandardError(std::string_view) override {}

private:
    // Counts the write operation that has just returned, and ends the
    // process when it is the chosen one.
    void written();

    int killAfter_;
    int writes_ = 0;
};

}  // namespace vkfreq::testing
