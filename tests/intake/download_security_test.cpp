/*
 * Checks the download security table at three levels: matching a pattern against a file name,
 * parsing the text file into entries, and deciding from those entries whether a caller may take a
 * file. The parsing tests write DLSEC to a temporary board and load it back through a host, either
 * the plain disk or one that makes a chosen operation fail. The decision test skips the file and
 * builds its entries in memory, so it depends on their order and spelling alone.
 */
#include "intake/download_security.h"

#include <gtest/gtest.h>

#include <string>

#include "intake_board.h"
#include "kit/download_security_writer.h"
#include "support/recording_host.h"

namespace vkfreq {
namespace {

using testing::IntakeBoard;

// The pattern is looked for at every position, so "?.ZIP" succeeds on "GAME.ZIP" at its tail
// "E.ZIP". Exactly "*.*" is the exception that accepts even an empty name, and an empty pattern is
// the opposite one: it matches nothing.
TEST(MatchesPattern, FindsThePatternAnywhereInTheName) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "ANYTHING", true},    {"*.*", "", true},
        {".ZIP", "GAME.ZIP", true},    // an extension matches every name that has it
        {"*.ZIP", "GAME.ZIP", false},  // "*" is a plain character
        {"?.ZIP", "GAME.ZIP", true},   // "?" is any one character
        {"GAME", "MYGAME.ZIP", true}, {"game", "GAME.ZIP", false},       // callers pass both in upper case
        {"", "GAME.ZIP", false},      {"GAME.ZIPX", "GAME.ZIP", false},  // longer than the name
        {"*.* ", "GAME.ZIP", false},                                     // a blank makes it another pattern
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// The expectation does not stop the test: a failed load comes back as an empty table, and the size
// assertion in the calling test then ends it.
std::vector<DownloadSecurityEntry> load(IntakeBoard& board, std::string_view text) {
    board.write("DLSEC", text);
    std::optional<std::vector<DownloadSecurityEntry>> entries = loadDownloadSecurity(board.disk, "DLSEC");
    EXPECT_TRUE(entries) << "a readable file loads";
    return entries.value_or(std::vector<DownloadSecurityEntry>{});
}

TEST(LoadDownloadSecurity, ReadsFourFieldsPerCountedLine) {
    IntakeBoard board;
    // The quotes in the third line keep the comma of "D,1" inside the directory field, and the
    // comma at its end makes an empty fourth field, which leaves that entry not free.
    std::vector<DownloadSecurityEntry> entries =
        load(board, "c:\\dl\\,*.zip,50,Free\r\nC:\\DL2\\ ,*.* ,-3, unfreeze\r\n\"D,1\",x,7,\r\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].directory, "C:\\DL\\");
    EXPECT_EQ(entries[0].pattern, "*.ZIP");
    EXPECT_EQ(entries[0].minLevel, 50);
    EXPECT_TRUE(entries[0].free);
    EXPECT_EQ(entries[1].directory, "C:\\DL2\\ ");  // the blank before the comma stays
    EXPECT_EQ(entries[1].pattern, "*.* ");
    EXPECT_EQ(entries[1].minLevel, -3);
    EXPECT_TRUE(entries[1].free);  // "free" inside another word, any case
    EXPECT_EQ(entries[2].directory, "D,1");
    EXPECT_FALSE(entries[2].free);
}

TEST(LoadDownloadSecurity, LetsShortLinesRunOnAndCountsATrailingCtrlZ) {
    IntakeBoard board;
    // Two line ends and the Ctrl-Z count as three entries, but the text holds only seven fields.
    // Entry 1 takes A\, *.*, 10 and B\; entry 2 starts at the next *.* and uses up 20 and FREE;
    // entry 3 finds nothing left, hence its empty directory and level 0.
    std::vector<DownloadSecurityEntry> entries = load(board, "A\\,*.*,10\r\nB\\,*.*,20,FREE\r\n\x1a");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].directory, "A\\");
    EXPECT_EQ(entries[1].directory, "*.*");  // the fourth field was the next line's directory
    EXPECT_EQ(entries[2].directory, "");     // read at the end of the file
    EXPECT_EQ(entries[2].minLevel, 0);

    // An empty file is a table without entries, not a failed load: the helper still expects a
    // value.
    EXPECT_TRUE(load(board, "").empty());
}

// A file that cannot be read must not pass for one without restrictions:
// whichever of its opens or reads fails, the load gives nothing at all, or
// (a fault that meets no operation of its kind) the whole table.
TEST(LoadDownloadSecurity, AFileThatCannotBeReadWholeLoadsNothing) {
    IntakeBoard board;
    const std::vector<DownloadSecurityEntry> whole = load(board, "DL\\,*.*,100,\r\nFREE\\,*.*,0,FREE\r\n");
    ASSERT_EQ(whole.size(), 2u);
    int operations = 0;
    {
        // A first run without faults counts the file operations, so that the loop below can aim a
        // fault at each of them.
        testing::RecordingHost counting(board.disk);
        ASSERT_TRUE(loadDownloadSecurity(counting, "DLSEC"));
        operations = counting.fileOperations();
    }
    for (testing::FaultKind kind : {testing::FaultKind::openRefused, testing::FaultKind::readError}) {
        for (int n = 1; n <= operations; ++n) {
            SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(kind) << " at " << n);
            testing::RecordingHost host(board.disk);
            host.injectFault(n, kind);
            std::optional<std::vector<DownloadSecurityEntry>> entries = loadDownloadSecurity(host, "DLSEC");
            // A shortened table would be the worst result, because a directory whose entry is lost
            // counts as unrestricted. So a load that gives a value must give as many entries as
            // the undisturbed one, in the same order.
            if (entries) {
                ASSERT_EQ(entries->size(), whole.size());
                EXPECT_EQ(kind, testing::FaultKind::readError) << "only an open passes a read error by";
                for (std::size_t k = 0; k < whole.size(); ++k)
                    EXPECT_EQ((*entries)[k].directory, whole[k].directory);
            }
        }
    }
    EXPECT_FALSE(loadDownloadSecurity(board.disk, "MISSING")) << "intake asks whether the file exists first";
}

// Stores the text as given, without the loader's upper-casing, so the table below has to spell its
// directories in upper case itself.
DownloadSecurityEntry entry(std::string directory, std::string pattern, std::int16_t minLevel, bool free) {
    DownloadSecurityEntry made;
    made.directory = std::move(directory);
    made.pattern = std::move(pattern);
    made.minLevel = minLevel;
    made.free = free;
    return made;
}

TEST(DownloadSecurity, TheFirstEntryForTheDirectoryDecides) {
    const DownloadSecurity security({
        entry("DL\\FREE\\", "*.*", 50, true),
        entry("DL\\MIXED\\", ".EXE", 100, true),
        entry("DL\\TWICE\\", "*.*", 0, false),
        entry("DL\\TWICE\\", "*.*", 0, true),
        entry("DL\\BLANK\\ ", "*.*", 100, false),
    });
    struct Case {
        const char* label;
        const char* directory;
        const char* name;
        std::int16_t security;
        AccessDecision decision;
    } cases[] = {
        {"level above the caller's: refused, not free", "DL\\FREE\\", "A.ZIP", 20, {false, false, 1}},
        {"level equal to the caller's: allowed and free", "DL\\FREE\\", "A.ZIP", 50, {true, true, 1}},
        {"pattern not in the name: the level does not apply, the mark does",
         "DL\\MIXED\\",
         "A.ZIP",
         0,
         {true, true, 2}},
        {"pattern in the name and level above", "DL\\MIXED\\", "SETUP.EXE", 99, {false, false, 2}},
        {"only the first entry for a directory counts", "DL\\TWICE\\", "A.ZIP", 0, {true, false, 3}},
        {"directory compared in upper case", "dl\\free\\", "A.ZIP", 50, {true, true, 1}},
        {"no entry: allowed, not free", "DL\\OTHER\\", "A.ZIP", -100, {true, false}},
        {"a blank in the entry's directory matches nothing", "DL\\BLANK\\", "A.ZIP", 0, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AccessDecision decision = security.check(c.directory, c.name, c.security);
        EXPECT_EQ(decision.allowed, c.decision.allowed);
        EXPECT_EQ(decision.free, c.decision.free);
        // Rows without a matching entry leave the number out, so they compare with the value
        // AccessDecision has by default.
        EXPECT_EQ(decision.entryNumber, c.decision.entryNumber);
    }
}

}  // namespace
}  // namespace vkfreq
