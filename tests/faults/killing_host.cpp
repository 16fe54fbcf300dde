/*
 * Operations go to the wrapped host first, and those that may change a file or directory are then
 * reported to written(), the one place that counts them and may end the process. Because the
 * report follows the inner call, the chosen operation has already been carried out when the
 * process stops. Failed operations count like successful ones, since no result is looked at before
 * counting.
 */
#include "killing_host.h"

#include <unistd.h>

namespace vkfreq::testing {

void KillingHost::written() {
    // The count rises before the comparison, so the first call compares 1: with killAfter_ 3 the
    // third call exits, and 0 matches none.
    if (++writes_ == killAfter_)
        ::_exit(kKilledStatus);
}

int KillingHost::openFile(std::string_view name, platform::OpenMode mode, bool shared,
                          platform::Links links) {
    const int slot = inner().openFile(name, mode, shared, links);
    // Every open but a reading or moving one may create or empty the file.
    if (mode != platform::OpenMode::readOnly && mode != platform::OpenMode::movable)
        written();
    return slot;
}

void KillingHost::closeAndRemove(int slot) {
    inner().closeAndRemove(slot);
    written();
}

std::int64_t KillingHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    const std::int64_t result = inner().writeAt(slot, offset, data, count);
    written();
    return result;
}

bool KillingHost::truncateTo(int slot, std::int64_t length) {
    const bool result = inner().truncateTo(slot, length);
    written();
    return result;
}

bool KillingHost::copyModificationTime(int fromSlot, int toSlot) {
    const bool result = inner().copyModificationTime(fromSlot, toSlot);
    written();
    return result;
}

void KillingHost::deleteFiles(std::string_view pattern) {
    inner().deleteFiles(pattern);
    written();
}

bool KillingHost::renameFile(std::string_view from, std::string_view to) {
    const bool result = inner().renameFile(from, to);
    written();
    return result;
}

bool KillingHost::moveFile(int slot, std::string_view to) {
    const bool result = inner().moveFile(slot, to);
    written();
    return result;
}

}  // namespace vkfreq::testing
