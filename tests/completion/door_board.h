// A whole board for door sessions through the real binary: the board's and the
// door's files in the directory the door runs vkfreq in, drive C: below it
// with the conference file, path lists, download security file, level table,
// download directories, display texts and the packet work directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/users_sys.h"
#include "kit/board_config_writer.h"
#include "kit/conference_file_writer.h"
#include "kit/door_api_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/download_security_writer.h"
#include "kit/node_file_writer.h"
#include "kit/request_file_writer.h"
#include "kit/security_level_table_writer.h"
#include "kit/users_sys_writer.h"
#include "session/door_interface.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {

// The caller downloaded 100 bytes already; level 20 allows 1 KB, so 924 are left.
inline const UsersSysFields kDoorUsersBefore{0, 7, 100, 5000};

// Host-side names of the files the tests look at; "c/" is drive C:.
namespace door_files {
inline constexpr std::string_view kPacketDir = "c/WORK1/";
// MYBBS is the board id that setCaller puts into the door's strings; the two must change together.
inline constexpr std::string_view kRequestFile = "c/WORK1/MYBBS.REQ";
inline constexpr std::string_view kAttached = "c/WORK1/ATTACHED.LST";
inline constexpr std::string_view kSession = "c/WORK1/SESSION.TXT";
// The constructor's log base C:\PCB\CALLER followed by the log number 1.
inline constexpr std::string_view kCallerLog = "c/PCB/CALLER1";
inline constexpr std::string_view kProtocolLog = "c/DSZ.LOG";
// This name and those below have no "c/" in front: the files lie in the directory vkfreq is
// started in, not on drive C:.
inline constexpr std::string_view kQueue = "VKDSZ.LST";
inline constexpr std::string_view kReport = "VEKTA4.TXT";
inline constexpr std::string_view kList = "VK-FREQS.LST";
inline constexpr std::string_view kUsers = "USERS.SYS";
}  // namespace door_files

// Display texts of the door, one line each.
inline constexpr std::string_view kUpText = "Your file requests:\r\n";
inline constexpr std::string_view kDownText = "Files for you:\r\n";
inline constexpr std::string_view kOpeningText = "Attached files:\r\n";
inline constexpr std::string_view kClosingText = "End of attached files\r\n";

// The files of the board name each other by DOS paths. run() starts vkfreq in the board directory
// with drive C: set to its "c", so C:\DL\A.ZIP in a path list means c/DL/A.ZIP here. After
// construction a test writes the requests, calls run() for each step of the door and reads the
// files back; what one run leaves on disk is there for the next.
class DoorBoard {
public:
    explicit DoorBoard(std::string_view caller = "JOHN DOE") {
        kit::BoardConfigDescription config;
        config.callerLogBase = "C:\\PCB\\CALLER";
        config.conferenceFile = "C:\\PCB\\CNAMES";
        config.securityLevelFile = "C:\\PCB\\PWRD";
        config.downloadSecurityFile = "C:\\PCB\\DLSEC";
        config.callerLogNumber = "1";
        write("PCBOARD.DAT", kit::boardConfigBytes(config));
        write(door_files::kUsers, kit::usersSysImage(kDoorUsersBefore));

        const std::vector<std::string> pathLists = {"C:\\PCB\\DLPATH0", "C:\\PCB\\DLPATH1"};
        // PCBOARD.DAT names this file as C:\PCB\CNAMES, without the extension it has on disk.
        write("c/PCB/CNAMES.@@@", kit::conferenceFileBytes(pathLists));
        write("c/PCB/DLPATH0", kit::downloadPathListText(std::vector<std::string>{"C:\\DL\\"}));
        write("c/PCB/DLPATH1", kit::downloadPathListText(std::vector<std::string>{"C:\\FREE\\"}));
        const std::vector<kit::DownloadSecurityLine> security = {
            {"C:\\FREE\\", "*.*", 0, "FREE"},
            {"C:\\DL\\", "SECRET", 100, ""},
        };
        write("c/PCB/DLSEC", kit::downloadSecurityText(security));
        std::vector<kit::SecurityLevelLine> levels(3);
        levels[0].level = 10;
        levels[1].level = 20;
        // Level 20 is the one setCaller gives the caller, so this is the limit that applies to
        // him: 1 KB, which is 1024 bytes.
        levels[1].dailyKbLimit = 1;
        levels[2].level = 100;
        levels[2].dailyKbLimit = 10000;
        write("c/PCB/PWRD", kit::securityLevelTableText(levels, kit::SecurityTableFormat::eighteenFields));

        // The sizes are set against the 924 bytes the caller has left. A.ZIP and B.ZIP fit
        // together with 300 + 500 = 800, while BIG.ZIP with 2000 is too large by itself. FREE.ZIP
        // is larger still and lies in the directory that the security file lists with FREE.
        write("c/DL/A.ZIP", std::string(300, 'a'));
        write("c/DL/B.ZIP", std::string(500, 'b'));
        write("c/DL/BIG.ZIP", std::string(2000, 'g'));
        write("c/DL/SECRET.ZIP", std::string(10, 's'));
        write("c/FREE/FREE.ZIP", std::string(5000, 'f'));

        write("c/DOOR/TEXT/F-UP", kUpText);
        write("c/DOOR/TEXT/F-DOWN", kDownText);
        write("c/DOOR/TEXT/F-VEKTA1", kOpeningText);
        write("c/DOOR/TEXT/F-VEKTA2", kClosingText);
        // No file is written into the packet directory here, so it has to be made on its own.
        std::filesystem::create_directories(dir.path() / door_files::kPacketDir);
        setCaller(caller);
    }

    TempDir dir;

    void write(std::string_view name, std::string_view bytes) const { dir.write(name, bytes); }
    std::string read(std::string_view name) const { return dir.read(name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(dir.path() / name); }
    // A name that does not exist is no error: the library call then returns false, and the result
    // is dropped.
    void remove(std::string_view name) const { std::filesystem::remove(dir.path() / name); }

    // The caller online now: the node file and the name the door shows.
    void setCaller(std::string_view caller) const {
        // The node file and the door's file must carry the same name, so both are written from one
        // argument. A later call puts another caller on the same board: it replaces these two
        // files and leaves the rest, USERS.SYS and the packet directory included, as the runs
        // before left it.
        kit::NodeFileDescription node;
        node.userName = std::string(caller);
        write("PCBOARD.SYS", kit::nodeFileBytes(node));
        kit::DoorInterfaceDescription door;
        door.words = {{door::kNodeNumberWord, 1},
                      {door::kUserSecurityWord, 20},
                      {door::kTransferRateWord, 1000},
                      {door::kMinutesLeftWord, 60}};
        // The protocol's description and log variable are stored under index 26, the place of the
        // letter Z. The variable's name must be the one environment() sets.
        door.strings = {{door::kDoorHomeDirString, "C:\\DOOR\\"},
                        {door::kPacketWorkDirString, "C:\\WORK#\\"},
                        {door::kCallerNameString, std::string(caller)},
                        {door::kProtocolLetterString, "Z"},
                        {door::kBbsIdString, "MYBBS"},
                        {door::protocolDescriptionString(26), "Zmodem (batch)"},
                        {door::protocolLogVariableString(26), "DSZLOG"}};
        write("VEKTA4.API", kit::doorApiFile(door));
    }

    void writeRequests(const std::vector<kit::RequestFileEntry>& entries) const {
        write(door_files::kRequestFile, kit::requestFileBytes(entries));
    }

    std::map<std::string, std::string> environment() const {
        // The first value is a path of the host, the second a DOS path that leads to c/DSZ.LOG
        // through the first. The constructor writes no log, so a test of a batch transfer has to
        // write it.
        return {{"VKFREQ_DRIVE_C", dir.file("c")}, {"DSZLOG", "C:\\DSZ.LOG"}};
    }

    ProgramRun run(const std::string& args) const { return runVkfreq(dir.path(), args, environment()); }
};

}  // namespace vkfreq::testing
