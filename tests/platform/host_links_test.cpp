// Files of more than one name, against the host of the system the tests run
// on: a hard link counts as a link wherever links are refused, on every
// system, under either of its names, since a write through one reaches the
// file the other names, wherever that lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

using platform::Links;
using platform::OpenMode;

TEST(HostLinks, AFileOfMoreThanOneNameCountsAsALink) {
    TempDir temp;
    const ScopedWorkingDirectory inTemp(temp.path());
    SystemHost host;
    temp.write("BOARD/USERS.SYS", "the board's");
    std::filesystem::create_directory(temp.path() / "WORK");
    std::filesystem::create_hard_link(temp.path() / "BOARD/USERS.SYS", temp.path() / "WORK/ATTACHED.LST");
    for (const char* name : {"WORK/ATTACHED.LST", "work/attached.lst", "BOARD/USERS.SYS"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(host.isLink(name));
        for (const OpenMode mode : {OpenMode::readOnly, OpenMode::create, OpenMode::append, OpenMode::update})
            EXPECT_EQ(host.openFile(name, mode, false, Links::refuse), -1);
    }
    EXPECT_EQ(temp.read("BOARD/USERS.SYS"), "the board's");
    EXPECT_EQ(host.freeChannel(), 1);
    EXPECT_FALSE(host.isLink("WORK")) << "a directory has many names by its nature";

    std::filesystem::remove(temp.path() / "WORK/ATTACHED.LST");
    EXPECT_FALSE(host.isLink("BOARD/USERS.SYS")) << "the one name left";
    EXPECT_GT(host.openFile("BOARD/USERS.SYS", OpenMode::update, false, Links::refuse), 0);
}

}  // namespace
}  // namespace vkfreq::testing
