// A door whose packet work directory is written with "/", on Windows, where
// the command interpreter reads "/" as the start of a switch: COPY handed
// ./c/WORK1/A.ZIP copies into "." (the board's own directory, where a file
// named USERS.SYS would go over the board's) and takes the rest for switches.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kit/board_config_writer.h"
#include "kit/conference_file_writer.h"
#include "kit/door_interface_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/download_security_writer.h"
#include "sessions/door_board.h"

namespace vkfreq {
namespace {

using testing::DoorBoard;
using testing::expectRunQuietly;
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

// The door board with names relative to its directory, so that the
// interpreter, which reads the names as vkfreq formed them, finds the same
// files; the door writes the packet work directory with "/".
void useRelativeNames(const DoorBoard& board) {
    kit::BoardConfigDescription config;
    config.callerLogBase = "c\\PCB\\CALLER";
    config.conferenceFile = "c\\PCB\\CNAMES";
    config.securityLevelFile = "c\\PCB\\PWRD";
    config.downloadSecurityFile = "c\\PCB\\DLSEC";
    config.callerLogNumber = "1";
    board.write("PCBOARD.DAT", kit::boardConfigBytes(config));
    board.write("c/PCB/CNAMES.@@@",
                kit::conferenceFileBytes(std::vector<std::string>{"c\\PCB\\DLPATH0", "c\\PCB\\DLPATH1"}));
    board.write("c/PCB/DLPATH0", kit::downloadPathListText(std::vector<std::string>{"c\\DL\\"}));
    board.write("c/PCB/DLPATH1", kit::downloadPathListText(std::vector<std::string>{"c\\FREE\\"}));
    board.write("c/PCB/DLSEC", kit::downloadSecurityText(
                                   std::vector<kit::DownloadSecurityLine>{{"c\\FREE\\", "*.*", 0, "FREE"}}));
    kit::DoorInterfaceDescription door;
    door.words = {{door::kNodeNumberWord, 1},
                  {door::kUserSecurityWord, 20},
                  {door::kTransferRateWord, 1000},
                  {door::kMinutesLeftWord, 60}};
    door.strings = {{door::kDoorHomeDirString, "c\\DOOR\\"},
                    {door::kPacketWorkDirString, "./c/WORK#/"},
                    {door::kCallerNameString, "JOHN DOE"},
                    {door::kProtocolLetterString, "Z"},
                    {door::kBbsIdString, "MYBBS"}};
    board.write("VEKTA4.API", kit::doorApiFile(door));
}

TEST(SlashNames, ASessionWithTheSystemInterpreterLeavesNothingInTheBoardsDirectory) {
    DoorBoard board;
    useRelativeNames(board);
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

}  // namespace
}  // namespace vkfreq
