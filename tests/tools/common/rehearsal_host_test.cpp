// The host a tool runs vkfreq's modes over: the mode sees what it wrote,
// removed and renamed, the board none of it, and what the board would
// refuse is refused. A board file the mode updates reads as the board's
// bytes with the mode's writes over them, however they fall.
#include "common/rehearsal_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/textio.h"

namespace vkfreq::testing {
namespace {

// Runs a tool::RehearsalHost over a small board in a temporary directory and compares two views of
// it. The tests open, write, rename, move, delete and place files through host, then ask host what
// it now sees, and in several tests read temp to show that the disk still holds what the setup put
// there. The names given to host are relative, so they depend on the working directory the fixture
// sets. For updated files, a plain string that receives the same writes and cuts serves as the
// model that host has to match.
class RehearsalHostTest : public ::testing::Test {
protected:
    RehearsalHostTest() {
        temp.write("LIST.DAT", "board's list");
        temp.write("DL/A.ZIP", "download");
        // A directory under a file's name: creating a file or renaming one onto it has to fail.
        // The call also makes WORK, which the tests need for their copies.
        std::filesystem::create_directories(temp.path() / "WORK/STUCK.ZIP");
    }

    // The order of these members matters. inTemp needs temp's path and host needs board, so each
    // stands after what it uses; destruction runs the other way, so inTemp goes before the
    // directory it points into.
    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
    SystemHost board;
    tool::RehearsalHost host{board, board};
};

TEST_F(RehearsalHostTest, TheRunSeesItsWritesTheBoardNone) {
    {
        OpenFile list(host, "list.dat", platform::OpenMode::update, false);
        ASSERT_TRUE(list.isOpen());
        EXPECT_EQ(list.readBytes(5), "board");  // the board's bytes, under any letter case
        // Back to the start, so that BOARD replaces the five bytes just read. The other seven of
        // the twelve are not written and have to come from the board's file.
        list.seekTo(0);
        EXPECT_TRUE(list.writeBlock("BOARD"));
    }
    EXPECT_EQ(OpenFile(host, "LIST.DAT", platform::OpenMode::readOnly, true).readBytes(12), "BOARD's list");
    {
        OpenFile copy(host, "WORK/COPY.TMP", platform::OpenMode::create, false, platform::Links::refuse);
        ASSERT_TRUE(copy.isOpen());
        EXPECT_TRUE(copy.writeBlock("copied"));
    }
    EXPECT_TRUE(host.renameFile("WORK/COPY.TMP", "WORK/A.ZIP"));
    // Six bytes are the length of "copied": the size followed the file to its new name.
    EXPECT_EQ(host.fileSize("WORK/A.ZIP"), 6);
    EXPECT_FALSE(host.fileExists("WORK/COPY.TMP"));
    host.deleteFiles("DL/A.ZIP");
    EXPECT_FALSE(host.fileExists("DL/A.ZIP"));
    EXPECT_EQ(host.fileSize("DL/A.ZIP"), -1);

    EXPECT_EQ(temp.read("LIST.DAT"), "board's list");
    EXPECT_EQ(temp.read("DL/A.ZIP"), "download");
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "WORK/A.ZIP"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "WORK/COPY.TMP"));
}

TEST_F(RehearsalHostTest, WhatTheBoardWouldRefuseIsRefused) {
    // A directory stands under the name, or the directory is missing.
    EXPECT_LT(host.openFile("WORK/STUCK.ZIP", platform::OpenMode::create, false), 0);
    EXPECT_LT(host.openFile("NOWHERE/A.ZIP", platform::OpenMode::create, false), 0);
    {
        OpenFile copy(host, "WORK/COPY.TMP", platform::OpenMode::create, false);
        EXPECT_TRUE(copy.writeBlock("x"));
    }
    // The source exists for the run, so only the directory standing at the target can be the
    // reason for the refusal.
    EXPECT_FALSE(host.renameFile("WORK/COPY.TMP", "WORK/STUCK.ZIP"));
    EXPECT_FALSE(host.renameFile("DL/A.ZIP", "WORK/A.ZIP"));  // only what the run wrote moves
    // A placed file stands for the board's.
    host.placeFile("LIST.DAT", "placed");
    // Ten bytes are asked for and six come back. If the board's longer file showed through behind
    // the placed one, the result would be "placeds li".
    EXPECT_EQ(OpenFile(host, "LIST.DAT", platform::OpenMode::readOnly, true).readBytes(10), "placed");
}

TEST_F(RehearsalHostTest, AListMovesInMemoryAndNeverOverAFile) {
    std::filesystem::create_directories(temp.path() / "PARK");
    temp.write("PARK/TAKEN.P00", "parked");
    const int slot = host.openFile("LIST.DAT", platform::OpenMode::movable, false);
    ASSERT_GT(slot, 0);
    // The two refused moves must leave the slot as it was, because the third goes through the same
    // slot and has to succeed. One target is taken by a file on the board, the other lies in a
    // directory that does not exist.
    EXPECT_FALSE(host.moveFile(slot, "PARK/TAKEN.P00"));
    EXPECT_FALSE(host.moveFile(slot, "NOWHERE/LIST.P00"));
    EXPECT_TRUE(host.moveFile(slot, "PARK/LIST.P00"));
    host.closeFile(slot);
    EXPECT_FALSE(host.fileExists("LIST.DAT"));
    // The size is that of the twelve bytes of "board's list", although no such file is on the
    // disk.
    EXPECT_EQ(host.fileSize("PARK/LIST.P00"), 12);
    EXPECT_LT(host.openFile("GONE.DAT", platform::OpenMode::movable, false), 0);  // it must exist
    EXPECT_EQ(temp.read("LIST.DAT"), "board's list");
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "PARK/LIST.P00"));
}

// Reads the whole file open in `slot` in reads of `piece` bytes.
std::string readInPieces(platform::Host& host, int slot, std::size_t piece) {
    std::string bytes;
    std::string buffer(piece, '\0');
    // The bytes read so far are also the next offset. A result of 0 or less ends the loop, so a
    // failed read shows up as a string that is too short.
    for (std::int64_t got;
         (got = host.readAt(slot, static_cast<std::int64_t>(bytes.size()), buffer.data(), piece)) > 0;)
        bytes.append(buffer, 0, static_cast<std::size_t>(got));
    return bytes;
}

TEST_F(RehearsalHostTest, AnUpdatedFileReadsAsTheBoardsBytesWithTheWritesOverThem) {
    // Each record has 8 bytes, 2400 in all. Reads of 7 bytes therefore drift against the records
    // and start and stop inside the writes, while one read of 4096 covers the whole file.
    std::string onBoard;
    for (int k = 0; k < 300; ++k) onBoard += "record" + std::to_string(k % 10) + ";";
    temp.write("BIG.DAT", onBoard);
    // The steps build on each other in one open file, so their order counts. The write at 2397
    // makes the file 2403 bytes long, and the one at 2420 makes it 2421 with zeros from 2403 to
    // 2419. The cut to 103 leaves one C of the write at 102; growing to 200 must then give zeros
    // from 103 on, not the board's old bytes, and the last write covers 101 to 106.
    const struct {
        const char* label;
        std::int64_t offset;  // of the write, or the length cut to
        std::string bytes;    // "" for a cut
    } steps[] = {
        {"a write inside the board's bytes", 100, "AAAA"},
        {"one just after it, which joins it", 104, "BB"},
        {"one over both and beyond", 102, "CCCCCCCC"},
        {"one before them that touches none", 50, "D"},
        {"one over the end", static_cast<std::int64_t>(onBoard.size()) - 3, "EEEEEE"},
        {"one past the end, zeros between", static_cast<std::int64_t>(onBoard.size()) + 20, "F"},
        {"a cut inside a write", 103, ""},
        {"the file made longer: zeros", 200, ""},
        {"a write across the cut", 101, "GGGGGG"},
    };
    std::string expected = onBoard;
    const int slot = host.openFile("big.dat", platform::OpenMode::update, false);
    ASSERT_GT(slot, 0);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        const auto at = static_cast<std::size_t>(step.offset);
        if (step.bytes.empty()) {
            EXPECT_TRUE(host.truncateTo(slot, step.offset));
            expected.resize(at, '\0');
        } else {
            EXPECT_EQ(host.writeAt(slot, step.offset, step.bytes.data(), step.bytes.size()),
                      static_cast<std::int64_t>(step.bytes.size()));
            // The model has to grow first: std::string::replace throws when the position lies past
            // the end, as 2420 does in a string of 2403 bytes.
            if (expected.size() < at + step.bytes.size())
                expected.resize(at + step.bytes.size(), '\0');
            expected.replace(at, step.bytes.size(), step.bytes);
        }
        EXPECT_EQ(host.lengthOf(slot), static_cast<std::int64_t>(expected.size()));
        for (std::size_t piece : {std::size_t{7}, std::size_t{4096}})
            EXPECT_EQ(readInPieces(host, slot, piece), expected);
    }
    host.closeFile(slot);
    EXPECT_EQ(temp.read("BIG.DAT"), onBoard);
}

TEST_F(RehearsalHostTest, APlacedListReadsFromTheBoardsFileAndTellsWhichItIs) {
    // The placed file is the first 7 bytes of LIST.DAT, "board's", followed by the text given
    // here.
    host.placeFile("VK-FREQS.LST", "LIST.DAT", 7, " and more");
    EXPECT_EQ(OpenFile(host, "VK-FREQS.LST", platform::OpenMode::readOnly, true).readBytes(100),
              "board's and more");
    EXPECT_EQ(host.boardFileOf("VK-FREQS.LST"), std::nullopt);  // what it holds lies on no board file
    // Twelve bytes are all of LIST.DAT and nothing follows them, so the placed list is the board's
    // file again and can be named as such. One byte written to it below ends that.
    host.placeFile("VK-FREQS.LST", "LIST.DAT", 12);
    EXPECT_EQ(host.boardFileOf("VK-FREQS.LST"), "LIST.DAT");
    EXPECT_EQ(host.boardFileOf("DL/A.ZIP"), "DL/A.ZIP");  // untouched, it is the board's own
    {
        OpenFile list(host, "VK-FREQS.LST", platform::OpenMode::update, false);
        EXPECT_TRUE(list.writeBlock("B"));
    }
    EXPECT_EQ(host.boardFileOf("VK-FREQS.LST"), std::nullopt);
    // A list moved unchanged is still the board's file it came from.
    std::filesystem::create_directories(temp.path() / "PARK");
    const int slot = host.openFile("LIST.DAT", platform::OpenMode::movable, false);
    ASSERT_TRUE(host.moveFile(slot, "PARK/LIST.P00"));
    host.closeFile(slot);
    EXPECT_EQ(host.boardFileOf("PARK/LIST.P00"), "LIST.DAT");
    // The moved list took its origin along. Its old name now stands for nothing in the run, though
    // the file is still on the disk.
    EXPECT_EQ(host.boardFileOf("LIST.DAT"), std::nullopt);
    EXPECT_EQ(temp.read("LIST.DAT"), "board's list");
}

TEST_F(RehearsalHostTest, ALargeCopyIsMeasuredNotKept) {
    const std::string block(64 * 1024, 'x');
    const int slot = host.openFile("WORK/BIG.ZIP", platform::OpenMode::create, false);
    ASSERT_GT(slot, 0);
    // Thirty-two blocks of 64 KiB, written one after the other without gaps, make 2 MiB. The size
    // must come out right at the end even though the bytes cannot be read back.
    for (std::int64_t at = 0; at < 32 * static_cast<std::int64_t>(block.size());
         at += static_cast<std::int64_t>(block.size()))
        ASSERT_EQ(host.writeAt(slot, at, block.data(), block.size()),
                  static_cast<std::int64_t>(block.size()));
    char byte = 0;
    EXPECT_EQ(host.readAt(slot, 0, &byte, 1), -1);  // no mode reads a copy back
    host.closeFile(slot);
    EXPECT_EQ(host.fileSize("WORK/BIG.ZIP"), 32 * 64 * 1024);
}

}  // namespace
}  // namespace vkfreq::testing
