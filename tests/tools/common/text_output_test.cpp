// How the tools show text: no byte of a caller's or a board's making reaches
// the terminal raw, and a command shown as a fix runs as shown.
#include "common/text_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/labelled_cases.h"

namespace vkfreq::testing {
namespace {

TEST(TextOutput, ShowsEveryByteATerminalTakesForAControlEscaped) {
    const std::string hostile = std::string("a\x1b[2J\x07\r\x7f\x9b") + "1m\xff" + '\0' + "z";
    EXPECT_EQ(tool::shown(hostile), "a\\x1B[2J\\x07\\x0D\\x7F\\x9B1m\\xFF\\x00z");
    EXPECT_EQ(tool::quoted("say \x1b"), "\"say \\x1B\"");
    // Text shown once passes as it stands: a report may hold quoted names.
    EXPECT_EQ(tool::shown(tool::shown(hostile)), tool::shown(hostile));
    std::ostringstream report;
    tool::writeShown(report, "line \x1b one\nline two\r\n");
    EXPECT_EQ(report.str(), "line \\x1B one\nline two\\x0D\n");
}

TEST(TextOutput, NumberRunsJoinConsecutiveNumbers) {
    EXPECT_EQ(tool::numberRuns({}), "");
    EXPECT_EQ(tool::numberRuns({4}), "4");
    EXPECT_EQ(tool::numberRuns({1, 2, 3, 7, 9, 10}), "1-3, 7, 9-10");
}

struct WordCase {
    const char* label;
    std::string argument;
    std::string word;
};

TEST(TextOutput, CommandWordsAreQuotedOnlyWhereAShellWouldReadTheirBytes) {
    const std::vector<WordCase> cases = {
        {"plain names stand as they are", "DL/INDEX/MAIN.IDX", "DL/INDEX/MAIN.IDX"},
        {"backslashes in double quotes, as both shells keep them", "DL\\INDEX\\MAIN.IDX",
         "\"DL\\INDEX\\MAIN.IDX\""},
        {"a blank", "MY FILES", "\"MY FILES\""},
        {"a backslash at the end would escape the quote", "DL\\", "'DL\\'"},
        {"a dollar sign", "A$B", "'A$B'"},
        {"a single quote", "IT'S", "\"IT'S\""},
        {"both quotes", "A\"B'C", "'A\"B'\\''C'"},
        {"an empty argument", "", "\"\""},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(tool::commandWord(c.argument), c.word);
    }
}

}  // namespace
}  // namespace vkfreq::testing
