/*
 * Tests, reads and writes whole files through the slot calls of the derived host. An operation
 * clears the kept failure, opens a slot, works on it and closes it on each way out, so a failure
 * it returns carries no reason left from an earlier operation.
 */
#include "platform/native_host.h"

#include <memory>

namespace vkfreq::platform {

namespace {

constexpr std::size_t kWholeFilePiece = 64 * 1024;

// Closes the slot when it goes out of scope.
class SlotCloser {
public:
    SlotCloser(Host& host, int slot) : host_(host), slot_(slot) {}
    ~SlotCloser() { host_.closeFile(slot_); }
    SlotCloser(const SlotCloser&) = delete;
    SlotCloser& operator=(const SlotCloser&) = delete;

private:
    Host& host_;
    int slot_;
};

}  // namespace

Outcome<Done> NativeHost::openToRead(std::string_view name) {
    forgetFailure();
    const int slot = openFile(name, OpenMode::readOnly, true);
    if (slot < 0)
        return lastFailed<Done>();
    closeFile(slot);
    return Done{};
}

Outcome<std::string> NativeHost::readWholeFile(std::string_view name) {
    forgetFailure();
    const int slot = openFile(name, OpenMode::readOnly, true);
    if (slot < 0)
        return lastFailed<std::string>();
    // On a failure the returned Outcome is built before this closer runs, so closing cannot alter
    // the reason it carries.
    SlotCloser closer(*this, slot);
    std::string bytes;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kWholeFilePiece);
    for (;;) {
        // Each read starts at the count gathered so far, so short reads do no harm; 100000 bytes
        // can arrive as 65536, then 34464, then the 0 that ends the loop.
        const std::int64_t got =
            readAt(slot, static_cast<std::int64_t>(bytes.size()), buffer.get(), kWholeFilePiece);
        if (got < 0)
            return lastFailed<std::string>();
        if (got == 0)
            return bytes;
        bytes.append(buffer.get(), static_cast<std::size_t>(got));
    }
}

Outcome<Done> NativeHost::writeWholeFile(std::string_view name, std::string_view bytes) {
    forgetFailure();
    const int slot = openFile(name, OpenMode::create, false);
    if (slot < 0)
        return lastFailed<Done>();
    SlotCloser closer(*this, slot);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::int64_t put =
            writeAt(slot, static_cast<std::int64_t>(written), bytes.data() + written, bytes.size() - written);
        // A full disk writes what fits, then nothing.
        if (put <= 0)
            return lastFailed<Done>();
        written += static_cast<std::size_t>(put);
    }
    return Done{};
}

}  // namespace vkfreq::platform
