// What the bridge makes of a call before it runs anything: the host
// directory (only through the drive mappings), the mode, the key, and the
// variables that only the bridge decides.
#include "bridge/bridge_call.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/temp_dir.h"

namespace vkfreq::tool::bridge {
namespace {

namespace fs = std::filesystem;
using vkfreq::testing::TempDir;

// Tests the steps that turn a call from the DOS side into a directory, a mode and an environment,
// as well as the reading of keys and drive mappings, all without starting a bridge. The fixture
// builds a small tree with two mapped drives and one directory beside them. hostDirectory answers
// with either a path or a Refusal, and the helpers gives and refusal each look at one of the two.
// The other tests need no files and call their functions directly.
class HostDirectory : public ::testing::Test {
protected:
    HostDirectory() {
        // The files are empty and serve to make their directories exist, which fs::canonical
        // requires, so they come before the drive map. node1 is in lower case to try the match
        // without regard to case, and NODE1X is a neighbour whose name merely begins alike.
        temp_.write("c/PCB/node1/PCBOARD.SYS", "");
        temp_.write("c/PCB/NODE1X/x", "");
        temp_.write("d/DL/x", "");
        temp_.write("outside/x", "");
        drives_ = {{'C', fs::canonical(temp_.path() / "c")}, {'D', fs::canonical(temp_.path() / "d")}};
    }
    // True when the DOS directory gives the directory `relative` names (a
    // system without letter case may keep the DOS name's spelling).
    bool gives(std::string_view dos, std::string_view relative) const {
        auto result = hostDirectory(drives_, dos);
        const fs::path* found = std::get_if<fs::path>(&result);
        return found && fs::equivalent(*found, temp_.path() / relative);
    }
    std::string refusal(std::string_view dos) const {
        auto result = hostDirectory(drives_, dos);
        const Refusal* refused = std::get_if<Refusal>(&result);
        // An accepted directory gives "", so a test that expects anything else checks both that
        // there was a refusal and that it states a reason.
        return refused ? refused->reason : "";
    }

    TempDir temp_;
    DriveMap drives_;
};

TEST_F(HostDirectory, TheDosNameFindsItsDirectoryThroughTheDrive) {
    EXPECT_TRUE(gives("C:\\PCB\\NODE1", "c/PCB/node1"));
    EXPECT_TRUE(gives("c:\\pcb\\node1\\", "c/PCB/node1"));
    EXPECT_TRUE(gives("C:\\", "c"));
    EXPECT_TRUE(gives("D:\\DL", "d/DL"));
}

TEST_F(HostDirectory, NothingOutsideTheMappedDrivesIsReached) {
    EXPECT_NE(refusal("E:\\"), "") << "a drive without a mapping";
    EXPECT_NE(refusal("C:\\.."), "") << "a parent of the drive";
    // The first ".." leads back to the root of C, the second above it, where the directory
    // "outside" does exist. The refusal therefore cannot come from a missing name.
    EXPECT_NE(refusal("C:\\PCB\\..\\..\\OUTSIDE"), "") << "out and in again elsewhere";
    EXPECT_NE(refusal("PCB\\NODE1"), "") << "no drive";
    EXPECT_NE(refusal("C:\\PCB\\NODE2"), "") << "not there";
    EXPECT_NE(refusal("C:\\PCB\\node1\\PCBOARD.SYS"), "") << "a file";
    EXPECT_TRUE(gives("C:\\PCB\\..\\PCB\\NODE1", "c/PCB/node1"));
}

TEST_F(HostDirectory, ALinkLeadsNoFurtherThanTheMappedDrives) {
    std::error_code error;
    fs::create_directory_symlink(temp_.path() / "outside", temp_.path() / "c/OUT", error);
    fs::create_directory_symlink(temp_.path() / "d/DL", temp_.path() / "c/TOD", error);
    if (error)
        GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
    EXPECT_NE(refusal("C:\\OUT"), "") << "a link that leads out";
    // A link to another mapped drive stays within what the mappings name.
    EXPECT_TRUE(gives("C:\\TOD", "d/DL"));
}

TEST(BridgeCall, OnlyTheModesOfVkfreqRun) {
    // Blanks and tabs before the mode are skipped and its letter comes back in upper case. What
    // follows is left alone, but the mode must come first: " /BATCH D" is refused.
    EXPECT_EQ(std::get<char>(modeOf(" u")), 'U');
    EXPECT_EQ(std::get<char>(modeOf(" D /BATCH")), 'D');
    EXPECT_EQ(std::get<char>(modeOf("\tR IP=4660")), 'R');
    for (const std::string_view tail : {"", "   ", " X", " --help", " /BATCH D"})
        EXPECT_TRUE(std::holds_alternative<Refusal>(modeOf(tail))) << "'" << tail << "'";
}

TEST(BridgeCall, TheKeyIsTheFirstLineAndComparedWhole) {
    EXPECT_EQ(keyText("s3cret\r\nsecond line"), "s3cret");
    // 0x1A is the end-of-file mark of DOS text files, so the key ends there as it does at a line
    // end.
    EXPECT_EQ(keyText("s3cret\x1A"), "s3cret");
    EXPECT_EQ(keyText("s3cret"), "s3cret");
    EXPECT_TRUE(sameKey("s3cret", "s3cret"));
    EXPECT_FALSE(sameKey("s3cret", "s3cre"));
    EXPECT_FALSE(sameKey("s3cret", "s3cret!"));
    EXPECT_FALSE(sameKey("s3cret", "S3cret"));
    EXPECT_FALSE(sameKey("s3cret", ""));
}

TEST(BridgeCall, TheBridgeAloneDecidesWhatVkfreqReadsOfTheHost) {
    for (const std::string_view name :
         {"VKFREQ_DRIVE_C", "vkfreq_drive_d", "VKFREQ_DOOR_MEMORY", "COMSPEC", "ComSpec", "LD_PRELOAD",
          "LD_LIBRARY_PATH", "ld_audit", "DYLD_INSERT_LIBRARIES", "GCONV_PATH", "GLIBC_TUNABLES",
          "MALLOC_CHECK_", "PATH", "Path", "SYSTEMROOT", "TMPDIR"})
        EXPECT_TRUE(bridgeOwnsVariable(name)) << name;
    // The door interface may name any variable for a protocol's log, and the
    // board's DOS names are the DOS side's to give.
    for (const std::string_view name :
         {"DSZLOG", "PROMPT", "VKFREQ_PARK", "VKFREQ_BRIDGE", "BLASTER", "TEMP"})
        EXPECT_FALSE(bridgeOwnsVariable(name)) << name;
}

TEST(BridgeCall, VkfreqGetsTheDosVariablesAndTheBridgesMappings) {
    // Of the eight variables three get through: DSZLOG, EMPTY with its empty value, and A, which
    // is split at the first "=" and keeps "B=C". PATH comes from the third argument instead of the
    // call, and each drive adds one VKFREQ_DRIVE_ variable.
    const CallRequest call{
        " U",
        "C:\\",
        "",
        {"DSZLOG=C:\\DSZ.LOG", "COMSPEC=Z:\\COMMAND.COM", "PATH=Z:\\", "VKFREQ_DRIVE_C=/etc",
         "VKFREQ_DOOR_MEMORY=/etc/shadow", "LD_PRELOAD=/tmp/x.so", "EMPTY=", "A=B=C"}};
    const DriveMap drives = {{'C', "/srv/bbs/c"}, {'E', "/srv/bbs/e"}};
    const std::map<std::string, std::string> expected = {{"DSZLOG", "C:\\DSZ.LOG"},
                                                         {"EMPTY", ""},
                                                         {"A", "B=C"},
                                                         {"PATH", "/usr/bin:/bin"},
                                                         {"VKFREQ_DRIVE_C", "/srv/bbs/c"},
                                                         {"VKFREQ_DRIVE_E", "/srv/bbs/e"}};
    // With an empty image path VKFREQ_DOOR_MEMORY is absent altogether, although the call named
    // one. Whole maps are compared, so an extra variable fails the test too.
    EXPECT_EQ(vkfreqEnvironment(call, drives, {{"PATH", "/usr/bin:/bin"}}, ""), expected);
    std::map<std::string, std::string> withImage = expected;
    withImage["VKFREQ_DOOR_MEMORY"] = "/tmp/vkboard-bridge-1/DOORMEM.BIN";
    EXPECT_EQ(
        vkfreqEnvironment(call, drives, {{"PATH", "/usr/bin:/bin"}}, "/tmp/vkboard-bridge-1/DOORMEM.BIN"),
        withImage);
}

TEST(BridgeCall, ADriveMappingIsALetterAndADirectory) {
    EXPECT_EQ(parseDriveMapping("c=/srv/bbs/c"), std::make_pair('C', fs::path("/srv/bbs/c")));
    for (const std::string_view text : {"", "C", "C=", "CC=/x", "1=/x", "C:/x"})
        EXPECT_FALSE(parseDriveMapping(text)) << text;
}

}  // namespace
}  // namespace vkfreq::tool::bridge
