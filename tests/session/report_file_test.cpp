/*
 * Tests the text that ReportFile leaves in VEKTA4.TXT, byte for byte. A report is opened with the
 * name of a display file, filled with intake or delivery lines, and closed by the matching finish
 * call; the file is read back only after that call. Looking up a state message also counts the
 * request, so the calls to stateMessage decide the closing number of an intake report.
 */
#include "session/report_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TempDir;

std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

class ReportFileTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the host and the working directory are given up
    // before the temporary directory itself.
    TempDir dir;
    ScopedWorkingDirectory inDir{dir.path()};
    testing::SystemHost host;
};

TEST_F(ReportFileTest, IntakeLinesPutNumberNameAndMessageInTheirColumns) {
    struct Case {
        const char* label;
        std::int16_t conference;
        std::string name;
        int state;
        std::string line;
    };
    // Counted from zero, the number starts at column 14, the name at 28 and the message at 44. For
    // FILE.ZIP with conference 5 that is 14 + 1 + 13 = 28 and 28 + 8 + 8 = 44. A minus sign takes
    // up column 14 itself. The 17-character name ends at 45, past the message column, so the
    // message follows with no blank between.
    const Case cases[] = {
        {"conference 5, file not found", 5, "FILE.ZIP", 3,
         blanks(14) + "5" + blanks(13) + "FILE.ZIP" + blanks(8) + "File not found"},
        {"conference 32767", 32767, "A", 1,
         blanks(14) + "32767" + blanks(9) + "A" + blanks(15) + "Conference out of range"},
        {"a negative conference", -32768, "A", 2,
         blanks(14) + "-32768" + blanks(8) + "A" + blanks(15) + "Download path not available"},
        {"a 12-character name", 0, "ABCDEFGH.ZIP", 4,
         blanks(14) + "0" + blanks(13) + "ABCDEFGH.ZIP" + blanks(4) + "Insufficient security"},
        {"a name past column 44", 1, "ABCDEFGHIJKLMNOPQ", 5,
         blanks(14) + "1" + blanks(13) + "ABCDEFGHIJKLMNOPQ" + "Duplicate request"},
        {"an accepted request", 1, "A.ZIP", 255,
         blanks(14) + "1" + blanks(13) + "A.ZIP" + blanks(11) + "Request processed"},
    };
    for (const Case& c : cases) {
        ReportFile report(host);
        report.openReport("NO-DISPLAY");
        report.writeIntakeLine(c.conference, c.name, report.stateMessage(c.state));
        report.finishDeliveryReport();
        // Closing a delivery report adds one empty line and no count.
        EXPECT_EQ(dir.read("VEKTA4.TXT"), c.line + "\r\n\r\n") << c.label;
    }
}

TEST_F(ReportFileTest, DeliveryLinesPutTheStoredNameAtColumnSix) {
    ReportFile report(host);
    report.openReport("NO-DISPLAY");
    // The message starts at column 28 after a 12-character name (6 + 12 + 10) but at column 14
    // after an empty one (6 + 8), so the gap is not a fixed width.
    report.writeDeliveryLine("FILE.ZIP    ", "Included in this mail packet");
    report.writeDeliveryLine("", "x");
    report.finishDeliveryReport();
    EXPECT_EQ(dir.read("VEKTA4.TXT"), blanks(6) + "FILE.ZIP    " + blanks(10) +
                                          "Included in this mail packet\r\n" + blanks(6) + blanks(8) +
                                          "x\r\n" + "\r\n");
}

TEST_F(ReportFileTest, StateMessagesCountTheProcessedRequests) {
    struct Case {
        const char* label;
        std::vector<int> states;
        std::string closing;
    };
    // Only states 1 to 5 count as refusals. Every other state tried here, 0, 6, 100 and 254
    // included, adds one to the count.
    const Case cases[] = {
        {"all refused", {1, 2, 3, 4, 5}, "0 file(s) processed"},
        {"two accepted, one refused", {255, 3, 254}, "2 file(s) processed"},
        {"any other state counts as processed", {0, 6, 100}, "3 file(s) processed"},
    };
    for (const Case& c : cases) {
        ReportFile report(host);
        report.openReport("SHOW");
        for (int state : c.states) report.stateMessage(state);
        // std::stoi reads the leading digits of the closing line and stops at the blank.
        EXPECT_EQ(report.processedCount(), std::stoi(c.closing)) << c.label;
        report.finishIntakeReport();
        EXPECT_EQ(dir.read("VEKTA4.TXT"), "\r\n" + c.closing + "\r\n") << c.label;
    }
}

TEST_F(ReportFileTest, TheClosingCountIsASixteenBitNumber) {
    ReportFile report(host);
    report.openReport("SHOW");
    // One call more than a signed 16-bit number can hold: 32767 + 1 wraps to -32768 in the printed
    // line.
    for (int i = 0; i < 32768; ++i) report.stateMessage(255);
    report.finishIntakeReport();
    EXPECT_EQ(dir.read("VEKTA4.TXT"), "\r\n-32768 file(s) processed\r\n");
}

TEST_F(ReportFileTest, AReportBeginsWithItsDisplayFileAndReplacesAnOldOne) {
    dir.write("VEKTA4.TXT", "an old report that is longer than the new one\r\n");
    // The display text is copied only up to the 0x1a byte. The unfinished line "follow" is then
    // ended, so the first report line starts on a line of its own.
    dir.write("TEXT/F-UP",
              "Your requests\r\nfollow\x1a"
              "garbage");
    ReportFile report(host);
    // The backslash in the name has to lead to the file written above as TEXT/F-UP.
    report.openReport("TEXT\\F-UP");
    EXPECT_TRUE(report.reportOpen());
    report.writeIntakeLine(2, "A.ZIP", report.stateMessage(255));
    report.finishIntakeReport();
    EXPECT_EQ(dir.read("VEKTA4.TXT"), "Your requests\r\nfollow\r\n" + blanks(14) + "2" + blanks(13) +
                                          "A.ZIP" + blanks(11) +
                                          "Request processed\r\n\r\n1 file(s) processed\r\n");
}

TEST_F(ReportFileTest, AReportNeverOpenedLeavesTheOldFileAlone) {
    dir.write("VEKTA4.TXT", "from an earlier run");
    ReportFile report(host);
    // Without openReport both finish calls must write nothing, or the report of an earlier run
    // would be lost.
    report.finishIntakeReport();
    report.finishDeliveryReport();
    EXPECT_FALSE(report.reportOpen());
    EXPECT_EQ(dir.read("VEKTA4.TXT"), "from an earlier run");
}

}  // namespace
}  // namespace vkfreq
