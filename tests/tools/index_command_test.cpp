// vkboard index: what it builds is what vkfreq's own lookup finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "intake/file_index.h"
#include "session/text.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "tool_run.h"

namespace vkfreq::testing {
namespace {

// Runs the index command on small directory trees in a temporary directory and checks the result
// through the lookup that requests use. Successful runs are judged by status, messages and
// expectFound; refused ones by the exception's text and the absence of an output file. Files have
// to be in place before the command runs, and relative names resolve against the temporary
// directory, which the fixture makes the current one.
class IndexCommand : public ::testing::Test {
protected:
    void files(const std::string& directory, std::initializer_list<const char*> names) {
        for (const char* name : names) temp.write(directory + "/" + name, name);
    }

    // Every name is found through the index, in the directory it lies in, by
    // the upper-case name a request is searched with.
    void expectFound(const std::string& index, const std::string& directory,
                     std::initializer_list<const char*> names) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            const std::optional<std::string> hit = lookupInIndex(host, index, upperCase(name));
            // A miss ends the helper here, before the optional is dereferenced below; the calling
            // test goes on.
            ASSERT_EQ(hit, directory);
            // Works only because the directory returned by the lookup ends in its separator.
            EXPECT_TRUE(host.fileExists(*hit + upperCase(name)));
        }
    }

    TempDir temp;
    // Needs temp to be constructed already, so the order of these members matters.
    ScopedWorkingDirectory inTemp{temp.path()};
    testing::SystemHost host;
};

TEST_F(IndexCommand, EveryFileOfEveryDirectoryIsFoundByTheLookup) {
    // First characters before "A", of one letter, "Z" and after it, and
    // names in lower case on the host.
    files("dl/main", {"file.zip", "1ST.TXT", "A", "ZULU.ARC", "B.C", "longname.txt"});
    files("dl/games", {"_LAST.ZIP", "DOOM.EXE", "a.b", "MID"});
    temp.write("dl/main/SUB/NESTED.TXT", "x");

    // The second directory is given in DOS form and upper case although it was created as
    // dl/games. The index keeps that spelling, and the lookup returns it unchanged.
    const ToolOutput run = runToolCommand("index", {"ALL.IDX", "dl/main", "DL\\GAMES\\"});

    EXPECT_EQ(run.status, tool::kExitOk);
    EXPECT_EQ(run.out, "");
    // The missing separator is added to dl/main, and the existing one is not doubled. 6 + 4 gives
    // the 10 names.
    EXPECT_EQ(run.err, "dl/main/: 6 files\nDL\\GAMES\\: 4 files\nALL.IDX: 10 names from 2 directories\n");
    expectFound("ALL.IDX", "dl/main/", {"file.zip", "1ST.TXT", "A", "ZULU.ARC", "B.C", "longname.txt"});
    expectFound("ALL.IDX", "DL\\GAMES\\", {"_LAST.ZIP", "DOOM.EXE", "a.b", "MID"});
    // A subdirectory is not a name in the index, and the files inside it are not collected.
    for (const char* absent : {"SUB", "NESTED.TXT"}) {
        EXPECT_EQ(lookupInIndex(host, "ALL.IDX", absent), std::nullopt) << absent;
    }
}

TEST_F(IndexCommand, ReadsDosNamesThroughTheDrivesAndKeepsThemAsWritten) {
    ScopedEnvironment driveC("VKFREQ_DRIVE_C", temp.path().string());
    files("dl/main", {"a.zip"});

    const ToolOutput run = runToolCommand("index", {"C:\\DL\\ALL.IDX", "C:\\Dl\\Main"});

    // The case given on the command line survives, a backslash is appended, and counts of one are
    // printed in the singular.
    EXPECT_EQ(run.err, "C:\\Dl\\Main\\: 1 file\nC:\\DL\\ALL.IDX: 1 name from 1 directory\n");
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "dl/ALL.IDX")) << "the index lands in the existing dl";
    expectFound("C:\\DL\\ALL.IDX", "C:\\Dl\\Main\\", {"a.zip"});
}

// message need only occur somewhere in the exception's text; label tells which case failed.
struct RefusalCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string message;
};

TEST_F(IndexCommand, RefusesWhatAnIndexCannotHoldAndWritesNothing) {
    files("dl/main", {"A.ZIP"});
    files("dl/long", {"A.ZIP", "ARCHIVE.TAR.GZ"});
    // 3 + 61 = 64 bytes as typed, and 65 once the closing separator is added.
    const std::string deep = "dl/" + std::string(61, 'd');
    files(deep, {"A.ZIP"});

    // One name that does not fit 8 + 3 characters refuses the whole index, even though dl/main and
    // A.ZIP beside it are valid. The message names the directory, so the file can be found among
    // several arguments.
    const std::vector<RefusalCase> cases = {
        {"a name without an 8.3 key names its directory",
         {"X.IDX", "dl/main", "dl/long"},
         "dl/long/: \"ARCHIVE.TAR.GZ\" is not a file name of at most 8 + 3 characters"},
        {"a directory of 65 bytes with its separator",
         {"X.IDX", deep},
         "an indexed directory must be 1 to 64 characters"},
        {"a directory that is not there",
         {"X.IDX", "dl/main", "dl/none"},
         "cannot read the directory dl/none"},
        {"no directory", {"X.IDX"}, "expects OUT and at least one DIR"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            runToolCommand("index", c.arguments);
            // Nonfatal and not thrown, so a command that wrongly succeeds is also checked for the
            // file it left.
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
        }
        // Holds even when an earlier argument was a good directory: nothing is left behind for
        // dl/main when dl/none cannot be read.
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "X.IDX"));
    }
}

TEST_F(IndexCommand, RefusesMoreNamesThanTheHeaderCanCount) {
    // The directory is not too large alone; named eight times, in either
    // case, its names are one too many. (Few files keep the test quick under
    // Wine, where creating a file scans its whole directory.)
    constexpr std::uint32_t kTimesNamed = 8;
    std::filesystem::create_directories(temp.path() / "dl");
    // With a limit of 65535 this creates 65536 / 8 = 8192 files. The division is exact; a
    // different limit or repeat count could round down and miss the overflow.
    for (std::uint32_t i = 0; i < (file_index::kStandard.maxNames + 1) / kTimesNamed; ++i) {
        std::ofstream(temp.path() / "dl" / ("F" + std::to_string(i)));
    }
    std::vector<std::string> arguments = {"X.IDX"};
    // Both spellings reach the same directory, and its names count again each time it is given: 8
    // x 8192 = 65536.
    for (std::uint32_t i = 0; i < kTimesNamed; ++i) arguments.push_back(i % 2 == 0 ? "dl" : "DL");
    try {
        runToolCommand("index", arguments);
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& refusal) {
        EXPECT_STREQ(refusal.what(), "an index holds at most 65535 names, not 65536");
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "X.IDX"));
}

}  // namespace
}  // namespace vkfreq::testing
