/*
 * Checks readByteLimit, which turns a caller's security level into a download limit in bytes by
 * reading a comma-separated table from the board's disk. Each parameterized case writes its own
 * table text as LEVELS into a fresh BoardDirectory, reads the limit back through that board's disk
 * and compares it with the expected number. The cases cover the choice of entry, both line forms,
 * irregular line ends and limits too large for 32 bits. A separate test covers a board without the
 * table.
 */
#include "delivery/security_level_table.h"

#include <gtest/gtest.h>

#include "delivery_board.h"

namespace vkfreq {
namespace {

using testing::PrintTo;

using testing::BoardDirectory;

// Levels 10, 20 and 100 with limits of 100, 200 and 1000 K-bytes, in the
// six-field form and in the board's current 18-field form.
constexpr std::string_view kSixFields =
    "ALPHA,10,60,100,2400,5\r\n"
    "BETA,20,60,200,2400,5\r\n"
    "GAMMA,100,60,1000,2400,5\r\n";
// Blanks pad the BETA fields, and the last GAMMA field is quoted with a comma inside, so the cases
// on this table also show that neither disturbs the level or the limit.
constexpr std::string_view kEighteenFields =
    "ALPHA,10,60,100,2400,5,1,2,3,4,5,6,7,8,9,10,11,12\r\n"
    "BETA ,20 ,60 ,200 ,2400 ,5 ,1,2,3,4,5,6,7,8,9,10,11,12\r\n"
    "GAMMA,100,60,1000,2400,5,1,2,3,4,5,6,7,8,9,10,11,\"x,y\"\r\n";

struct LimitCase {
    const char* label;
    std::string_view table;
    std::int16_t userSecurity;
    // In bytes, while the table's fourth field counts K-bytes: a field of 200 is expected as
    // 204800.
    std::int64_t byteLimit;
};

class ByteLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ByteLimit, IsTheLimitOfTheFirstLevelAtLeastTheCallers) {
    const LimitCase& c = GetParam();
    BoardDirectory board;
    board.write("LEVELS", c.table);
    EXPECT_EQ(readByteLimit(board.disk, "LEVELS", c.userSecurity), c.byteLimit);
}

// In the run-on case the fields 10, 0, 7 count across the line end, so 7 becomes the limit.
// 4194305 K-bytes are 2^32 + 1024 bytes, which 32-bit arithmetic would cut to 1024. The Ctrl-Z
// literal is split because the B after \x1a would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Tables, ByteLimit,
    ::testing::Values(LimitCase{"level between two entries takes the higher", kSixFields, 15, 200 * 1024},
                      LimitCase{"level equal to an entry takes that entry", kSixFields, 20, 200 * 1024},
                      LimitCase{"level below every entry takes the first", kSixFields, -5, 100 * 1024},
                      LimitCase{"level above every entry takes the last", kSixFields, 200, 1000 * 1024},
                      LimitCase{"eighteen fields: between two entries", kEighteenFields, 15, 200 * 1024},
                      LimitCase{"eighteen fields: above every entry", kEighteenFields, 200, 1000 * 1024},
                      LimitCase{"eighteen fields: an exact level", kEighteenFields, 100, 1000 * 1024},
                      LimitCase{"the rest of a line skipped after a comma with nothing after it",
                                "A,10,0,1,0,0,\r\nB,20,0,2,0,0\r\n", 20, 2 * 1024},
                      LimitCase{"a lone LF ends a skipped line", "A,10,0,1,0,0,9,9\nB,20,0,2,0,0\n", 20,
                                2 * 1024},
                      LimitCase{"a six-field line without a line end is the last entry",
                                "A,10,0,1,0,0\r\nB,20,0,2,0,0", 99, 2 * 1024},
                      LimitCase{"fewer fields let an entry run on into the next line",
                                "A,10,0\r\n7,0,0\r\nB,20,0,2,0,0\r\n", 10, 7 * 1024},
                      LimitCase{"an empty table gives 0", "", 10, 0},
                      LimitCase{"a Ctrl-Z ends the table",
                                "A,10,0,1,0,0\r\n\x1a"
                                "B,20,0,2,0,0\r\n",
                                20, 1024},
                      LimitCase{"a limit beyond 32 bits is exact", "A,10,0,4194305,0,0\r\n", 10, 4294968320},
                      LimitCase{"a limit of 2^21 K-bytes is 2 GiB, not the lowest number",
                                "A,10,0,2097152,0,0\r\n", 10, 2147483648}),
    [](const auto& test) { return testing::caseName(test.param.label); });

// LEVELS is never written here, so the absent file must give the same 0 as an empty table.
TEST(ByteLimitTable, MissingTableGivesZero) {
    BoardDirectory board;
    EXPECT_EQ(readByteLimit(board.disk, "LEVELS", 10), 0);
}

}  // namespace
}  // namespace vkfreq
