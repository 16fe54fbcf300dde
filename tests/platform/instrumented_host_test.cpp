/*
 * Checks a host that wraps another one, counts the calls passing through it by kind and can make a
 * chosen operation fail. Calls go through the wrapper to a real POSIX host in a temporary
 * directory, so results can be compared with what is on disk. Faults are aimed by number, counted
 * from the last reset, which makes the order of calls part of each test. The numbering test walks
 * a fixed script of operations and fails each one in turn.
 */
#include "platform/instrumented_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix_host.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::ScopedWorkingDirectory;
using vkfreq::testing::TempDir;

// An array of its own, because argv holds pointers to writable characters and a string literal is
// not one.
char programName[] = "vkfreq";
char* arguments[] = {programName, nullptr};

class InstrumentedHostTest : public ::testing::Test {
protected:
    TempDir temp;
    // Members are built in this order and destroyed in reverse: the working directory is left
    // before temp goes, and the wrapper goes before the host it refers to.
    ScopedWorkingDirectory inTemp{temp.path()};
    PosixHost real{1, arguments};
    InstrumentedHost host{real};
    char buffer[16] = {};
};

TEST_F(InstrumentedHostTest, CountsEveryCallByKind) {
    temp.write("LIST", "0123456789");
    const int slot = host.openFile("LIST", OpenMode::update, false);
    for (int offset = 0; offset < 3; ++offset) host.readAt(slot, offset, buffer, 1);
    host.writeAt(slot, 10, "x", 1);
    host.lengthOf(slot);
    host.truncateTo(slot, 4);
    host.closeFile(slot);
    host.fileExists("LIST");
    host.fileSize("LIST");
    // Nothing matches this name, yet the call is counted: the counts are of calls made, not of
    // files affected.
    host.deleteFiles("NONE");
    host.writeStandardError("");

    const OperationCounts& counts = host.counts();
    EXPECT_EQ(counts.opens, 1);
    EXPECT_EQ(counts.reads, 3);
    EXPECT_EQ(counts.writes, 1);
    EXPECT_EQ(counts.lengths, 1);
    EXPECT_EQ(counts.truncations, 1);
    EXPECT_EQ(counts.closes, 1);
    EXPECT_EQ(counts.existenceTests, 1);
    EXPECT_EQ(counts.sizeQueries, 1);
    EXPECT_EQ(counts.deletions, 1);
    EXPECT_EQ(counts.standardErrorWrites, 1);
    // 1 open, 3 reads and one each of write, length, truncation, existence test, size query and
    // deletion make 10.
    EXPECT_EQ(host.fileOperations(), 10) << "closing and the screen are not file operations";
    // The write at offset 10 made the file 11 bytes long, and the truncation then cut it to 4.
    EXPECT_EQ(temp.read("LIST"), "0123") << "calls reach the wrapped host";
    host.resetCounts();
    EXPECT_EQ(host.fileOperations(), 0);
}

// One call of each file operation, in numbering order; each says whether it
// gave its success result, looking at the disk past the host.
std::vector<std::function<bool(Host&)>> everyFileOperation() {
    // Static, because the returned functions use it after this function has ended.
    static char buffer[4];
    const auto exists = [](const char* name) { return std::filesystem::exists(name); };
    // The order is also a chain of dependencies: A takes slot 1 and B slot 2, four bytes are
    // written before they are read, the truncation to 2 gives the size asked for later, and the
    // rename supplies the C that is deleted last. An operation moved or added has to keep the
    // slots and sizes that follow true.
    return {
        [](Host& h) { return h.openFile("A", OpenMode::update, false) == 1; },
        [](Host& h) { return h.openFile("B", OpenMode::update, false) == 2; },
        [](Host& h) { return h.writeAt(1, 0, "abcd", 4) == 4; },
        [](Host& h) { return h.readAt(1, 0, buffer, 4) == 4; },
        [](Host& h) { return h.lengthOf(1) == 4; },
        [](Host& h) { return h.truncateTo(1, 2); },
        [](Host& h) { return h.copyModificationTime(1, 2); },
        [](Host& h) { return h.fileExists("A"); },
        [](Host& h) { return h.fileSize("A") == 2; },
        [=](Host& h) {
            h.closeAndRemove(2);
            return !exists("B");
        },
        [=](Host& h) { return h.renameFile("A", "C") && exists("C"); },
        [=](Host& h) {
            h.deleteFiles("C");
            return !exists("C");
        },
    };
}

TEST(InstrumentedHostNumbering, EveryFileOperationIsCountedOnce) {
    const auto operations = everyFileOperation();
    const int last = static_cast<int>(operations.size());
    for (int n = 1; n <= last; ++n) {
        SCOPED_TRACE("fault at operation " + std::to_string(n));
        // Each round starts with an empty directory and a new host, so slots begin at 1 again and
        // no file remains from the round before.
        TempDir temp;
        const ScopedWorkingDirectory inTemp(temp.path());
        PosixHost real(1, arguments);
        InstrumentedHost host(real);
        host.injectFault(n, FaultKind::openRefused);
        for (int i = 1; i <= n; ++i) {
            // Operations before n must succeed and n itself must fail. The loop stops there, since
            // later operations may rely on the one that failed.
            EXPECT_EQ(operations[static_cast<std::size_t>(i - 1)](host), i != n) << "operation " << i;
            // The count rises by one for each call, the failed one included; otherwise the numbers
            // of later faults would shift.
            EXPECT_EQ(host.fileOperations(), i);
        }
    }
}

TEST_F(InstrumentedHostTest, FaultsTouchOnlyTheOperationsOfTheirKind) {
    temp.write("DATA", "0123456789");
    // Opened on the wrapped host directly, so it is not counted and no fault can touch it. It is
    // shared, so it does not stand in the way of the opens in the table.
    const int slot = real.openFile("DATA", OpenMode::update, true);
    ASSERT_EQ(slot, 1);
    struct Case {
        const char* label;
        FaultKind kind;
        std::function<std::int64_t()> operation;
        std::int64_t result;
    };
    // Short transfers move half, rounded down: 9 bytes asked give 4, and 5 give 2. The opens that
    // succeed are not closed, so the first takes slot 2 and the next slot 3; reordering the cases
    // changes those results.
    const std::vector<Case> cases = {
        {"read error", FaultKind::readError, [&] { return host.readAt(slot, 0, buffer, 10); }, -1},
        {"short read", FaultKind::shortRead, [&] { return host.readAt(slot, 0, buffer, 9); }, 4},
        {"disk full", FaultKind::diskFull, [&] { return host.writeAt(slot, 10, "abcde", 5); }, 2},
        {"held lock refuses an unshared open", FaultKind::lockHeld,
         [&] { return host.openFile("DATA", OpenMode::readOnly, false); }, -1},
        {"held lock lets a shared open in", FaultKind::lockHeld,
         [&] { return host.openFile("DATA", OpenMode::readOnly, true); }, 2},
        {"read error leaves an open alone", FaultKind::readError,
         [&] { return host.openFile("DATA", OpenMode::readOnly, true); }, 3},
        {"disk full leaves a read alone", FaultKind::diskFull,
         [&] { return host.readAt(slot, 0, buffer, 3); }, 3},
        {"a refused length", FaultKind::openRefused, [&] { return host.lengthOf(slot); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One more than the count so far aims the fault at the very next operation.
        host.injectFault(host.fileOperations() + 1, c.kind);
        EXPECT_EQ(c.operation(), c.result);
    }
    EXPECT_EQ(temp.read("DATA"), "0123456789ab") << "a full disk takes half of the write";
}

TEST_F(InstrumentedHostTest, AFaultHoldsOnceOrFromItsOperationOn) {
    temp.write("DATA", "x");
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "once");
        host.resetCounts();
        // Numbering starts anew after the reset, so the first test passes and the second fails.
        // The third and fourth pass for a single fault and fail for a persistent one.
        host.injectFault(2, FaultKind::openRefused, persistent);
        EXPECT_TRUE(host.fileExists("DATA"));
        EXPECT_FALSE(host.fileExists("DATA"));
        EXPECT_EQ(host.fileExists("DATA"), !persistent);
        EXPECT_EQ(host.fileExists("DATA"), !persistent);
    }
    // The last round left a persistent fault, which would fail this call too if it were not
    // cleared.
    host.clearFault();
    EXPECT_TRUE(host.fileExists("DATA"));
}

TEST_F(InstrumentedHostTest, AFailedRemovalStillClosesTheFile) {
    const int slot = host.openFile("COPY.ZIP", OpenMode::create, false);
    ASSERT_EQ(slot, 1);
    // The open was operation 1, so 2 is the removal inside closeAndRemove. The file stays on disk,
    // but its slot must still be given back.
    host.injectFault(2, FaultKind::openRefused);
    host.closeAndRemove(slot);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "COPY.ZIP"));
    EXPECT_EQ(host.freeChannel(), 1);
}

}  // namespace
}  // namespace vkfreq::platform
