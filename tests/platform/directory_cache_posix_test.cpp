// A POSIX host that keeps the directories it looks into, as a run's does:
// the run's own creates and removals show at once, by every name that leads
// to the directory; what another process does shows once a child has run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/posix_host.h"
#include "support/binaries.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "text/textio.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::ScopedEnvironment;
using vkfreq::testing::ScopedWorkingDirectory;
using vkfreq::testing::TempDir;

// Members are built in the order declared and destroyed in reverse. temp must therefore stay
// first, because inTemp and driveC take its path and have to be undone while the directory is
// still there. Relative names and names on drive C lead to the same directory.
class KeptDirectories : public ::testing::Test {
protected:
    KeptDirectories() { host.keepDirectories(); }

    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
    ScopedEnvironment driveC{"VKFREQ_DRIVE_C", temp.path().string()};
    PosixHost host{""};
};

TEST_F(KeptDirectories, TheRunsOwnCreatesAndRemovalsShowAtOnce) {
    temp.write("work/OLD.ZIP", "x");
    // These two lookups must come before the create. They make the host read the directory while
    // NEW.ZIP is missing, so the later checks fail if a create does not correct what was kept.
    ASSERT_FALSE(host.fileExists("C:\\WORK\\NEW.ZIP"));
    ASSERT_FALSE(host.fileExists("C:\\WORK\\..\\work\\NEW.ZIP")) << "read through another path too";
    // The temporary OpenFile ends with this statement, so the checks below look at a finished
    // file. writeBlock adds no line end: "copy" is 4 bytes, the size expected below.
    OpenFile(host, "C:\\WORK\\NEW.ZIP", OpenMode::create, false).writeBlock("copy");
    EXPECT_TRUE(host.fileExists("C:\\WORK\\NEW.ZIP"));
    EXPECT_TRUE(host.fileExists("work/new.zip")) << "by the letter-case rule";
    EXPECT_TRUE(host.fileExists("C:\\WORK\\..\\work\\NEW.ZIP")) << "through another path to the directory";
    EXPECT_EQ(host.fileSize("C:\\WORK\\NEW.ZIP"), 4);

    ASSERT_FALSE(host.fileExists("VK-FREQ.1"));
    OpenFile(host, "VK-FREQ.1", OpenMode::append, false).writeLine("hit");
    EXPECT_TRUE(host.fileExists("VK-FREQ.1"));

    host.deleteFiles("C:\\WORK\\OLD.ZIP");
    EXPECT_FALSE(host.fileExists("C:\\WORK\\OLD.ZIP"));
    // This object has a name because the file must still be open when it is looked up: a create
    // shows before the close, not because of it.
    OpenFile part(host, "C:\\WORK\\PART.ZIP", OpenMode::create, false);
    EXPECT_TRUE(host.fileExists("C:\\WORK\\PART.ZIP"));
    part.closeAndRemove();
    EXPECT_FALSE(host.fileExists("C:\\WORK\\PART.ZIP"));
    OpenFile(host, "C:\\WORK\\COPY.TMP", OpenMode::create, false).writeBlock("whole");
    // A rename changes two entries at once: the old name has to go and the new one has to appear,
    // both without a fresh read.
    ASSERT_TRUE(host.renameFile("C:\\WORK\\COPY.TMP", "C:\\WORK\\DONE.ZIP"));
    EXPECT_FALSE(host.fileExists("C:\\WORK\\COPY.TMP"));
    EXPECT_TRUE(host.fileExists("C:\\WORK\\DONE.ZIP"));
    EXPECT_TRUE(host.fileExists("C:\\WORK\\*.ZIP"));
    EXPECT_FALSE(host.fileExists("C:\\WORK\\*.TXT"));
}

TEST_F(KeptDirectories, WhatAnotherProcessDoesShowsOnceAChildHasRun) {
    temp.write("SOURCE.ZIP", "x");
    temp.write("work/KEEP", "x");
    ASSERT_FALSE(host.fileExists("WORK\\BYCHILD.ZIP"));
    // This write goes straight to the disk and not through the host, so nothing tells the host of
    // it. The lookup before it has already made the host read WORK.
    temp.write("work/BYOTHER.ZIP", "x");
    EXPECT_FALSE(host.fileExists("WORK\\BYOTHER.ZIP")) << "the run sees the directory as it first read it";

    const ScopedEnvironment interpreter("COMSPEC", vkfreq::testing::standInInterpreter().string());
    host.runInterpreter("COPY SOURCE.ZIP work/BYCHILD.ZIP");
    EXPECT_TRUE(host.fileExists("WORK\\BYCHILD.ZIP"));
    // The child copied only BYCHILD.ZIP. That BYOTHER.ZIP shows as well proves that running a
    // child drops all that was kept of the directory, not just the names in the command.
    EXPECT_TRUE(host.fileExists("WORK\\BYOTHER.ZIP"));
}

TEST_F(KeptDirectories, ADirectoryMadeIsLookedIntoAfresh) {
    // Looking into the missing directory first gives the host an absence to remember, which
    // makeDirectory then has to undo.
    ASSERT_FALSE(host.fileExists("C:\\NEW\\X"));
    ASSERT_TRUE(host.makeDirectory("C:\\NEW"));
    OpenFile(host, "C:\\NEW\\X", OpenMode::create, false).writeBlock("x");
    EXPECT_TRUE(host.fileExists("C:\\NEW\\X"));
}

// Names of one directory are told apart by the numbers its listing gives,
// and a file the run made, which has none yet, by asking the disk.
TEST_F(KeptDirectories, TellsNamesOfOneFileApart) {
    temp.write("PKT/Attached.Lst", "list");
    temp.write("PKT/OTHER.LST", "list");
    std::filesystem::create_hard_link(temp.path() / "PKT/Attached.Lst", temp.path() / "PKT/SECOND");
    EXPECT_TRUE(host.mayNameOneFile("PKT/SECOND", "PKT/ATTACHED.LST"));
    // Both files hold "list", so equal contents must not make them count as one file.
    EXPECT_FALSE(host.mayNameOneFile("PKT/OTHER.LST", "PKT/ATTACHED.LST"));
    EXPECT_TRUE(host.mayNameOneFile("pkt/attached.lst", "PKT/ATTACHED.LST"));
    OpenFile(host, "PKT/NEW.ZIP", OpenMode::create, false).writeBlock("new");
    EXPECT_FALSE(host.mayNameOneFile("PKT/NEW.ZIP", "PKT/ATTACHED.LST"));
    ASSERT_TRUE(host.renameFile("PKT/NEW.ZIP", "PKT/THIRD"));
    // The host made THIRD by its rename, and the test now swaps it on disk for a hard link without
    // telling the host. An answer from what the host remembers would be false; only the disk can
    // give true.
    std::filesystem::remove(temp.path() / "PKT/THIRD");
    std::filesystem::create_hard_link(temp.path() / "PKT/Attached.Lst", temp.path() / "PKT/THIRD");
    EXPECT_TRUE(host.mayNameOneFile("PKT/THIRD", "PKT/ATTACHED.LST"))
        << "a name the run made is asked of the disk";
}

}  // namespace
}  // namespace vkfreq::platform
