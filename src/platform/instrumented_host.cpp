/*
 * Counts calls on their way to the wrapped host and makes chosen file operations fail. The
 * numbered operations ask nextFileOperation, directly or through failsOutright, before they reach
 * the inner host, and it compares their running number with the armed fault. Closing, running the
 * interpreter, reading door memory and writing to the standard streams are counted but take no
 * number, so no fault meets them.
 */
#include "platform/instrumented_host.h"

namespace vkfreq::platform {

// The number is compared with the count since the last resetCounts. If that count has already
// passed it, a single fault does not fire, while a persistent one meets the next file operation.
void InstrumentedHost::injectFault(int operation, FaultKind kind, bool persistent) {
    fault_ = Fault{operation, kind, persistent};
}

// Each call uses up one number, so an operation must ask exactly once. With a fault armed for 3,
// operations 1 and 2 pass, 3 meets it, and 4 meets it only when it is persistent.
std::optional<FaultKind> InstrumentedHost::nextFileOperation() {
    const int number = ++counts_.fileOperations;
    if (!fault_ || number < fault_->operation) return std::nullopt;
    if (number > fault_->operation && !fault_->persistent) return std::nullopt;
    return fault_->kind;
}

int InstrumentedHost::openFile(std::string_view name, OpenMode mode, bool shared) {
    ++counts_.opens;
    const std::optional<FaultKind> fault = nextFileOperation();
    if (fault == FaultKind::openRefused || (fault == FaultKind::lockHeld && !shared)) return -1;
    return inner().openFile(name, mode, shared);
}

void InstrumentedHost::closeFile(int slot) {
    ++counts_.closes;
    inner().closeFile(slot);
}

void InstrumentedHost::closeAndRemove(int slot) {
    ++counts_.closeAndRemoves;
    // A removal that fails still closes the file: only the file stays behind.
    if (failsOutright()) {
        inner().closeFile(slot);
        return;
    }
    inner().closeAndRemove(slot);
}

std::int64_t InstrumentedHost::readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) {
    ++counts_.reads;
    const std::optional<FaultKind> fault = nextFileOperation();
    if (fault == FaultKind::openRefused || fault == FaultKind::readError) return -1;
    // Asking for 5 bytes reads 2; asking for 1 reads 0, which looks like the end of the file.
    if (fault == FaultKind::shortRead) count /= 2;
    return inner().readAt(slot, offset, buffer, count);
}

std::int64_t InstrumentedHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    ++counts_.writes;
    const std::optional<FaultKind> fault = nextFileOperation();
    if (fault == FaultKind::openRefused) return -1;
    // The first half really reaches the inner host: of 7 bytes, 3 are written.
    if (fault == FaultKind::diskFull) count /= 2;
    return inner().writeAt(slot, offset, data, count);
}

std::int64_t InstrumentedHost::lengthOf(int slot) {
    ++counts_.lengths;
    return failsOutright() ? -1 : inner().lengthOf(slot);
}

bool InstrumentedHost::truncateTo(int slot, std::int64_t length) {
    ++counts_.truncations;
    // The fault is asked for first, so the operation takes its number and a refused one leaves the
    // file untouched.
    return !failsOutright() && inner().truncateTo(slot, length);
}

bool InstrumentedHost::copyModificationTime(int fromSlot, int toSlot) {
    ++counts_.timeCopies;
    return !failsOutright() && inner().copyModificationTime(fromSlot, toSlot);
}

bool InstrumentedHost::fileExists(std::string_view pattern) {
    ++counts_.existenceTests;
    return !failsOutright() && inner().fileExists(pattern);
}

void InstrumentedHost::deleteFiles(std::string_view pattern) {
    ++counts_.deletions;
    if (!failsOutright()) inner().deleteFiles(pattern);
}

std::int32_t InstrumentedHost::fileSize(std::string_view pattern) {
    ++counts_.sizeQueries;
    return failsOutright() ? -1 : inner().fileSize(pattern);
}

bool InstrumentedHost::renameFile(std::string_view from, std::string_view to) {
    ++counts_.renames;
    return !failsOutright() && inner().renameFile(from, to);
}

void InstrumentedHost::runInterpreter(std::string_view commandLine) {
    ++counts_.interpreterRuns;
    inner().runInterpreter(commandLine);
}

std::optional<std::string> InstrumentedHost::readDoorMemory(std::uint32_t address, std::size_t count) {
    ++counts_.doorMemoryReads;
    return inner().readDoorMemory(address, count);
}

void InstrumentedHost::writeStandardOutput(std::string_view text) {
    ++counts_.standardOutputWrites;
    inner().writeStandardOutput(text);
}

void InstrumentedHost::writeStandardError(std::string_view text) {
    ++counts_.standardErrorWrites;
    inner().writeStandardError(text);
}

}  // namespace vkfreq::platform
