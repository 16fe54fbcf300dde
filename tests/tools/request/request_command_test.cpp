// vkboard request: the caller's request file, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/command.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

class RequestCommand : public ::testing::Test {
protected:
    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
};

std::string entry(const std::string& paddedName, const std::string& conference) {
    return paddedName + conference + std::string(4, '\0');
}

TEST_F(RequestCommand, WritesOneEntryPerRequestInOrder) {
    const ToolOutput run = runToolCommand("request", {"MYBBS.REQ", "3:FILE.ZIP", "-1:readme.txt",
                                                      "0:", "32767:ABCDEFGHIJKL", "-32768:A:B", "0x10:X"});
    EXPECT_EQ(run.status, tool::kExitOk);
    EXPECT_EQ(temp.read("MYBBS.REQ"),
              entry("FILE.ZIP    ", std::string("\x03\x00", 2)) + entry("readme.txt  ", "\xFF\xFF") +
                  entry("            ", std::string("\x00\x00", 2)) + entry("ABCDEFGHIJKL", "\xFF\x7F") +
                  entry("A:B         ", std::string("\x00\x80", 2)) +
                  entry("X           ", std::string("\x10\x00", 2)));
}

TEST_F(RequestCommand, WithoutEntriesMakesAnEmptyFile) {
    temp.write("MYBBS.REQ", "an earlier request file");
    runToolCommand("request", {"MYBBS.REQ"});
    EXPECT_EQ(temp.read("MYBBS.REQ"), "");
}

struct RefusalCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string message;
};

TEST_F(RequestCommand, RefusesWhatAnEntryCannotHoldAndWritesNothing) {
    const std::vector<RefusalCase> cases = {
        {"a name of 13 bytes",
         {"X.REQ", "1:A.ZIP", "1:ABCDEFGHIJKLM"},
         "a requested name holds at most 12 characters: \"ABCDEFGHIJKLM\""},
        {"a conference above 16 bits",
         {"X.REQ", "32768:A"},
         "the conference of \"32768:A\" is not a number from -32768 to 32767"},
        {"a conference that is no number", {"X.REQ", "3a:A"}, "the conference of \"3a:A\" is not a number"},
        {"an empty conference", {"X.REQ", ":A"}, "the conference of \":A\" is not a number"},
        {"no colon", {"X.REQ", "FILE.ZIP"}, "\"FILE.ZIP\" is not CONF:NAME"},
        {"no OUT", {}, "expects OUT and CONF:NAME entries"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            runToolCommand("request", c.arguments);
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& refusal) {
            EXPECT_EQ(std::string(refusal.what()).substr(0, c.message.size()), c.message);
        }
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "X.REQ"));
    }
}

}  // namespace
}  // namespace vkfreq::testing
