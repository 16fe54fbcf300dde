/*
 * Exercises RecordingHost over the real disk: calls go through `host`, and the tests then compare
 * its record, its counts and the results it gave with what is on the disk. The disk is looked at
 * through `temp` or std::filesystem, which leave no trace in the record. Faults are armed by
 * operation number, so each test has to know how many file operations came before, either by
 * counting its own calls or by adding to fileOperations(). One test replays a fixed script from
 * the start for each position a fault can take.
 */
#include "support/recording_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/caching_host.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

using platform::Host;
using platform::OpenMode;
using Kind = Operation::Kind;

// The members depend on their order: the directory exists before it becomes the current one, and
// `real` is built before the host that refers to it. They go away in reverse.
class RecordingHostTest : public ::testing::Test {
protected:
    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
    SystemHost real;
    RecordingHost host{real};
    char buffer[16] = {};
};

TEST_F(RecordingHostTest, RecordsEachOperationsKindAndFile) {
    temp.write("LIST", "0123456789");
    const int slot = host.openFile("LIST", OpenMode::update, false);
    // Three calls for one byte each must leave three records, not one for the file.
    for (int offset = 0; offset < 3; ++offset) host.readAt(slot, offset, buffer, 1);
    // Offset 10 is the end of the ten bytes, so this write makes the file 11 long; the truncation
    // to 4 then leaves the "0123" found under the new name below.
    host.writeAt(slot, 10, "x", 1);
    host.lengthOf(slot);
    host.truncateTo(slot, 4);
    host.closeFile(slot);
    host.fileExists("LIST");
    host.fileSize("LIST");
    host.deleteFiles("NONE");
    // A moved file is named by its new name from then on.
    const int moving = host.openFile("LIST", OpenMode::movable, false);
    host.moveFile(moving, "MOVED");
    host.lengthOf(moving);
    host.closeFile(moving);
    host.writeStandardError("");

    // Sixteen records: without the two closes and the one write to the screen they make the 13
    // file operations counted below.
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::open, "LIST"},       {Kind::read, "LIST"},     {Kind::read, "LIST"},
        {Kind::read, "LIST"},       {Kind::write, "LIST"},    {Kind::length, "LIST"},
        {Kind::truncation, "LIST"}, {Kind::close, "LIST"},    {Kind::existenceTest, "LIST"},
        {Kind::sizeQuery, "LIST"},  {Kind::deletion, "NONE"}, {Kind::open, "LIST"},
        {Kind::move, "MOVED"},      {Kind::length, "MOVED"},  {Kind::close, "MOVED"},
        {Kind::standardError, ""},
    };
    std::vector<std::pair<Kind, std::string>> recorded;
    for (const Operation& operation : host.operations())
        recorded.emplace_back(operation.kind, operation.file);
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(host.operations().front().mode, OpenMode::update);
    EXPECT_EQ(host.count(Kind::read), 3);
    EXPECT_EQ(host.fileOperations(), 13) << "closing and the screen are not file operations";
    EXPECT_EQ(temp.read("MOVED"), "0123") << "calls reach the wrapped host";
    host.clear();
    EXPECT_EQ(host.fileOperations(), 0);
    EXPECT_TRUE(host.operations().empty());
}

// One call of each file operation, in numbering order; each says whether it
// gave its success result, looking at the disk past the host.
std::vector<std::function<bool(Host&)>> everyFileOperation() {
    // The lambdas outlive this call, so the buffer they read into has to be static.
    static char buffer[4];
    const auto exists = [](const char* name) { return std::filesystem::exists(name); };
    // The steps lean on each other and work only from the first on: the write's 4 bytes are what
    // the read and the length expect, and the truncation leaves the 2 bytes that fileSize must
    // report.
    return {
        [](Host& h) { return h.openFile("A", OpenMode::update, false) == 1; },
        [](Host& h) { return h.openFile("B", OpenMode::update, false) == 2; },
        [](Host& h) { return h.writeAt(1, 0, "abcd", 4) == 4; },
        [](Host& h) { return h.readAt(1, 0, buffer, 4) == 4; },
        [](Host& h) { return h.lengthOf(1) == 4; },
        [](Host& h) { return h.truncateTo(1, 2); },
        [](Host& h) { return h.copyModificationTime(1, 2); },
        [](Host& h) { return h.fileExists("A"); },
        [](Host& h) { return !h.isLink("A"); },               // a failing one cannot tell there is no link
        [](Host& h) { return !h.mayNameOneFile("A", "B"); },  // nor the names apart
        [](Host& h) { return h.fileSize("A") == 2; },
        [=](Host& h) {
            // This call returns nothing, so the disk has to tell whether it worked.
            h.closeAndRemove(2);
            return !exists("B");
        },
        [=](Host& h) {
            // Closing takes no number, so this step still counts as one operation, the rename. It
            // also frees slot 1, which the next open expects to get.
            h.closeFile(1);
            return h.renameFile("A", "C") && exists("C");
        },
        [](Host& h) { return h.openFile("C", OpenMode::movable, false) == 1; },
        [=](Host& h) { return h.moveFile(1, "D") && exists("D"); },
        [=](Host& h) {
            h.closeFile(1);
            h.deleteFiles("D");
            return !exists("D");
        },
    };
}

// A name tested in held prefixes is an existence test of each joined name in
// turn, as a fault meets it, also where the run's caching host passes it on.
TEST_F(RecordingHostTest, ANameInAHeldPrefixIsTestedWhole) {
    temp.write("DL/GAME.ZIP", "x");
    platform::CachingHost caching(host);
    const int dl = caching.holdPrefix("DL/");
    // The same prefix twice lets the index tell which test found the file: 0 for the first, 1 when
    // the first one failed, and 2, the size of the list, for none.
    const std::vector<int> twice = {dl, dl};
    EXPECT_EQ(caching.firstPrefixHolding(twice, "GAME.ZIP"), 0u);
    EXPECT_EQ(caching.firstPrefixHolding(twice, "OTHER.ZIP"), 2u);
    // The first search stopped after one test and the second needed two, so the next test is
    // operation 4.
    host.injectFault(4, FaultKind::openRefused);
    EXPECT_EQ(caching.firstPrefixHolding(twice, "GAME.ZIP"), 1u) << "the fault meets the first test";
    const std::vector<int> none = {dl + 1, -1};
    EXPECT_EQ(caching.firstPrefixHolding(none, "GAME.ZIP"), 2u) << "no such prefix";
    std::vector<std::string> tested;
    for (const Operation& operation : host.operations()) {
        EXPECT_EQ(operation.kind, Kind::existenceTest);
        tested.push_back(operation.file);
    }
    // The five names are one hit, two misses, then the failed test and its successor. The search
    // with the unknown prefixes adds nothing.
    EXPECT_EQ(tested, (std::vector<std::string>{"DL/GAME.ZIP", "DL/OTHER.ZIP", "DL/OTHER.ZIP", "DL/GAME.ZIP",
                                                "DL/GAME.ZIP"}));
}

TEST(RecordingHostNumbering, EveryFileOperationIsCountedOnce) {
    const auto operations = everyFileOperation();
    const int last = static_cast<int>(operations.size());
    // Each round starts with an empty directory and new hosts, because the steps change the disk
    // and the fault's number counts from the host's first operation.
    for (int n = 1; n <= last; ++n) {
        SCOPED_TRACE("fault at operation " + std::to_string(n));
        TempDir temp;
        const ScopedWorkingDirectory inTemp(temp.path());
        SystemHost real;
        RecordingHost host(real);
        host.injectFault(n, FaultKind::openRefused);
        for (int i = 1; i <= n; ++i) {
            // With the fault at n = 3, steps 1 and 2 must succeed and step 3 must fail. The round
            // ends there, since later steps would miss what the failed one should have done.
            EXPECT_EQ(operations[static_cast<std::size_t>(i - 1)](host), i != n) << "operation " << i;
            // The count has to keep pace with the steps: an operation numbered twice, or not at
            // all, shows here at once.
            EXPECT_EQ(host.fileOperations(), i);
            EXPECT_TRUE(meets(FaultKind::openRefused, host.operations().back()));
        }
    }
}

TEST_F(RecordingHostTest, FaultsTouchOnlyTheOperationsOfTheirKind) {
    temp.write("DATA", "0123456789");
    // Opened past the recording host, so this open takes no number. It is shared because the cases
    // below open the same file again.
    const int slot = real.openFile("DATA", OpenMode::update, true);
    ASSERT_EQ(slot, 1);
    struct Case {
        const char* label;
        FaultKind kind;
        std::function<std::int64_t()> operation;
        std::int64_t result;
        bool met;
    };
    // Halves are rounded down: 9 bytes asked for give 4, and 5 bytes to write give 2. The order of
    // the cases matters for the slots: the refused open takes none, so the two that get in receive
    // 2 and 3.
    const std::vector<Case> cases = {
        {"read error", FaultKind::readError, [&] { return host.readAt(slot, 0, buffer, 10); }, -1, true},
        {"short read", FaultKind::shortRead, [&] { return host.readAt(slot, 0, buffer, 9); }, 4, true},
        {"disk full", FaultKind::diskFull, [&] { return host.writeAt(slot, 10, "abcde", 5); }, 2, true},
        {"held lock refuses an unshared open", FaultKind::lockHeld,
         [&] { return host.openFile("DATA", OpenMode::readOnly, false); }, -1, true},
        {"held lock lets a shared open in", FaultKind::lockHeld,
         [&] { return host.openFile("DATA", OpenMode::readOnly, true); }, 2, false},
        {"read error leaves an open alone", FaultKind::readError,
         [&] { return host.openFile("DATA", OpenMode::readOnly, true); }, 3, false},
        {"disk full leaves a read alone", FaultKind::diskFull,
         [&] { return host.readAt(slot, 0, buffer, 3); }, 3, false},
        {"a refused length", FaultKind::openRefused, [&] { return host.lengthOf(slot); }, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One past the count so far is the case's own operation, however many the cases before it
        // made.
        host.injectFault(host.fileOperations() + 1, c.kind);
        EXPECT_EQ(c.operation(), c.result);
        EXPECT_EQ(meets(c.kind, host.operations().back()), c.met) << "the record tells what the fault met";
    }
    // Slots 2 and 3 come from the two cases whose open was let in.
    real.closeFile(2);
    real.closeFile(3);
    real.closeFile(slot);
    EXPECT_EQ(temp.read("DATA"), "0123456789ab") << "a full disk takes half of the write";
}

TEST_F(RecordingHostTest, AFaultHoldsOnceOrFromItsOperationOn) {
    temp.write("DATA", "x");
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "once");
        host.clear();
        // The record was just cleared, so in both rounds operation 2 is the second of the four
        // calls below.
        host.injectFault(2, FaultKind::openRefused, persistent);
        EXPECT_TRUE(host.fileExists("DATA"));
        EXPECT_FALSE(host.fileExists("DATA"));
        EXPECT_EQ(host.fileExists("DATA"), !persistent);
        EXPECT_EQ(host.fileExists("DATA"), !persistent);
    }
    // The second round left a persistent fault armed, which would fail this call too.
    host.clearFault();
    EXPECT_TRUE(host.fileExists("DATA"));
}

TEST_F(RecordingHostTest, AFailedRemovalStillClosesTheFile) {
    const int slot = host.openFile("COPY.ZIP", OpenMode::create, false);
    ASSERT_EQ(slot, 1);
    // The open was operation 1, so the removal is operation 2.
    host.injectFault(2, FaultKind::openRefused);
    host.closeAndRemove(slot);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "COPY.ZIP"));
    // The file is still on the disk, yet channel 1 is free again: the slot must not leak when the
    // removal fails.
    EXPECT_EQ(host.freeChannel(), 1);
}

TEST_F(RecordingHostTest, AQuietHostKeepsTheScreenToItself) {
    // One recording host on top of another: the record of the lower one shows what the quiet one
    // passed on.
    RecordingHost quiet(host, RecordingHost::Screen::quiet);
    quiet.writeStandardOutput("not shown");
    quiet.writeStandardError("not shown");
    quiet.fileExists("ANY");
    EXPECT_EQ(quiet.count(Kind::standardOutput), 1);
    EXPECT_EQ(host.count(Kind::standardOutput) + host.count(Kind::standardError), 0);
    EXPECT_EQ(host.count(Kind::existenceTest), 1) << "only the screen stops there";
}

}  // namespace
}  // namespace vkfreq::testing
