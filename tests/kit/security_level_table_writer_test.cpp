#include "kit/security_level_table_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "delivery/security_level_table.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq::kit {
namespace {

const std::vector<SecurityLevelLine> kLevels = {
    {"", 10, 60, 100, 2400, 5, {}},
    {"SECRET", 20, 90, 200, 9600, 10, {"1", "2", "X"}},
    {"SYSOP", 110, 999, 2097151, 0, -1, {}},
};

TEST(SecurityLevelTableWriter, WritesSixOrEighteenFieldsALine) {
    EXPECT_EQ(
        securityLevelTableText(std::vector<SecurityLevelLine>{kLevels[0]}, SecurityTableFormat::sixFields),
        ",10,60,100,2400,5\r\n");
    // Six fixed fields and three extra ones leave nine places, which are filled with 0.
    EXPECT_EQ(securityLevelTableText(std::vector<SecurityLevelLine>{kLevels[1]},
                                     SecurityTableFormat::eighteenFields),
              "SECRET,20,90,200,9600,10,1,2,X,0,0,0,0,0,0,0,0,0\r\n");
}

// Both formats read back entry by entry as the table's reader sees them.
TEST(SecurityLevelTableWriter, ReadsBackInBothFormats) {
    testing::TempDir dir;
    const testing::ScopedWorkingDirectory inDir(dir.path());
    testing::SystemHost host;
    for (SecurityTableFormat format : {SecurityTableFormat::sixFields, SecurityTableFormat::eighteenFields}) {
        std::vector<SecurityLevelLine> lines = kLevels;
        if (format == SecurityTableFormat::sixFields)
            lines[1].extraFields.clear();
        dir.write("LEVELS", securityLevelTableText(lines, format));
        OpenFile table(host, "LEVELS", platform::OpenMode::readOnly, true);
        for (const SecurityLevelLine& line : lines) {
            SecurityLevelEntry entry = readSecurityLevelEntry(table);
            EXPECT_EQ(entry.password, line.password);
            EXPECT_EQ(entry.level, line.level);
            EXPECT_EQ(entry.timeLimit, line.time);
            EXPECT_EQ(entry.limitKb, line.dailyKbLimit);
            EXPECT_EQ(entry.baudRate, line.baseBaudRate);
            EXPECT_EQ(entry.batchLimit, line.batchLimit);
        }
        EXPECT_TRUE(table.atEnd());
        EXPECT_EQ(readByteLimit(host, "LEVELS", 15), 200 * 1024);
    }
}

TEST(SecurityLevelTableWriter, RefusesWhatTheFormatCannotHold) {
    SecurityLevelLine line = kLevels[0];
    // Six fixed fields and thirteen extra ones make nineteen, one too many.
    line.extraFields = std::vector<std::string>(13, "0");
    EXPECT_THROW(
        securityLevelTableText(std::vector<SecurityLevelLine>{line}, SecurityTableFormat::eighteenFields),
        std::invalid_argument);
    EXPECT_THROW(
        securityLevelTableText(std::vector<SecurityLevelLine>{kLevels[1]}, SecurityTableFormat::sixFields),
        std::invalid_argument);
    // A comma inside a field would read back as two fields.
    line.extraFields = {"A,B"};
    EXPECT_THROW(
        securityLevelTableText(std::vector<SecurityLevelLine>{line}, SecurityTableFormat::eighteenFields),
        std::invalid_argument);
    // Starting again from a valid line leaves the leading blank as the sole reason to refuse.
    line = kLevels[0];
    line.password = " PASS";
    EXPECT_THROW(securityLevelTableText(std::vector<SecurityLevelLine>{line}, SecurityTableFormat::sixFields),
                 std::invalid_argument);
}

}  // namespace
}  // namespace vkfreq::kit
