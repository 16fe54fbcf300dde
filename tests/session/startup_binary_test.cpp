// The start-up as the door sees it: the real program, run in a board's
// directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "kit/board_config_writer.h"
#include "kit/door_interface_writer.h"
#include "kit/node_file_writer.h"
#include "session/door_interface.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using namespace std::string_literals;
using testing::runVkfreq;
using testing::TempDir;

using Listing = std::map<std::string, std::string>;

// Every file below the directory with its bytes.
Listing listing(const TempDir& dir) {
    // Names are relative to the directory, so two listings of one board are equal when nothing was
    // added, removed or changed. The fixed text for directories makes a new empty one show up too.
    Listing files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        const std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
        files[name] = entry.is_regular_file() ? dir.read(name) : "<directory>";
    }
    return files;
}

// String 4 has the lowest number, so its text is stored first, with 294 and 510 after it; the
// over-long entry in SurvivesBrokenInput relies on that order.
kit::DoorInterfaceDescription doorNamed(std::string name) {
    kit::DoorInterfaceDescription door;
    door.words = {{106, 1}, {198, 30}};
    door.strings = {{4, "C:\\DOOR\\"}, {294, std::move(name)}, {510, "BBS"}};
    return door;
}

std::string memoryImageAt(std::uint16_t segment, std::string name) {
    kit::DoorMemoryLayout layout;
    layout.wordTableSegment = segment;
    return kit::doorMemoryImage(doorNamed(std::move(name)), layout);
}

// Each run is a child process, so a test sees what the door could see: exit code, output and the
// files left behind. Where a test makes a board of its own, the fixture's dir holds the memory
// image outside it, and the image stays out of the board's listing.
class StartupBinaryTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> memoryAt(std::uint16_t segment, std::string name) {
        dir.write("door.mem", memoryImageAt(segment, std::move(name)));
        return {{"VKFREQ_DOOR_MEMORY", dir.file("door.mem")}};
    }

    TempDir dir;
    // This name differs from FILE NAME and MEMORY NAME in the printing test, so a greeting taken
    // from the node file would fail there.
    const std::string nodeFile = kit::nodeFileBytes({.userName = "JOHN DOE"});
};

TEST_F(StartupBinaryTest, AClosedGateLeavesNoTrace) {
    struct Case {
        const char* label;
        bool apiFile;
        bool nodeFile;
        std::string tail;
        bool memory;
    };
    // The first three cases have a usable image at segment 512. In the first no marker names it;
    // in the next two the missing node file closes the gate, whichever form the interface has.
    const Case cases[] = {
        {"no interface and no marker", false, true, "U", true},
        {"no node file", true, false, "U", true},
        {"no node file, memory form", false, false, "U IP=512", true},
        {"a marker without the door's memory", false, true, "U IP=512", false},
    };
    for (const Case& c : cases) {
        TempDir board;
        if (c.apiFile)
            board.write("VEKTA4.API", kit::doorApiFile(doorNamed("JOHN DOE")));
        if (c.nodeFile)
            board.write("PCBOARD.SYS", nodeFile);
        // Eighteen bytes, the length of the record in SurvivesBrokenInput (12 + 2 + 4), give a run
        // that got past the gate something to alter.
        board.write("BBS.REQ", std::string(18, 'x'));
        std::map<std::string, std::string> env;
        if (c.memory) {
            dir.write("door.mem", memoryImageAt(512, "JOHN DOE"));
            env["VKFREQ_DOOR_MEMORY"] = dir.file("door.mem");
        }
        const Listing before = listing(board);
        const testing::ProgramRun run = runVkfreq(board.path(), c.tail, env);
        EXPECT_EQ(run.exitCode, 0) << c.label;
        EXPECT_EQ(run.standardOutput, "") << c.label;
        EXPECT_EQ(run.standardError, "") << c.label;
        EXPECT_EQ(listing(board), before) << c.label;
    }
}

TEST_F(StartupBinaryTest, PrintsTheCallersNameFromEitherForm) {
    struct Case {
        const char* label;
        bool apiFile;
        std::string tail;
        std::uint16_t memorySegment;
        std::string printed;
    };
    // memorySegment 0 means that no image is written; elsewhere it equals the number after the
    // marker. SHIP 5 shows that a marker counts even inside a word, since the image at segment 5
    // is found. X has no mode behind it and the name is still printed, so the greeting does not
    // depend on a valid letter.
    const Case cases[] = {
        {"a lower-case mode letter", true, "u", 0, "User name: FILE NAME\r\n"},
        {"blanks before the mode letter", true, "   D", 0, "User name: FILE NAME\r\n"},
        {"a mode letter without a mode", true, "X", 0, "User name: FILE NAME\r\n"},
        {"the file form wins over a marker", true, "U IP=512", 512, "User name: FILE NAME\r\n"},
        {"IP=", false, "X IP=100", 100, "User name: MEMORY NAME\r\n"},
        {"ip and a blank", false, "D ip 512", 512, "User name: MEMORY NAME\r\n"},
        {"the marker inside a word", false, "D SHIP 5", 5, "User name: MEMORY NAME\r\n"},
        {"the marker after /BATCH", false, "R /BATCH IP=4096", 4096, "User name: MEMORY NAME\r\n"},
    };
    for (const Case& c : cases) {
        TempDir board;
        board.write("PCBOARD.SYS", nodeFile);
        if (c.apiFile)
            board.write("VEKTA4.API", kit::doorApiFile(doorNamed("FILE NAME")));
        std::map<std::string, std::string> env;
        if (c.memorySegment != 0)
            env = memoryAt(c.memorySegment, "MEMORY NAME");
        const testing::ProgramRun run = runVkfreq(board.path(), c.tail, env);
        EXPECT_EQ(run.exitCode, 0) << c.label;
        EXPECT_EQ(run.standardOutput, c.printed) << c.label;
    }
}

// The help sends the sysop to the manual where this system keeps it: the
// manual pages, or on Windows the texts the zip carries.
TEST_F(StartupBinaryTest, HelpNamesTheManualOfThisSystem) {
    // No interface or node file exists in dir, so the help has to be answered before the gate is
    // tested.
    const testing::ProgramRun run = runVkfreq(dir.path(), "--help");
#ifdef _WIN32
    EXPECT_TRUE(run.standardOutput.ends_with(
        "more in\r\nvkfreq.txt and vkboard.txt, beside the programs' folders.\r\n"))
        << run.standardOutput;
    EXPECT_EQ(run.standardOutput.find("man vkfreq"), std::string::npos);
#else
    EXPECT_TRUE(run.standardOutput.ends_with("more in\r\n`man vkfreq` and `man vkboard`.\r\n"))
        << run.standardOutput;
#endif
}

// A shell user may ask the program what it is; the door never passes these
// words, so any other command line still runs the start-up.
TEST_F(StartupBinaryTest, AnswersHelpAndVersionOnlyAsTheWholeCommandLine) {
    const std::string usage = "usage: vkfreq MODE [IP=SEGMENT] [/BATCH]\r\n";
    const std::string version = "vkfreq " VKFREQ_VERSION "\r\n";
    const std::string named = "User name: JOHN DOE\r\n";
    struct Case {
        const char* label;
        bool board;
        std::string tail;
        std::string printed;  // for the usage, how it begins
    };
    // Blanks before the word are skipped, but a blank after it makes the line an ordinary command
    // tail, as do further words, capitals and -h. The start-up then prints the caller's name, or
    // nothing where there is no board.
    const Case cases[] = {
        {"--help in a board's directory", true, "--help", usage},
        {"--help outside a board", false, "--help", usage},
        {"--help after blanks", true, "  --help", usage},
        {"--version", true, "--version", version},
        {"--version outside a board", false, "--version", version},
        {"a longer word", true, "--helpx", named},
        {"--help after a mode letter", true, "U --help", named},
        {"--help before more words", true, "--help U", named},
        {"--help and a trailing blank", true, "--help ", named},
        {"--help in capitals", true, "--HELP", named},
        {"-h is no abbreviation", true, "-h", named},
        {"both words", true, "--version --help", named},
        {"a longer word outside a board", false, "--helpx", ""},
    };
    for (const Case& c : cases) {
        TempDir board;
        if (c.board) {
            board.write("VEKTA4.API", kit::doorApiFile(doorNamed("JOHN DOE")));
            board.write("PCBOARD.SYS", nodeFile);
            board.write("VK-FREQS.LST", fixedWidth("JOHN DOE", 25));
        }
        const Listing before = listing(board);
        const testing::ProgramRun run = runVkfreq(board.path(), c.tail);
        EXPECT_EQ(run.exitCode, 0) << c.label;
        EXPECT_EQ(run.standardOutput.substr(0, c.printed.size()), c.printed) << c.label;
        // The usage is followed by more text, so a prefix has to do for it. The other cases need
        // the exact comparison, above all the one with an empty printed, whose zero-length prefix
        // would match any output.
        if (c.printed != usage) {
            EXPECT_EQ(run.standardOutput, c.printed) << c.label;
        }
        EXPECT_EQ(run.standardError, "") << c.label;
        EXPECT_EQ(listing(board), before) << c.label;
    }
}

// Hostile or broken files end the run normally, without a hang.
TEST_F(StartupBinaryTest, SurvivesBrokenInput) {
    const std::string goodApi = kit::doorApiFile(doorNamed("JOHN DOE"));
    std::string oversized = goodApi;
    // The sizes now reach far past the end of this small file; the name must come out empty and
    // the run must still end.
    oversized.replace(door_api::kBlockSizesOffset, door_api::kBlockSizesWidth, "\xff\xff\xff\xff\xff\xff");

    kit::DoorInterfaceDescription longEntry = doorNamed("");
    longEntry.strings.erase(294);
    // The text of string 4 is the first after the 511 entries of the table.
    longEntry.rawEntries[294] = {0, static_cast<std::uint16_t>(511 * StringEntry::kSize), 32767};
    kit::DoorInterfaceDescription cycle = doorNamed("");
    // A text of #: and a number stands for another string. Going from 294 to 295, 296 and back to
    // 294 would never end if links were followed without a limit.
    cycle.strings[294] = "#:295";
    cycle.strings[295] = "#:296";
    cycle.strings[296] = "#:294";

    const std::string hugeLine(5 * 1024 * 1024, 'x');
    struct Case {
        const char* label;
        std::string api;
        std::string node;
        std::string boardConfig;
        std::string tail;
        std::string printed;
    };
    // The gate asks that the files are there, not that they are sound: five bytes of interface
    // still open it and give an empty name. An empty node file leaves the greeting alone, because
    // that name comes from the interface.
    const Case cases[] = {
        {"a truncated interface file", goodApi.substr(0, 5), nodeFile, "", "U", "User name: \r\n"},
        {"block sizes past the end of the file", oversized, nodeFile, "", "U", "User name: \r\n"},
        {"an entry of length 32767 runs to the block's end", kit::doorApiFile(longEntry), nodeFile, "", "U",
         "User name: C:\\DOOR\\BBS\r\n"},
        {"a link cycle", kit::doorApiFile(cycle), nodeFile, "", "U", "User name: \r\n"},
        {"an empty node file", goodApi, "", "", "U", "User name: JOHN DOE\r\n"},
        {"a configuration of one huge line, mode U", goodApi, nodeFile, hugeLine, "U",
         "User name: JOHN DOE\r\n"},
        {"a configuration of one huge line, mode D", goodApi, nodeFile, hugeLine, "D",
         "User name: JOHN DOE\r\n"},
        {"a configuration of one huge line, mode R", goodApi, nodeFile, hugeLine, "R",
         "User name: JOHN DOE\r\n"},
    };
    for (const Case& c : cases) {
        TempDir board;
        board.write("VEKTA4.API", c.api);
        board.write("PCBOARD.SYS", c.node);
        // An empty boardConfig means no PCBOARD.DAT, whereas the interface and node files are
        // written even when their text is empty.
        if (!c.boardConfig.empty())
            board.write("PCBOARD.DAT", c.boardConfig);
        // Enough for every mode to reach the board's configuration.
        board.write("BBS.REQ", fixedWidth("A.ZIP", 12) + packInt16(1) + std::string(4, '\0'));
        board.write("VK-FREQS.LST", fixedWidth("JOHN DOE", 25));
        const testing::ProgramRun run = runVkfreq(board.path(), c.tail);
        EXPECT_FALSE(run.timedOut) << c.label;
        EXPECT_EQ(run.exitCode, 0) << c.label;
        // Compared as a prefix, which leaves room for what a mode prints after the greeting.
        EXPECT_EQ(run.standardOutput.substr(0, c.printed.size()), c.printed) << c.label;
    }
}

TEST_F(StartupBinaryTest, SurvivesAnInterfaceAtTheTopOfMemory) {
    TempDir board;
    board.write("PCBOARD.SYS", nodeFile);
    // The image exists, so the memory form opens the gate, but segment 65535 begins at byte 65535
    // * 16 = 1048560, far beyond these four bytes. Reads there must give empty values, hence the
    // greeting without a name.
    dir.write("door.mem", "tiny");
    const testing::ProgramRun run =
        runVkfreq(board.path(), "U IP=65535", {{"VKFREQ_DOOR_MEMORY", dir.file("door.mem")}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "User name: \r\n");
}

}  // namespace
}  // namespace vkfreq
