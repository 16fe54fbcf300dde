/*
 * Wraps another host: each call is first noted by record, which also decides whether the injected
 * fault strikes it, and is then passed to inner() or answered as a failure. File operations are
 * numbered from 1 in the order they arrive, and that number is what a fault is aimed at. Closing,
 * interpreter runs, door memory reads and screen output are noted but take no number and cannot
 * fail here. Slot names are remembered at opening and moving, so that later calls on a slot can be
 * recorded by file.
 */
#include "support/recording_host.h"

#include <algorithm>
#include <ostream>

namespace vkfreq::testing {

using Kind = Operation::Kind;

// A value that is none of the enumerators falls out of the switch and gives "?".
std::string_view faultName(FaultKind kind) {
    switch (kind) {
        case FaultKind::openRefused:
            return "openRefused";
        case FaultKind::readError:
            return "readError";
        case FaultKind::shortRead:
            return "shortRead";
        case FaultKind::diskFull:
            return "diskFull";
        case FaultKind::lockHeld:
            return "lockHeld";
    }
    return "?";
}

void PrintTo(FaultKind kind, std::ostream* out) {
    *out << faultName(kind);
}

std::string_view kindName(Kind kind) {
    switch (kind) {
        case Kind::open:
            return "open";
        case Kind::close:
            return "close";
        case Kind::removal:
            return "removal";
        case Kind::read:
            return "read";
        case Kind::write:
            return "write";
        case Kind::length:
            return "length";
        case Kind::truncation:
            return "truncation";
        case Kind::timeCopy:
            return "time copy";
        case Kind::existenceTest:
            return "existence test";
        case Kind::linkTest:
            return "link test";
        case Kind::identityTest:
            return "identity test";
        case Kind::deletion:
            return "deletion";
        case Kind::sizeQuery:
            return "size query";
        case Kind::rename:
            return "rename";
        case Kind::move:
            return "move";
        case Kind::interpreterRun:
            return "interpreter run";
        case Kind::doorMemoryRead:
            return "door memory read";
        case Kind::standardOutput:
            return "standard output";
        case Kind::standardError:
            return "standard error";
    }
    return "?";
}

// Decides which operations are numbered. A kind not listed here counts as a file operation, so
// adding one to the enumeration shifts the numbers of those after it unless it is listed.
bool isFileOperation(Kind kind) {
    switch (kind) {
        case Kind::close:
        case Kind::interpreterRun:
        case Kind::doorMemoryRead:
        case Kind::standardOutput:
        case Kind::standardError:
            return false;
        default:
            return true;
    }
}

// openRefused strikes whatever file operation it lands on, while the other faults need a fitting
// one: a read, a write, or an open that is not shared. Hence length, truncation, rename and the
// like fail only under openRefused.
bool meets(FaultKind kind, const Operation& operation) {
    if (!isFileOperation(operation.kind))
        return false;
    switch (kind) {
        case FaultKind::openRefused:
            return true;
        case FaultKind::readError:
        case FaultKind::shortRead:
            return operation.kind == Kind::read;
        case FaultKind::diskFull:
            return operation.kind == Kind::write;
        case FaultKind::lockHeld:
            return operation.kind == Kind::open && !operation.shared;
    }
    return false;
}

int RecordingHost::count(Kind kind) const {
    return static_cast<int>(
        std::count_if(operations_.begin(), operations_.end(),
                      [kind](const Operation& operation) { return operation.kind == kind; }));
}

// The numbering starts again at 1, but an injected fault stays in force and the slot names are
// kept.
void RecordingHost::clear() {
    operations_.clear();
    fileOperations_ = 0;
}

void RecordingHost::injectFault(int operation, FaultKind kind, bool persistent) {
    fault_ = Fault{operation, kind, persistent};
}

std::optional<FaultKind> RecordingHost::record(Kind kind, std::string_view file) {
    Operation operation;
    operation.kind = kind;
    operation.file = file;
    return record(std::move(operation));
}

std::optional<FaultKind> RecordingHost::record(Operation operation) {
    // Noted before anything else, so an operation that is made to fail is in the record as well.
    operations_.push_back(std::move(operation));
    if (!isFileOperation(operations_.back().kind))
        return std::nullopt;
    const int number = ++fileOperations_;
    // A fault that is not persistent has one chance. If diskFull is aimed at operation 3 and that
    // is a read, nothing fails, even when operation 4 is a write; a persistent one would strike
    // operation 4.
    if (!fault_ || number < fault_->operation || (number > fault_->operation && !fault_->persistent))
        return std::nullopt;
    if (!meets(fault_->kind, operations_.back()))
        return std::nullopt;
    return fault_->kind;
}

// Slots run from 1 to kFileSlots; others give an empty name. Closing does not erase a name, which
// stays until the slot is opened or moved again.
std::string RecordingHost::fileOf(int slot) const {
    return slot > 0 && slot <= platform::kFileSlots ? slotFiles_[static_cast<std::size_t>(slot)] : "";
}

int RecordingHost::openFile(std::string_view name, platform::OpenMode mode, bool shared,
                            platform::Links links) {
    if (record({Kind::open, std::string(name), mode, shared}))
        return -1;
    const int slot = inner().openFile(name, mode, shared, links);
    // Only a successful open names its slot; a refused one leaves the earlier name alone.
    if (slot > 0 && slot <= platform::kFileSlots)
        slotFiles_[static_cast<std::size_t>(slot)] = std::string(name);
    return slot;
}

void RecordingHost::closeFile(int slot) {
    // The result can be ignored, because a close is no file operation and record gives no fault
    // for it.
    record(Kind::close, fileOf(slot));
    inner().closeFile(slot);
}

void RecordingHost::closeAndRemove(int slot) {
    // A removal that fails still closes the file: only the file stays behind.
    if (record(Kind::removal, fileOf(slot))) {
        inner().closeFile(slot);
        return;
    }
    inner().closeAndRemove(slot);
}

std::int64_t RecordingHost::readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) {
    const std::optional<FaultKind> fault = record(Kind::read, fileOf(slot));
    if (fault == FaultKind::openRefused || fault == FaultKind::readError)
        return -1;
    // The inner host really reads the first half, so the caller gets true bytes but fewer of them:
    // 100 asked for become 50, and 1 becomes 0.
    if (fault == FaultKind::shortRead)
        count /= 2;
    return inner().readAt(slot, offset, buffer, count);
}

std::int64_t RecordingHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    const std::optional<FaultKind> fault = record(Kind::write, fileOf(slot));
    if (fault == FaultKind::openRefused)
        return -1;
    // Half of the data still reaches the file, as on a disk that fills up midway, and the caller
    // sees the smaller count.
    if (fault == FaultKind::diskFull)
        count /= 2;
    return inner().writeAt(slot, offset, data, count);
}

std::int64_t RecordingHost::lengthOf(int slot) {
    return record(Kind::length, fileOf(slot)) ? -1 : inner().lengthOf(slot);
}

bool RecordingHost::truncateTo(int slot, std::int64_t length) {
    return !record(Kind::truncation, fileOf(slot)) && inner().truncateTo(slot, length);
}

// Recorded under the file that receives the time, not the one it is taken from.
bool RecordingHost::copyModificationTime(int fromSlot, int toSlot) {
    return !record(Kind::timeCopy, fileOf(toSlot)) && inner().copyModificationTime(fromSlot, toSlot);
}

bool RecordingHost::fileExists(std::string_view pattern) {
    return !record(Kind::existenceTest, pattern) && inner().fileExists(pattern);
}

bool RecordingHost::isLink(std::string_view name) {
    // Under a fault the answer is true, unlike fileExists, which then says false. mayNameOneFile
    // does the same.
    return record(Kind::linkTest, name) || inner().isLink(name);
}

bool RecordingHost::mayNameOneFile(std::string_view first, std::string_view second) {
    return record(Kind::identityTest, first) || inner().mayNameOneFile(first, second);
}

void RecordingHost::deleteFiles(std::string_view pattern) {
    // There is no result to carry a failure: under a fault the files simply stay.
    if (!record(Kind::deletion, pattern))
        inner().deleteFiles(pattern);
}

std::int32_t RecordingHost::fileSize(std::string_view pattern) {
    return record(Kind::sizeQuery, pattern) ? -1 : inner().fileSize(pattern);
}

bool RecordingHost::renameFile(std::string_view from, std::string_view to) {
    return !record(Kind::rename, to) && inner().renameFile(from, to);
}

bool RecordingHost::moveFile(int slot, std::string_view to) {
    if (record(Kind::move, to))
        return false;
    const bool moved = inner().moveFile(slot, to);
    // The slot takes its new name only after the move succeeded, so later operations on it are
    // recorded under the target.
    if (moved && slot > 0 && slot <= platform::kFileSlots)
        slotFiles_[static_cast<std::size_t>(slot)] = std::string(to);
    return moved;
}

void RecordingHost::runInterpreter(std::string_view commandLine) {
    record(Kind::interpreterRun, "");
    inner().runInterpreter(commandLine);
}

std::optional<std::string> RecordingHost::readDoorMemory(std::uint32_t address, std::size_t count) {
    // Recorded for its place in the sequence only; the address and count are not kept.
    record(Kind::doorMemoryRead, "");
    return inner().readDoorMemory(address, count);
}

void RecordingHost::writeStandardOutput(std::string_view text) {
    // Recorded whether or not the screen is shown, so counts do not depend on that setting. The
    // text itself is not stored in the record.
    record(Kind::standardOutput, "");
    if (screen_ == Screen::shown)
        inner().writeStandardOutput(text);
}

void RecordingHost::writeStandardError(std::string_view text) {
    record(Kind::standardError, "");
    if (screen_ == Screen::shown)
        inner().writeStandardError(text);
}

}  // namespace vkfreq::testing
