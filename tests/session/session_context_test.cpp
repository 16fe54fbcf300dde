/*
 * Drives buildSession in-process over a temporary board directory and compares the session it
 * returns with the files laid down there. A test writes a door interface, as VEKTA4.API or as a
 * memory image, and a node file, then calls start, which wraps the real disk in a recording host,
 * catches the printed line and counts writes and door memory reads. Files must be in place before
 * start and remain between the starts of one test, so a loop replaces or removes what a case must
 * not inherit. An empty session means that the gate closed.
 */
#include "session/session_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/door_interface_writer.h"
#include "kit/node_file_writer.h"
#include "support/process_state.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

using namespace std::string_literals;
using testing::RedirectedStandardOutput;
using testing::ScopedEnvironment;
using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Word 106 is the node, 110 the security level and 198 the minutes left, so 45 gives the expected
// 2700 seconds. Node 3 takes the place of the # in strings 4, 5 and 510.
kit::DoorInterfaceDescription typicalDoor() {
    kit::DoorInterfaceDescription door;
    door.words = {{106, 3}, {110, 20}, {198, 45}};
    door.strings = {
        {4, "C:\\DOOR#\\"}, {5, "C:\\PKT#\\"}, {294, "JOHN DOE  "},
        {372, "Z"},         {510, "BBS#"},     {120, "Zmodem batch"},
    };
    return door;
}

kit::NodeFileDescription typicalNode() {
    return {.graphicsLetter = 'Y', .languageExtension = ".SPA", .userName = "JOHN DOE"};
}

// A board directory that is the current one; each start-up runs with its own
// command tail and its standard output caught in a file.
class StartupTest : public ::testing::Test {
protected:
    struct Outcome {
        std::optional<Session> session;
        std::string printed;
        int writes = 0;
        int doorMemoryReads = 0;
    };

    // Both hosts are local and end with this call, while the returned session lives on: what a
    // test asks of it later, such as fetchString on the door, runs without them. A new recording
    // host for each start also makes the operation count for a fault begin again.
    Outcome start(const std::string& tail) {
        testing::SystemHost disk(tail);
        testing::RecordingHost host(disk);
        if (fault)
            host.injectFault(fault->operation, fault->kind, fault->persistent);
        Outcome outcome;
        {
            // The redirection has to end with this inner block, before the file is read back, or
            // printed could miss text that is still buffered.
            RedirectedStandardOutput out(dir.file("stdout"));
            outcome.session = buildSession(host);
        }
        outcome.printed = dir.read("stdout");
        outcome.writes = host.count(testing::Operation::Kind::write);
        outcome.doorMemoryReads = host.count(testing::Operation::Kind::doorMemoryRead);
        return outcome;
    }
    void writeDoor(const kit::DoorInterfaceDescription& door) {
        dir.write("VEKTA4.API", kit::doorApiFile(door));
    }
    void writeNode(const kit::NodeFileDescription& node) {
        dir.write("PCBOARD.SYS", kit::nodeFileBytes(node));
    }
    // The word table lies at segment 512, so a command tail must lead to that number for the image
    // to be found.
    void writeMemory(const kit::DoorInterfaceDescription& door) {
        kit::DoorMemoryLayout layout;
        layout.wordTableSegment = 512;
        dir.write("memory.img", kit::doorMemoryImage(door, layout));
    }

    // Declared before the members that use its path, and so destroyed after them: the directory
    // outlives the working directory and the environment variable that point into it.
    TempDir dir;
    ScopedWorkingDirectory inDir{dir.path()};
    ScopedEnvironment memory{"VKFREQ_DOOR_MEMORY", dir.file("memory.img")};
    struct Fault {
        int operation;
        testing::FaultKind kind;
        bool persistent;
    };
    // Stays in force for later starts until a test assigns it again; empty means that no fault is
    // injected.
    std::optional<Fault> fault;
};

// The two names have different sources: the printed line is string 294 with its trailing blanks
// cut, while context.userName comes from the node file, 8 characters and 17 blanks.
TEST_F(StartupTest, GathersTheSessionFromTheDoorAndTheNodeFile) {
    writeDoor(typicalDoor());
    writeNode(typicalNode());
    Outcome outcome = start("u /batch");
    ASSERT_TRUE(outcome.session);
    const SessionContext& context = outcome.session->context;
    EXPECT_EQ(outcome.printed, "User name: JOHN DOE\r\n");
    EXPECT_EQ(context.modeLetter, "U");
    EXPECT_EQ(context.secondsLeft, 2700);
    EXPECT_EQ(context.doorHomeDir, "C:\\DOOR3\\");
    EXPECT_EQ(context.packetWorkDir, "C:\\PKT3\\");
    EXPECT_EQ(context.bbsId, "BBS3");
    EXPECT_EQ(context.protocolIndex, 26);
    EXPECT_TRUE(context.batchTransfer);
    EXPECT_EQ(context.nodeNumber, 3);
    EXPECT_EQ(context.nodeText, "3");
    EXPECT_EQ(context.userSecurity, 20);
    EXPECT_TRUE(context.graphicsMode);
    EXPECT_EQ(context.languageExtension, ".SPA");
    EXPECT_EQ(context.userName, "JOHN DOE" + std::string(17, ' '));
    EXPECT_EQ(ownerName(context), context.userName);
    EXPECT_EQ(outcome.session->door.source(), DoorInterface::Source::file);
    EXPECT_EQ(outcome.session->door.fetchString(121), "") << "the interface stays readable";
}

// Words are stored unsigned but count as signed 16-bit numbers: 0xffff is -1 minute, hence -60
// seconds, and 0xfffb is node -5, whose text enters the packet path with its minus sign.
TEST_F(StartupTest, DoorValuesAreTakenAsTheyStand) {
    struct Case {
        const char* label;
        std::map<int, std::uint16_t> words;
        std::map<int, std::string> strings;
        std::string tail;
        std::int32_t secondsLeft;
        std::string nodeText;
        std::string packetWorkDir;
        std::int16_t protocolIndex;
        bool batchTransfer;
    };
    // The protocol index is the letter's code less 64: Z (90) gives 26, A gives 1, 0xff gives 191,
    // and an empty string gives -65. The text searched for BATCH, in either case, is string 16 + 4
    // * index, so Z looks at 120, A at 20 and 0xff at 780. batchTransfer needs that text and
    // /BATCH in the tail as well. An empty letter leads to a negative number, and the BATCH in
    // string 0 must not be picked up for it.
    const Case cases[] = {
        {"minutes left -1", {{198, 0xffff}}, {}, "D", -60, "0", "", -65, false},
        {"node -5", {{106, 0xfffb}}, {{5, "C:\\PKT#\\"}}, "D", 0, "-5", "C:\\PKT-5\\", -65, false},
        {"only the first # is replaced",
         {{106, 3}},
         {{5, "C:\\N#\\P#\\"}},
         "D",
         0,
         "3",
         "C:\\N3\\P#\\",
         -65,
         false},
        {"protocol Z without /BATCH", {}, {{372, "Z"}, {120, "BATCH"}}, "D", 0, "0", "", 26, false},
        {"protocol Z with /Batch", {}, {{372, "Zm"}, {120, "x-batch-y"}}, "D /Batch", 0, "0", "", 26, true},
        {"a protocol that is no batch protocol",
         {},
         {{372, "A"}, {20, "Zmodem"}, {120, "BATCH"}},
         "D /BATCH",
         0,
         "0",
         "",
         1,
         false},
        {"an empty protocol letter names no entry", {}, {{0, "BATCH"}}, "D /BATCH", 0, "0", "", -65, false},
        {"a protocol letter above Z", {}, {{372, "\xff"}, {780, "BATCH"}}, "D/BATCH", 0, "0", "", 191, true},
    };
    writeNode(typicalNode());
    for (const Case& c : cases) {
        kit::DoorInterfaceDescription door;
        door.words = c.words;
        door.strings = c.strings;
        writeDoor(door);
        Outcome outcome = start(c.tail);
        ASSERT_TRUE(outcome.session) << c.label;
        const SessionContext& context = outcome.session->context;
        EXPECT_EQ(context.secondsLeft, c.secondsLeft) << c.label;
        EXPECT_EQ(context.nodeText, c.nodeText) << c.label;
        EXPECT_EQ(context.packetWorkDir, c.packetWorkDir) << c.label;
        EXPECT_EQ(context.protocolIndex, c.protocolIndex) << c.label;
        EXPECT_EQ(context.batchTransfer, c.batchTransfer) << c.label;
    }
}

TEST_F(StartupTest, TheModeLetterIsTheFirstCharacterUpperCased) {
    writeDoor(typicalDoor());
    writeNode(typicalNode());
    // Blanks and tabs before the letter are skipped, and an empty tail still gives a session. The
    // byte 0xe4 must come through unchanged, which an upper-casing that follows the locale could
    // break.
    const std::pair<std::string, std::string> cases[] = {
        {"u", "U"}, {"  \tD x", "D"}, {"r", "R"}, {"x IP=100", "X"}, {"", ""}, {"\xe4", "\xe4"},
    };
    for (const auto& [tail, letter] : cases) {
        Outcome outcome = start(tail);
        ASSERT_TRUE(outcome.session) << tail;
        EXPECT_EQ(outcome.session->context.modeLetter, letter) << tail;
    }
}

TEST_F(StartupTest, TheNodeFileGivesGraphicsLanguageAndName) {
    struct Case {
        const char* label;
        kit::NodeFileDescription node;
        bool graphicsMode;
        std::string languageExtension;
        std::string userName;
    };
    const std::string tenLetters = "ABCDEFGHIJ";
    // The two short files show the layout: the extension begins at offset 80 and the name at 84.
    // Length 82 leaves two characters of the extension, .S, and length 90 leaves six of the name,
    // ABCDEF, with no blanks added. The NUL case needs the s suffix, without which the text would
    // end at the first NUL.
    const Case cases[] = {
        {"lower-case y is no graphics", {.graphicsLetter = 'y'}, false, "", std::string(25, ' ')},
        {"N is no graphics",
         {.graphicsLetter = 'N', .languageExtension = ".DEU"},
         false,
         ".DEU",
         std::string(25, ' ')},
        {"four blanks are no extension",
         {.graphicsLetter = 'Y', .languageExtension = "    "},
         true,
         "",
         std::string(25, ' ')},
        {"blanks and NULs are no extension",
         {.languageExtension = " \0\0 "s},
         false,
         "",
         std::string(25, ' ')},
        {"a name keeps its trailing blanks",
         {.userName = tenLetters},
         false,
         "",
         tenLetters + std::string(15, ' ')},
        {"an empty node file", {.userName = tenLetters, .length = 0}, false, "", ""},
        {"a node file that ends inside the name",
         {.graphicsLetter = 'Y', .userName = tenLetters, .length = 90},
         true,
         "",
         "ABCDEF"},
        {"a node file that ends inside the extension",
         {.languageExtension = ".SPA", .length = 82},
         false,
         ".S",
         ""},
    };
    writeDoor(typicalDoor());
    for (const Case& c : cases) {
        writeNode(c.node);
        Outcome outcome = start("U");
        ASSERT_TRUE(outcome.session) << c.label;
        const SessionContext& context = outcome.session->context;
        EXPECT_EQ(context.graphicsMode, c.graphicsMode) << c.label;
        EXPECT_EQ(context.languageExtension, c.languageExtension) << c.label;
        EXPECT_EQ(context.userName, c.userName) << c.label;
        // The subtraction is unsigned, so a case with a userName longer than 25 characters would
        // ask for a huge number of blanks.
        EXPECT_EQ(ownerName(context), c.userName + std::string(25 - c.userName.size(), ' ')) << c.label;
    }
}

TEST_F(StartupTest, TheMemoryFormIsFoundThroughTheMarker) {
    kit::DoorInterfaceDescription door = typicalDoor();
    door.strings[294] = "MEMORY NAME";
    writeMemory(door);
    writeNode(typicalNode());
    // Each tail leads to segment 512: &H200 is 512 in hexadecimal, and 66048 wraps at 16 bits,
    // 66048 - 65536 = 512. The marker may be in either case, followed by an equals sign or a
    // blank.
    for (const std::string tail :
         {"U IP=512 /BATCH", "D ip 512", "D IP=  512", "R /batch IP=&H200", "D IP 66048"}) {
        Outcome outcome = start(tail);
        ASSERT_TRUE(outcome.session) << tail;
        EXPECT_EQ(outcome.session->door.source(), DoorInterface::Source::memory) << tail;
        EXPECT_EQ(outcome.printed, "User name: MEMORY NAME\r\n") << tail;
        EXPECT_EQ(outcome.session->context.packetWorkDir, "C:\\PKT3\\") << tail;
    }
    // "IP " is found inside another word: the number after it is 5, where the
    // image holds nothing.
    Outcome ship = start("D SHIP 5");
    ASSERT_TRUE(ship.session);
    EXPECT_EQ(ship.printed, "User name: \r\n");
    EXPECT_EQ(ship.session->context.nodeNumber, 0);
}

TEST_F(StartupTest, TheFileFormWinsOverAMarker) {
    kit::DoorInterfaceDescription memoryDoor = typicalDoor();
    memoryDoor.strings[294] = "MEMORY NAME";
    writeMemory(memoryDoor);
    writeDoor(typicalDoor());
    writeNode(typicalNode());
    Outcome outcome = start("U IP=512");
    ASSERT_TRUE(outcome.session);
    EXPECT_EQ(outcome.session->door.source(), DoorInterface::Source::file);
    EXPECT_EQ(outcome.printed, "User name: JOHN DOE\r\n");
    // The printed name alone could not show that the image was left unread; the count does.
    EXPECT_EQ(outcome.doorMemoryReads, 0);
}

TEST_F(StartupTest, TheGateClosesWithoutAWord) {
    struct Case {
        const char* label;
        bool apiFile;
        bool nodeFile;
        bool memoryImage;
        std::string tail;
        std::optional<Fault> fault;
        int doorMemoryReads;
    };
    // The read counts fix the order of the checks. Without a node file the gate closes before door
    // memory is touched, marker or not; with the node file and a marker, one read is tried and
    // fails. In the last case the image would have served, but an interface file that exists and
    // cannot be opened closes the gate instead of falling back on the marker.
    const Case cases[] = {
        {"no interface and no marker", false, true, true, "U", std::nullopt, 0},
        {"no node file", true, false, true, "U", std::nullopt, 0},
        {"no node file, memory form", false, false, true, "U IP=512", std::nullopt, 0},
        {"a marker but no door memory", false, true, false, "U IP=512", std::nullopt, 1},
        // The existence test passes; the open, the next operation, fails.
        {"an interface file that cannot be opened, and a marker", true, true, true, "U IP=512",
         Fault{2, testing::FaultKind::openRefused, false}, 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.path() / "VEKTA4.API");
        std::filesystem::remove(dir.path() / "PCBOARD.SYS");
        std::filesystem::remove(dir.path() / "memory.img");
        if (c.apiFile)
            writeDoor(typicalDoor());
        if (c.nodeFile)
            writeNode(typicalNode());
        if (c.memoryImage)
            writeMemory(typicalDoor());
        fault = c.fault;
        Outcome outcome = start(c.tail);
        EXPECT_FALSE(outcome.session) << c.label;
        EXPECT_EQ(outcome.printed, "") << c.label;
        EXPECT_EQ(outcome.writes, 0) << c.label;
        EXPECT_EQ(outcome.doorMemoryReads, c.doorMemoryReads) << c.label;
    }
}

TEST_F(StartupTest, TheStartupReadsItsFilesShared) {
    writeDoor(typicalDoor());
    writeNode(typicalNode());
    // The fault begins at the first operation and persists, so it covers the interface file and
    // the node file alike.
    fault = Fault{1, testing::FaultKind::lockHeld, true};
    Outcome outcome = start("U");
    ASSERT_TRUE(outcome.session);
    EXPECT_EQ(outcome.session->context.userName, "JOHN DOE" + std::string(17, ' '));
}

}  // namespace
}  // namespace vkfreq
