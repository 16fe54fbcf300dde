// A host that passes every call to another and records what went through it:
// each operation's kind and the file it touched. Tests count the operations of
// a kind, name the operation a fault met, and make a chosen file operation
// fail.
//
// File operations (every kind but closing, the interpreter, the door's memory
// and the screen) are numbered from 1 in the order they are called; a fault
// is armed for the n-th of them, once or from then on. A test runs a scenario
// once to learn fileOperations(), then again with a fault at every n up to
// that count; operation n of the first run's record is the one fault n meets.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forwarding_host.h"

namespace vkfreq::testing {

enum class FaultKind {
    openRefused,  // the operation fails with its failure result, whatever it is
    readError,    // a read gives -1
    shortRead,    // a read gives half the bytes asked for, rounded down
    diskFull,     // a write writes half the bytes, rounded down, and gives that count
    lockHeld,     // an open without `shared` fails, as when another process holds the lock
};

inline constexpr FaultKind kFaultKinds[] = {FaultKind::openRefused, FaultKind::readError,
                                            FaultKind::shortRead, FaultKind::diskFull, FaultKind::lockHeld};

std::string_view faultName(FaultKind kind);
// So that test names and messages show the kind as a word.
void PrintTo(FaultKind kind, std::ostream* out);

struct Operation {
    enum class Kind {
        open,
        close,
        removal,  // closeAndRemove
        read,
        write,
        length,
        truncation,
        timeCopy,
        existenceTest,
        linkTest,
        identityTest,
        deletion,
        sizeQuery,
        rename,
        move,
        interpreterRun,
        doorMemoryRead,
        standardOutput,
        standardError,
    };
    Kind kind = Kind::open;
    // The name as the program gave it, or the one the slot was opened on
    // (for a time copy, the file that gets the time; for a rename or a move,
    // the new name); "" for the kinds that touch no file.
    std::string file;
    platform::OpenMode mode = platform::OpenMode::readOnly;  // of an open
    bool shared = false;                                     // of an open
};

std::string_view kindName(Operation::Kind kind);
bool isFileOperation(Operation::Kind kind);
// True when a fault of `kind` changes what the operation does: an operation
// of another kind passes through.
bool meets(FaultKind kind, const Operation& operation);

class RecordingHost final : public platform::ForwardingHost {
public:
    // A quiet host keeps the screen to itself: runs that repeat by the
    // thousand would only fill the test's output.
    enum class Screen { shown, quiet };

    explicit RecordingHost(platform::Host& inner, Screen screen = Screen::shown)
        : ForwardingHost(inner), screen_(screen) {}

    const std::vector<Operation>& operations() const { return operations_; }
    int count(Operation::Kind kind) const;
    int fileOperations() const { return fileOperations_; }
    // Forgets the record: the next file operation is number 1 again.
    void clear();

    // Arms a fault for file operation `operation`; `persistent` keeps it for
    // every later file operation too. Replaces an armed fault.
    void injectFault(int operation, FaultKind kind, bool persistent = false);
    void clearFault() { fault_.reset(); }

    int openFile(std::string_view name, platform::OpenMode mode, bool shared,
                 platform::Links links = platform::Links::follow) override;
    void closeFile(int slot) override;
    void closeAndRemove(int slot) override;
    std::int64_t readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) override;
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override;
    std::int64_t lengthOf(int slot) override;
    bool truncateTo(int slot, std::int64_t length) override;
    bool copyModificationTime(int fromSlot, int toSlot) override;
    bool fileExists(std::string_view pattern) override;
    // A link test that fails cannot tell that no link stands there.
    bool isLink(std::string_view name) override;
    // One that fails cannot tell the names apart.
    bool mayNameOneFile(std::string_view first, std::string_view second) override;
    void deleteFiles(std::string_view pattern) override;
    std::int32_t fileSize(std::string_view pattern) override;
    bool renameFile(std::string_view from, std::string_view to) override;
    bool moveFile(int slot, std::string_view to) override;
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

    // Records the operation now starting; the fault it meets, if any.
    std::optional<FaultKind> record(Operation::Kind kind, std::string_view file);
    std::optional<FaultKind> record(Operation operation);
    std::string fileOf(int slot) const;

    Screen screen_;
    std::vector<Operation> operations_;
    int fileOperations_ = 0;
    std::optional<Fault> fault_;
    std::vector<std::string> slotFiles_ = std::vector<std::string>(platform::kFileSlots + 1);
};

}  // namespace vkfreq::testing
