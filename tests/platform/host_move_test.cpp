// Host::moveFile and movable opens, against the host of the system the tests
// run on and the host of a run (which keeps directories and contents): a file
// moves into another directory while it is held, never over another file, and
// only through a movable open.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

namespace fs = std::filesystem;
using platform::OpenMode;

struct HostCase {
    const char* label;
    std::unique_ptr<platform::Host> (*make)(std::string_view);
};

const HostCase kHosts[] = {
    {"system host",
     [](std::string_view tail) -> std::unique_ptr<platform::Host> { return makeSystemHost(tail); }},
    {"run host", makeRunHost},
};

class HostMove : public ::testing::Test {
protected:
    HostMove() { fs::create_directories(temp.path() / "PARK"); }

    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
};

TEST_F(HostMove, MovesTheHeldFileIntoAnotherDirectory) {
    for (const HostCase& c : kHosts) {
        SCOPED_TRACE(c.label);
        temp.write("VK-FREQS.LST", "the list");
        const std::unique_ptr<platform::Host> host = c.make("");
        int slot = host->openFile("VK-FREQS.LST", OpenMode::movable, false);
        ASSERT_GT(slot, 0);
        ASSERT_TRUE(host->moveFile(slot, "PARK\\1A2B3C4D.P00"));
        EXPECT_FALSE(host->fileExists("VK-FREQS.LST"));
        EXPECT_TRUE(host->fileExists("PARK\\1A2B3C4D.P00"));
        EXPECT_FALSE(fs::exists(temp.path() / "VK-FREQS.LST"));
        EXPECT_TRUE(fs::exists(temp.path() / "PARK/1A2B3C4D.P00"));

        // Still held where it went: no other open takes it meanwhile.
        EXPECT_LT(host->openFile("PARK\\1A2B3C4D.P00", OpenMode::movable, false), 0);
        EXPECT_LT(host->openFile("PARK\\1A2B3C4D.P00", OpenMode::update, false), 0);
        char bytes[8] = {};
        EXPECT_EQ(host->readAt(slot, 4, bytes, sizeof bytes), 4);
        EXPECT_EQ(std::string(bytes, 4), "list");
        host->closeFile(slot);
        EXPECT_EQ(temp.read("PARK/1A2B3C4D.P00"), "the list");

        // And back, then removed while it is held.
        slot = host->openFile("PARK\\1A2B3C4D.P00", OpenMode::movable, false);
        ASSERT_GT(slot, 0);
        ASSERT_TRUE(host->moveFile(slot, "VK-FREQS.LST"));
        EXPECT_TRUE(fs::exists(temp.path() / "VK-FREQS.LST"));
        EXPECT_FALSE(fs::exists(temp.path() / "PARK/1A2B3C4D.P00"));
        host->closeAndRemove(slot);
        EXPECT_FALSE(fs::exists(temp.path() / "VK-FREQS.LST"));
        EXPECT_FALSE(host->fileExists("VK-FREQS.LST"));
        EXPECT_EQ(host->freeChannel(), 1);
    }
}

TEST_F(HostMove, NeverReplacesAFileOrMovesWithoutAMovableOpen) {
    temp.write("VK-FREQS.LST", "node list");
    temp.write("PARK/1A2B3C4D.P00", "parked list");
    const std::unique_ptr<platform::Host> host = makeRunHost("");
    const int movable = host->openFile("VK-FREQS.LST", OpenMode::movable, false);
    ASSERT_GT(movable, 0);
    EXPECT_FALSE(host->moveFile(movable, "PARK\\1A2B3C4D.P00"));
    EXPECT_FALSE(host->moveFile(movable, "PARK\\NO\\SUCH\\DIR.P00"));
    EXPECT_FALSE(host->moveFile(movable, "X:\\PARK\\A.P00")) << "a drive that is not ready";
    host->closeFile(movable);
    const int updating = host->openFile("VK-FREQS.LST", OpenMode::update, false);
    ASSERT_GT(updating, 0);
    EXPECT_FALSE(host->moveFile(updating, "PARK\\1A2B3C4D.P01"));
    host->closeFile(updating);
    EXPECT_FALSE(host->moveFile(updating, "PARK\\1A2B3C4D.P01")) << "a slot that is not open";
    EXPECT_EQ(temp.read("VK-FREQS.LST"), "node list");
    EXPECT_EQ(temp.read("PARK/1A2B3C4D.P00"), "parked list");
    EXPECT_FALSE(fs::exists(temp.path() / "PARK/1A2B3C4D.P01"));
}

TEST_F(HostMove, AMovableOpenCreatesNothing) {
    SystemHost host;
    EXPECT_LT(host.openFile("VK-FREQS.LST", OpenMode::movable, false), 0);
    EXPECT_FALSE(fs::exists(temp.path() / "VK-FREQS.LST"));
    EXPECT_EQ(host.freeChannel(), 1);
}

#ifndef _WIN32
// A name moves, so it must still be the held file's: one replaced since the
// open, or a link standing there, is left where it is.
TEST_F(HostMove, OnlyTheHeldFileMoves) {
    temp.write("VK-FREQS.LST", "held");
    SystemHost host;
    const int slot = host.openFile("VK-FREQS.LST", OpenMode::movable, false);
    ASSERT_GT(slot, 0);
    temp.write("REPLACED", "another list");
    fs::rename(temp.path() / "REPLACED", temp.path() / "VK-FREQS.LST");
    EXPECT_FALSE(host.moveFile(slot, "PARK\\A.P00"));
    EXPECT_EQ(temp.read("VK-FREQS.LST"), "another list");
    EXPECT_FALSE(fs::exists(temp.path() / "PARK/A.P00"));
    host.closeFile(slot);
}
#endif

}  // namespace
}  // namespace vkfreq::testing
