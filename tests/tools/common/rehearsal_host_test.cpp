// The host a tool runs vkfreq's modes over: the mode sees what it wrote,
// removed and renamed, the board none of it, and what the board would
// refuse is refused.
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

class RehearsalHostTest : public ::testing::Test {
protected:
    RehearsalHostTest() {
        temp.write("LIST.DAT", "board's list");
        temp.write("DL/A.ZIP", "download");
        std::filesystem::create_directories(temp.path() / "WORK/STUCK.ZIP");
    }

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
    EXPECT_FALSE(host.renameFile("WORK/COPY.TMP", "WORK/STUCK.ZIP"));
    EXPECT_FALSE(host.renameFile("DL/A.ZIP", "WORK/A.ZIP"));  // only what the run wrote moves
    // A placed file stands for the board's.
    host.placeFile("LIST.DAT", "placed");
    EXPECT_EQ(OpenFile(host, "LIST.DAT", platform::OpenMode::readOnly, true).readBytes(10), "placed");
}

TEST_F(RehearsalHostTest, AListMovesInMemoryAndNeverOverAFile) {
    std::filesystem::create_directories(temp.path() / "PARK");
    temp.write("PARK/TAKEN.P00", "parked");
    const int slot = host.openFile("LIST.DAT", platform::OpenMode::movable, false);
    ASSERT_GT(slot, 0);
    EXPECT_FALSE(host.moveFile(slot, "PARK/TAKEN.P00"));
    EXPECT_FALSE(host.moveFile(slot, "NOWHERE/LIST.P00"));
    EXPECT_TRUE(host.moveFile(slot, "PARK/LIST.P00"));
    host.closeFile(slot);
    EXPECT_FALSE(host.fileExists("LIST.DAT"));
    EXPECT_EQ(host.fileSize("PARK/LIST.P00"), 12);
    EXPECT_LT(host.openFile("GONE.DAT", platform::OpenMode::movable, false), 0);  // it must exist
    EXPECT_EQ(temp.read("LIST.DAT"), "board's list");
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "PARK/LIST.P00"));
}

}  // namespace
}  // namespace vkfreq::testing
