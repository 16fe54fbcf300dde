/*
 * Checks the text that ReportFile writes to VEKTA4.TXT, byte for byte. Each test opens a report
 * with the name of a display file, writes intake or delivery lines, finishes the report and reads
 * the whole file back. The two finishing calls differ: both end with an empty line, and
 * finishIntakeReport adds the count of processed requests after it. Without openReport neither of
 * them touches the file.
 */
#include "records/report_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Spelling gaps as counts lets the expected columns be added up from the parts of a line.
std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

class ReportFileTest : public ::testing::Test {
protected:
    // The directory comes first and so is destroyed last, after the working directory has been
    // left and the host is gone.
    TempDir dir;
    ScopedWorkingDirectory inDir{dir.path()};
    testing::SystemHost host;
};

TEST_F(ReportFileTest, IntakeLinesPutNumberNameAndMessageInTheirColumns) {
    struct Case {
        const char* label;
        std::int16_t conference;
        std::string name;
        RequestState state;
        std::string line;
    };
    // Counted from 0, the conference starts at column 14, the name at 28 and the message at 44.
    // For conference 5 that is 14 + 1 + 13 = 28, then 28 + 8 + 8 = 44. A name of 17 characters
    // ends at 45, past the message's column, so the message follows it with no blank between.
    const Case cases[] = {
        {"conference 5, file not found", 5, "FILE.ZIP", RequestState::fileNotFound,
         blanks(14) + "5" + blanks(13) + "FILE.ZIP" + blanks(8) + "File not found"},
        {"conference 32767", 32767, "A", RequestState::conferenceOutOfRange,
         blanks(14) + "32767" + blanks(9) + "A" + blanks(15) + "Conference out of range"},
        {"a negative conference", -32768, "A", RequestState::downloadPathNotAvailable,
         blanks(14) + "-32768" + blanks(8) + "A" + blanks(15) + "Download path not available"},
        {"a 12-character name", 0, "ABCDEFGH.ZIP", RequestState::insufficientSecurity,
         blanks(14) + "0" + blanks(13) + "ABCDEFGH.ZIP" + blanks(4) + "Insufficient security"},
        {"a name past column 44", 1, "ABCDEFGHIJKLMNOPQ", RequestState::duplicateRequest,
         blanks(14) + "1" + blanks(13) + "ABCDEFGHIJKLMNOPQ" + "Duplicate request"},
        {"an accepted request", 1, "A.ZIP", RequestState::accepted,
         blanks(14) + "1" + blanks(13) + "A.ZIP" + blanks(11) + "Request processed"},
    };
    for (const Case& c : cases) {
        ReportFile report(host);
        // No file of this name exists in the temporary directory, so the report starts with its
        // first line and no text before it.
        report.openReport("NO-DISPLAY");
        report.writeIntakeLine(c.conference, c.name, c.state);
        // The delivery ending is used because it adds only the empty line, which keeps the count
        // out of the expected text.
        report.finishDeliveryReport();
        EXPECT_EQ(dir.read("VEKTA4.TXT"), c.line + "\r\n\r\n") << c.label;
    }
}

TEST_F(ReportFileTest, DeliveryLinesPutTheStoredNameAtColumnSix) {
    ReportFile report(host);
    report.openReport("NO-DISPLAY");
    // The stored name keeps its padding, which counts toward the column: 6 + 12 + 10 puts the
    // message at 28. With an empty name it starts at 6 + 8 = 14, so the message's column moves
    // with the length of the name.
    report.writeDeliveryLine("FILE.ZIP    ", "Included in this mail packet");
    report.writeDeliveryLine("", "x");
    report.finishDeliveryReport();
    EXPECT_EQ(dir.read("VEKTA4.TXT"), blanks(6) + "FILE.ZIP    " + blanks(10) +
                                          "Included in this mail packet\r\n" + blanks(6) + blanks(8) +
                                          "x\r\n" + "\r\n");
}

TEST_F(ReportFileTest, TheClosingLineCountsTheProcessedRequests) {
    struct Case {
        const char* label;
        std::vector<int> states;
        std::string closing;
    };
    // States 1 to 5 are the refusals and are not counted; any other value is. So 255, 3 and 254
    // give 2, and 0, 6 and 100 give 3.
    const Case cases[] = {
        {"all refused", {1, 2, 3, 4, 5}, "0 file(s) processed"},
        {"two accepted, one refused", {255, 3, 254}, "2 file(s) processed"},
        {"any other state counts as processed", {0, 6, 100}, "3 file(s) processed"},
    };
    for (const Case& c : cases) {
        ReportFile report(host);
        report.openReport("SHOW");
        std::string lines;
        for (int state : c.states) {
            const auto requestState = static_cast<RequestState>(state);
            report.writeIntakeLine(1, "A", requestState);
            // The expected lines come from intakeLine and stateMessage themselves, since this test
            // is about the count and some of these states have no name here.
            lines += intakeLine(1, "A", ReportFile::stateMessage(requestState)) + "\r\n";
        }
        report.finishIntakeReport();
        EXPECT_EQ(dir.read("VEKTA4.TXT"), lines + "\r\n" + c.closing + "\r\n") << c.label;
    }
}

// In 16 bits the count printed -32768 for 32,768 (the sessions of 70,000
// requests show more).
TEST_F(ReportFileTest, TheClosingCountIsExact) {
    ReportFile report(host);
    report.openReport("SHOW");
    // 32,768 is one more than a signed 16-bit number can hold, the smallest count that would show
    // such a wrap.
    for (int i = 0; i < 32768; ++i) report.writeIntakeLine(1, "A", RequestState::accepted);
    report.finishIntakeReport();
    EXPECT_TRUE(dir.read("VEKTA4.TXT").ends_with("\r\n\r\n32768 file(s) processed\r\n"));
}

TEST_F(ReportFileTest, AReportBeginsWithItsDisplayFileAndReplacesAnOldOne) {
    dir.write("VEKTA4.TXT", "an old report that is longer than the new one\r\n");
    // The display text ends at the Ctrl-Z, so nothing after it may reach the report. Its last line
    // has no line ending, and one has to be added or the first request would run on after
    // "follow".
    dir.write("TEXT/F-UP",
              "Your requests\r\nfollow\x1a"
              "garbage");
    ReportFile report(host);
    report.openReport("TEXT\\F-UP");
    EXPECT_TRUE(report.reportOpen());
    report.writeIntakeLine(2, "A.ZIP", RequestState::accepted);
    report.finishIntakeReport();
    EXPECT_EQ(dir.read("VEKTA4.TXT"), "Your requests\r\nfollow\r\n" + blanks(14) + "2" + blanks(13) +
                                          "A.ZIP" + blanks(11) +
                                          "Request processed\r\n\r\n1 file(s) processed\r\n");
}

TEST_F(ReportFileTest, AReportNeverOpenedLeavesTheOldFileAlone) {
    dir.write("VEKTA4.TXT", "from an earlier run");
    ReportFile report(host);
    // Both endings are called without openReport. An ending that opened or emptied the file by
    // itself would lose the earlier run's report.
    report.finishIntakeReport();
    report.finishDeliveryReport();
    EXPECT_FALSE(report.reportOpen());
    EXPECT_EQ(dir.read("VEKTA4.TXT"), "from an earlier run");
}

}  // namespace
}  // namespace vkfreq
