/*
 * Writes conference files byte by byte into a temporary board and checks what ConferenceFile makes
 * of them. A file is a 16-bit record size, low byte first, then records of that size, with a path
 * list name in the 33 bytes from offset 515 of each. The cases cover the record count, the end of
 * a name, records too short to hold the name field, and sizes that give no conferences.
 */
#include "intake/conference_file.h"

#include <gtest/gtest.h>

#include <string>

#include "intake_board.h"
#include "kit/conference_file_writer.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::IntakeBoard;

TEST(ConferenceFile, CountsWholeRecordsOfTheGivenSize) {
    IntakeBoard board;
    std::vector<std::string> names = {"DLPATH.0", "DLPATH.1", "C:\\PCB\\DLPATH.2"};
    // The 599 extra bytes are one short of a fourth record, so (2 + 1800 + 599 - 2) / 600 still
    // gives 3.
    board.write("CNAMES.@@@", kit::conferenceFileBytes(names, 600) + std::string(599, 'x'));
    ConferenceFile conferences(board.disk, "CNAMES.@@@");
    ASSERT_TRUE(conferences.isOpen());
    EXPECT_EQ(conferences.recordSize(), 600);
    EXPECT_EQ(conferences.conferenceCount(), 3);
    // Conference 2's record starts at 1202; its name lies at 1717 to 1749.
    EXPECT_EQ(conferences.pathListName(2), "C:\\PCB\\DLPATH.2");
    EXPECT_EQ(conferences.pathListName(0), "DLPATH.0");
}

TEST(ConferenceFile, CutsTheNameAtANulAndDropsTrailingBlanks) {
    IntakeBoard board;
    std::string file = packInt16(548) + std::string(548 * 3, '\0');
    file.replace(2 + 515, 33, fixedWidth("LIST A", 33));                 // blanks as padding
    // The explicit length keeps the NUL inside the string; without it the literal would end at
    // "LIST B" and JUNK would never be written.
    file.replace(2 + 548 + 515, 12, std::string("LIST B\0JUNK  ", 12));  // NUL ends the name
    file.replace(2 + 2 * 548 + 515, 33, std::string(33, ' '));           // all blank
    board.write("CNAMES.@@@", file);
    ConferenceFile conferences(board.disk, "CNAMES.@@@");
    EXPECT_EQ(conferences.pathListName(0), "LIST A");
    EXPECT_EQ(conferences.pathListName(1), "LIST B");
    EXPECT_EQ(conferences.pathListName(2), "");
}

// A record shorter than the name's end reads on into the next record, and
// past the end of the file as NUL bytes.
TEST(ConferenceFile, ReadsShortRecordsFromTheirFirstByte) {
    IntakeBoard board;
    std::string file = packInt16(300) + std::string(300 * 3, '\0');
    // Offset 517 is byte 215 of conference 1's record, which starts at 302.
    file.replace(2 + 515, 7, "NEXT.LS");  // conference 0's field, inside conference 1's record
    board.write("CNAMES.@@@", file + "T");
    ConferenceFile conferences(board.disk, "CNAMES.@@@");
    EXPECT_EQ(conferences.conferenceCount(), 3);
    EXPECT_EQ(conferences.pathListName(0), "NEXT.LS");
    // The open object sees the rewritten file: 520 bytes leave three of the name, and the NULs
    // read past the end finish it.
    board.write("CNAMES.@@@", file.substr(0, 2 + 515 + 3));
    EXPECT_EQ(conferences.pathListName(0), "NEX");
}

TEST(ConferenceFile, HasNoConferencesWithoutAPositiveRecordSize) {
    struct Case {
        const char* label;
        std::string bytes;
        std::int16_t recordSize;
    } cases[] = {
        {"size 0", packInt16(0) + std::string(2000, 'x'), 0},
        {"negative size", packInt16(-548) + std::string(2000, 'x'), -548},
        {"one byte: the missing high byte is 0", "\x10", 16},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IntakeBoard board;
        board.write("CNAMES.@@@", c.bytes);
        ConferenceFile conferences(board.disk, "CNAMES.@@@");
        EXPECT_EQ(conferences.recordSize(), c.recordSize);
        // Size 16 also gives 0, since no record follows the lone byte.
        EXPECT_EQ(conferences.conferenceCount(), 0);
    }
    IntakeBoard board;
    ConferenceFile missing(board.disk, "CNAMES.@@@");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.conferenceCount(), 0);
}

}  // namespace
}  // namespace vkfreq
