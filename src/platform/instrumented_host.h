// A Host that passes every call to another one, counting the calls, and that
// can make a chosen file operation fail.
//
// File operations (openFile, readAt, writeAt, lengthOf, truncateTo,
// copyModificationTime, fileExists, deleteFiles, fileSize, closeAndRemove,
// renameFile)
// are numbered from 1 in the order they are called; a fault is armed for the
// n-th of them, once or from then on. A test runs a scenario once to learn
// fileOperations(), then again with a fault at every n up to that count.
#pragma once

#include <optional>

#include "platform/forwarding_host.h"

namespace vkfreq::platform {

enum class FaultKind {
    openRefused,  // the operation fails with its failure result, whatever it is
    readError,    // a read gives -1
    shortRead,    // a read gives half the bytes asked for, rounded down
    diskFull,     // a write writes half the bytes, rounded down, and gives that count
    lockHeld,     // an open without `shared` fails, as when another process holds the lock
};

struct OperationCounts {
    int opens = 0;
    int closes = 0;
    int closeAndRemoves = 0;
    int reads = 0;
    int writes = 0;
    int lengths = 0;
    int truncations = 0;
    int timeCopies = 0;
    int existenceTests = 0;
    int deletions = 0;
    int sizeQueries = 0;
    int renames = 0;
    int interpreterRuns = 0;
    int doorMemoryReads = 0;
    int standardOutputWrites = 0;
    int standardErrorWrites = 0;
    int fileOperations = 0;  // all of the numbered file operations
};

class InstrumentedHost final : public ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;

    // Arms a fault for file operation `operation` (1-based); `persistent`
    // keeps it for every later file operation too. Replaces an armed fault.
    // A fault only touches the operations its kind describes: an operation
    // of another kind passes through.
    void injectFault(int operation, FaultKind kind, bool persistent = false);
    void clearFault() { fault_.reset(); }

    const OperationCounts& counts() const { return counts_; }
    int fileOperations() const { return counts_.fileOperations; }
    void resetCounts() { counts_ = {}; }

    int openFile(std::string_view name, OpenMode mode, bool shared) override;
    void closeFile(int slot) override;
    void closeAndRemove(int slot) override;

    std::int64_t readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) override;
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override;
    std::int64_t lengthOf(int slot) override;
    bool truncateTo(int slot, std::int64_t length) override;
    bool copyModificationTime(int fromSlot, int toSlot) override;

    bool fileExists(std::string_view pattern) override;
    void deleteFiles(std::string_view pattern) override;
    std::int32_t fileSize(std::string_view pattern) override;
    bool renameFile(std::string_view from, std::string_view to) override;

    void runInterpreter(std::string_view commandLine) override;
    std::optional<std::string> readDoorMemory(std::uint32_t address, std::size_t count) override;

    void writeStandardOutput(std::string_view text) override;
    void writeStandardError(std::string_view text) override;

private:
    struct Fault {
        int operation;
        FaultKind kind;
        bool persistent;
    };

    // Numbers the file operation now starting; the kind of fault it meets, if any.
    std::optional<FaultKind> nextFileOperation();
    // True when the operation now starting fails outright.
    bool failsOutright() { return nextFileOperation() == FaultKind::openRefused; }

    OperationCounts counts_;
    std::optional<Fault> fault_;
};

}  // namespace vkfreq::platform
