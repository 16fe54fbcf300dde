// Names that Windows and its command interpreter read otherwise than vkfreq
// forms them. A door whose packet work directory is written with "/": the
// interpreter reads "/" as the start of a switch, and COPY handed
// ./c/WORK1/A.ZIP copies into "." (the board's own directory, where a file
// named USERS.SYS would go over the board's) and takes the rest for
// switches. And other spellings of the packet work directory's own files: a
// name's trailing dot, which the system drops, and the short 8.3 name of a
// long one, which opens the long one.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sessions/door_board.h"
#include "support/labelled_cases.h"
#include "support/literal_path.h"

namespace vkfreq {
namespace {

using testing::DoorBoard;
using testing::expectRunQuietly;
using testing::PrintTo;
namespace files = testing::door_files;

std::string systemInterpreter() {
    wchar_t directory[MAX_PATH] = {};
    ::GetSystemDirectoryW(directory, MAX_PATH);
    return (std::filesystem::path(directory) / "cmd.exe").string();
}

// The names of the entries directly in the directory.
std::set<std::string> entriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(SlashNames, ASessionWithTheSystemInterpreterLeavesNothingInTheBoardsDirectory) {
    DoorBoard board;
    board.useRelativeNames("./c/WORK#/");
    board.writeRequests({{"A.ZIP", 0}, {"b.zip", 0}, {"FREE.ZIP", 1}});
    std::map<std::string, std::string> environment = board.environment();
    environment["COMSPEC"] = systemInterpreter();
    const std::set<std::string> before = entriesOf(board.dir.path());

    for (std::string_view mode : {"U", "D", "R"}) {
        // No command ran: it would have shown its header on standard error.
        expectRunQuietly(testing::runVkfreq(board.dir.path(), std::string(mode), environment),
                         "User name: JOHN DOE\r\n", std::string(mode));
    }
    std::set<std::string> expected = before;
    expected.insert({std::string(files::kList), std::string(files::kReport)});
    EXPECT_EQ(entriesOf(board.dir.path()), expected);
    EXPECT_EQ(board.read("c/WORK1/A.ZIP"), board.read("c/DL/A.ZIP"));
    EXPECT_EQ(board.read("c/WORK1/b.zip"), board.read("c/DL/B.ZIP"));
    EXPECT_EQ(board.read("c/WORK1/FREE.ZIP"), board.read("c/FREE/FREE.ZIP"));
    EXPECT_EQ(board.read(files::kAttached), testing::attachedLine("0", true, "A.ZIP") +
                                                testing::attachedLine("0", true, "b.zip") +
                                                testing::attachedLine("1", true, "FREE.ZIP"));
}

// The short name the system gives the file, as the program forms names:
// its last component in place of the long one's.
std::string shortNameOf(const std::filesystem::path& file) {
    const std::wstring literal = testing::literalPath(file).wstring();
    std::wstring shortPath(MAX_PATH * 4, L'\0');
    const DWORD length = ::GetShortPathNameW(literal.c_str(), shortPath.data(), MAX_PATH * 4);
    shortPath.resize(length);
    return std::filesystem::path(shortPath).filename().string();
}

struct AliasCase {
    const char* label;
    bool interpreter;  // COMSPEC names the system's; else vkfreq copies itself
};

class PacketListAliases : public ::testing::TestWithParam<AliasCase> {};

// A requested file named like the request file with a trailing dot, and one
// named like the short name of a request file whose name is long (a board id
// of nine characters): each is that file for the system, and its copy would
// replace it. Neither copy is made; the request file stays byte for byte.
TEST_P(PacketListAliases, AreNotCopiedOverTheRequestFile) {
    const AliasCase& c = GetParam();
    for (std::string_view boardId : {"MYBBS", "DEMOBOARD"}) {
        SCOPED_TRACE(boardId);
        DoorBoard board;
        board.useRelativeNames("c\\WORK#\\");
        board.setBoardId(boardId);
        board.writeRequests({{"A.ZIP", 0}});
        const std::string alias =
            boardId == "MYBBS" ? "MYBBS.REQ." : shortNameOf(board.dir.path() / board.requestFile());
        ASSERT_NE(alias, std::string(boardId) + ".REQ") << "the system gives the long name a short one";
        board.writeRequests({{alias, 0}, {"A.ZIP", 0}});
        const std::string requests = board.read(board.requestFile());
        // As long as the request file: no other size shows it for another file.
        board.write("c/DL/" + alias, std::string(requests.size(), 'x'));
        std::map<std::string, std::string> environment = board.environment();
        if (c.interpreter)
            environment["COMSPEC"] = systemInterpreter();

        for (std::string_view mode : {"U", "D"}) {
            const testing::ProgramRun run =
                testing::runVkfreq(board.dir.path(), std::string(mode), environment);
            ASSERT_TRUE(run.started) << mode;
            EXPECT_EQ(run.standardOutput, "User name: JOHN DOE\r\n") << mode;
        }
        EXPECT_EQ(board.read(board.requestFile()), requests);
        EXPECT_EQ(board.read(files::kReport),
                  std::string(testing::kDownText) + testing::deliveryLine(alias, "Could not copy this file") +
                      testing::deliveryLine("A.ZIP", "Included in this mail packet") + "\r\n");
        EXPECT_EQ(board.read("c/WORK1/A.ZIP"), board.read("c/DL/A.ZIP"));
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, PacketListAliases,
                         ::testing::Values(AliasCase{"by the system's interpreter", true},
                                           AliasCase{"by vkfreq itself", false}),
                         [](const auto& test) { return testing::caseName(test.param.label); });

}  // namespace
}  // namespace vkfreq
