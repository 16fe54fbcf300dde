/*
 * Compares the board configuration writer's output with a whole expected text, in which unset
 * lines mostly hold their own number and given settings stand at fixed positions, and checks which
 * values and line counts make it throw.
 */
#include "kit/board_config_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vkfreq::kit {
namespace {

TEST(BoardConfigWriter, WritesTheGivenLinesAmongNumberedFillers) {
    const std::string bytes =
        boardConfigBytes({.callerLogBase = "LOG", .callerLogNumber = " 3", .lineCount = 92});
    std::string expected;
    for (int line = 1; line <= 92; ++line) {
        expected += line == 30                   ? "LOG"
                    : line == 91                 ? " 3"
                    : (line >= 31 && line <= 33) ? ""
                                                 : std::to_string(line);
        expected += "\r\n";
    }
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(boardConfigBytes({.lineCount = 0}), "");
}

TEST(BoardConfigWriter, RefusesLinesThatWouldEndEarlyOrLieBeyondTheFile) {
    EXPECT_THROW(boardConfigBytes({.conferenceFile = "A\rB"}), std::invalid_argument);
    EXPECT_THROW(boardConfigBytes({.securityLevelFile = "A\x1a"}), std::invalid_argument);
    EXPECT_THROW(boardConfigBytes({.callerLogNumber = "3", .lineCount = 90}), std::invalid_argument);
    EXPECT_THROW(boardConfigBytes({.lineCount = -1}), std::invalid_argument);
    EXPECT_NO_THROW(boardConfigBytes({.callerLogBase = "LOG", .lineCount = 30}));
}

}  // namespace
}  // namespace vkfreq::kit
