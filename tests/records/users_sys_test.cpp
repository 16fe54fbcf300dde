#include "records/users_sys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "completion/completion_board.h"
#include "kit/users_sys_writer.h"
#include "support/recording_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::CompletionBoard;
using testing::kUsersBefore;

TEST(UsersSys, ReadDownloadBytesTakesTheFourBytesAt154) {
    struct Case {
        const char* label;
        std::int32_t downloadBytes;
        std::size_t size;
        std::int32_t expected;
    } cases[] = {
        {"whole record", 123456789, kit::kUsersSysDefaultSize, 123456789},
        {"negative count", -5, kit::kUsersSysDefaultSize, -5},
        {"file ends inside the field: missing high bytes are 0", 0x01020304, 156, 0x0304},
        {"file ends before the field", 0x01020304, 100, 0},
    };
    for (const Case& c : cases) {
        CompletionBoard board;
        board.write(kUsersFile, kit::usersSysImage({0, 0, c.downloadBytes, 0}, c.size));
        EXPECT_EQ(readDownloadBytes(board.host), c.expected) << c.label;
        EXPECT_EQ(board.read(kUsersFile).size(), c.size) << c.label << ": reading changed the file";
    }
}

TEST(UsersSys, CounterOfAShortFileIsReadAsFarAsItGoesAndExtendsIt) {
    CompletionBoard board;
    // The file ends after the low byte of downloadBytesTotal (0x34 of 0x1234).
    board.write(kUsersFile, kit::usersSysImage({0, 0, 0, 0x1234}, users_sys::kDownloadBytesTotalOffset + 1));
    {
        OpenFile file(board.host, kUsersFile, platform::OpenMode::update, true);
        EXPECT_TRUE(raiseCounter32(file, users_sys::kDownloadBytesTotalOffset, 0x100));
    }
    const std::string after = board.read(kUsersFile);
    ASSERT_EQ(after.size(), users_sys::kFieldsEnd);
    EXPECT_EQ(decodeUsersSysFields(after).downloadBytesTotal, 0x134);
}

// A counter whose bytes the file holds but that could not be read, or whose
// write fell short, keeps its old value: nothing half-new, nothing reset.
TEST(UsersSys, AFailedReadOrWriteLeavesTheCounterAsItWas) {
    struct Case {
        const char* label;
        testing::FaultKind kind;
    } cases[] = {
        {"read error", testing::FaultKind::readError},
        {"short read", testing::FaultKind::shortRead},
        {"write that falls short", testing::FaultKind::diskFull},
        {"write refused", testing::FaultKind::openRefused},
    };
    for (const Case& c : cases) {
        CompletionBoard board;
        const std::string before = board.read(kUsersFile);
        testing::RecordingHost host(board.host);
        OpenFile file(host, kUsersFile, platform::OpenMode::update, true);
        // The operations of one raise: the read of the field, a length when
        // the read came short, the write, a second write when it fell short.
        bool anyFailed = false;
        for (int operation = 1; operation <= 3; ++operation) {
            board.write(kUsersFile, before);
            host.clear();
            host.injectFault(operation, c.kind);
            bool changed = raiseCounter32(file, users_sys::kDownloadBytesOffset, 0x01010101);
            const std::string after = board.read(kUsersFile);
            const std::int32_t value = decodeUsersSysFields(after).downloadBytes;
            if (changed) {
                EXPECT_EQ(value, kUsersBefore.downloadBytes + 0x01010101) << c.label << " at " << operation;
            } else {
                anyFailed = true;
                EXPECT_EQ(after, before) << c.label << " at " << operation;
            }
        }
        EXPECT_TRUE(anyFailed) << c.label << ": the fault never met the counter";
    }
}

// A run that books file after file reads each counter once and adds to what
// it wrote; a counter whose write fell short is read again.
TEST(UsersSys, KnownCountersAreNotReadBack) {
    CompletionBoard board;
    testing::RecordingHost host(board.host);
    OpenFile file(host, kUsersFile, platform::OpenMode::update, true);
    KnownCounters known;
    auto readsOfAField = [&] { return host.count(testing::Operation::Kind::read); };
    for (int booking = 0; booking < 3; ++booking)
        ASSERT_TRUE(raiseCounter32(file, users_sys::kDownloadBytesOffset, 10, &known));
    EXPECT_EQ(readsOfAField(), 1);
    EXPECT_EQ(decodeUsersSysFields(board.read(kUsersFile)).downloadBytes, kUsersBefore.downloadBytes + 30);

    host.injectFault(host.fileOperations() + 1, testing::FaultKind::diskFull);
    EXPECT_FALSE(raiseCounter32(file, users_sys::kDownloadBytesOffset, 10, &known));
    ASSERT_TRUE(raiseCounter32(file, users_sys::kDownloadBytesOffset, 10, &known));
    EXPECT_EQ(readsOfAField(), 2) << "read again after the write that fell short";
    EXPECT_EQ(decodeUsersSysFields(board.read(kUsersFile)).downloadBytes, kUsersBefore.downloadBytes + 40);
}

}  // namespace
}  // namespace vkfreq
