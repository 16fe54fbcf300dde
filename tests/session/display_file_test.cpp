/*
 * Tests the two steps of showing a text file to a caller. resolveDisplayFile picks a file name
 * from a base name, the graphics mode and the language extension in a SessionContext.
 * copyDisplayFile then appends the lines of a named file to an output file that is already open.
 * The RecordingHost under both shows how often the disk was asked and simulates a lock.
 */
#include "session/display_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process_state.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TempDir;

class DisplayFileTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedWorkingDirectory inDir{dir.path()};
    testing::SystemHost disk;
    testing::RecordingHost host{disk};
};

// The graphics name is base + "G" + extension, and it is chosen only if that exact file exists;
// otherwise the result is base + extension, whether or not that file exists.
TEST_F(DisplayFileTest, ChoosesTheGraphicsVariantOnlyInTheCallersLanguage) {
    struct Case {
        const char* label;
        bool graphicsMode;
        std::string languageExtension;
        std::vector<std::string> files;
        // Bases use a backslash while the files are created with a slash, so the existence test
        // must accept the backslash as a directory separator.
        std::string base;
        std::string expected;
        int existenceTests;
    };
    const Case cases[] = {
        {"no graphics: no file is looked at",
         false,
         ".SPA",
         {"TEXT/F-UPG.SPA"},
         "TEXT\\F-UP",
         "TEXT\\F-UP.SPA",
         0},
        {"graphics, no extension, both present",
         true,
         "",
         {"TEXT/F-UP", "TEXT/F-UPG"},
         "TEXT\\F-UP",
         "TEXT\\F-UPG",
         1},
        {"graphics variant only without the extension",
         true,
         ".SPA",
         {"TEXT/F-UPG"},
         "TEXT\\F-UP",
         "TEXT\\F-UP.SPA",
         1},
        {"graphics variant in the language",
         true,
         ".SPA",
         {"TEXT/F-UPG.SPA"},
         "TEXT\\F-UP",
         "TEXT\\F-UPG.SPA",
         1},
        {"graphics, nothing present", true, "", {}, "TEXT\\F-UP", "TEXT\\F-UP", 1},
        {"empty base: the extension alone", true, ".SPA", {"G.SPA"}, "", ".SPA", 0},
    };
    for (const Case& c : cases) {
        // A fresh directory keeps cases apart: the TEXT/F-UPG of the second case would otherwise
        // be found by the "nothing present" case.
        TempDir board;
        ScopedWorkingDirectory inBoard(board.path());
        for (const std::string& file : c.files) board.write(file, "text\r\n");
        SessionContext context;
        context.graphicsMode = c.graphicsMode;
        context.languageExtension = c.languageExtension;
        // Resets the count so that existenceTests covers this case alone.
        host.clear();
        EXPECT_EQ(resolveDisplayFile(host, context, c.base), c.expected) << c.label;
        EXPECT_EQ(host.count(testing::Operation::Kind::existenceTest), c.existenceTests) << c.label;
    }
}

TEST_F(DisplayFileTest, CopiesLinesUpToCtrlZEachWithCrLf) {
    struct Case {
        const char* label;
        std::string text;
        std::string copied;
    };
    const Case cases[] = {
        {"a last line without CR LF", "one\r\ntwo", "one\r\ntwo\r\n"},
        {"three lines, Ctrl-Z and more",
         "a\r\nb\r\nc\r\n\x1a"
         "more\r\n",
         "a\r\nb\r\nc\r\n"},
        {"lone LF stays inside a line", "a\nb\r\n", "a\nb\r\n"},
        {"an empty line", "\r\n\r\nx", "\r\n\r\nx\r\n"},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases) {
        dir.write("SHOW", c.text);
        {
            // The inner block closes OUT before it is read back. Create mode must also drop the
            // previous case's content, or the empty file would not yield "".
            OpenFile into(host, "OUT", platform::OpenMode::create, false);
            copyDisplayFile(host, "SHOW", into);
        }
        EXPECT_EQ(dir.read("OUT"), c.copied) << c.label;
    }
}

TEST_F(DisplayFileTest, AMissingDisplayFileCopiesNothing) {
    {
        OpenFile into(host, "OUT", platform::OpenMode::create, false);
        // The text has no CR LF, so even a stray line end added for the missing file would show.
        into.writeBlock("kept");
        copyDisplayFile(host, "MISSING", into);
    }
    EXPECT_EQ(dir.read("OUT"), "kept");
}

TEST_F(DisplayFileTest, TheDisplayFileIsReadShared) {
    dir.write("SHOW", "line\r\n");
    {
        OpenFile into(host, "OUT", platform::OpenMode::create, false);
        // OUT is opened before the fault is set, so the simulated lock cannot refuse the output
        // file itself.
        host.injectFault(1, testing::FaultKind::lockHeld, true);
        copyDisplayFile(host, "SHOW", into);
        host.clearFault();
    }
    EXPECT_EQ(dir.read("OUT"), "line\r\n");
}

}  // namespace
}  // namespace vkfreq
