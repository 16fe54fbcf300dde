/*
 * Builds a trace by adding one entry per overridden file operation before forwarding it, so an
 * operation that fails in the inner host is in the trace too. Operation n is therefore element n -
 * 1 since the last clear(). Calls that carry only a slot get their file name from slotFiles_,
 * which openFile fills; clear() empties the trace but keeps those names, so files still open stay
 * known.
 */
#include "tracing_host.h"

namespace vkfreq::testing {

using Kind = FileOperation::Kind;

void TracingHost::record(Kind kind, std::string_view file) {
    operations_.push_back(FileOperation{kind, std::string(file)});
}

// Slots count from 1 to kFileSlots, so element 0 of slotFiles_ is unused; a slot outside that
// range gives an empty name instead of an access past the vector.
std::string TracingHost::fileOf(int slot) const {
    return slot > 0 && slot <= platform::kFileSlots ? slotFiles_[static_cast<std::size_t>(slot)] : "";
}

int TracingHost::openFile(std::string_view name, platform::OpenMode mode, bool shared) {
    record(Kind::open, name);
    // record() sets just the kind and the name, so the open's details go into the entry it has
    // just added.
    operations_.back().mode = mode;
    operations_.back().shared = shared;
    const int slot = inner().openFile(name, mode, shared);
    // A result outside the slot range stores nothing; a reused slot takes the new name.
    if (slot > 0 && slot <= platform::kFileSlots)
        slotFiles_[static_cast<std::size_t>(slot)] = std::string(name);
    return slot;
}

void TracingHost::closeAndRemove(int slot) {
    record(Kind::removal, fileOf(slot));
    inner().closeAndRemove(slot);
}

std::int64_t TracingHost::readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) {
    record(Kind::read, fileOf(slot));
    return inner().readAt(slot, offset, buffer, count);
}

std::int64_t TracingHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    record(Kind::write, fileOf(slot));
    return inner().writeAt(slot, offset, data, count);
}

std::int64_t TracingHost::lengthOf(int slot) {
    record(Kind::length, fileOf(slot));
    return inner().lengthOf(slot);
}

bool TracingHost::truncateTo(int slot, std::int64_t length) {
    record(Kind::truncation, fileOf(slot));
    return inner().truncateTo(slot, length);
}

bool TracingHost::copyModificationTime(int fromSlot, int toSlot) {
    record(Kind::timeCopy, fileOf(toSlot));
    return inner().copyModificationTime(fromSlot, toSlot);
}

bool TracingHost::fileExists(std::string_view pattern) {
    record(Kind::existenceTest, pattern);
    return inner().fileExists(pattern);
}

void TracingHost::deleteFiles(std::string_view pattern) {
    record(Kind::deletion, pattern);
    inner().deleteFiles(pattern);
}

std::int32_t TracingHost::fileSize(std::string_view pattern) {
    record(Kind::sizeQuery, pattern);
    return inner().fileSize(pattern);
}

bool TracingHost::renameFile(std::string_view from, std::string_view to) {
    record(Kind::rename, to);
    return inner().renameFile(from, to);
}

}  // namespace vkfreq::testing
