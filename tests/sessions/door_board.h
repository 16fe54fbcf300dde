// A whole board for door sessions through the real binary: the board's and the
// door's files in the directory the door runs vkfreq in, drive C: below it
// with the conference file, path lists, download security file, level table,
// download directories, display texts and the packet work directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kit/board_config_writer.h"
#include "kit/conference_file_writer.h"
#include "kit/door_interface_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/download_security_writer.h"
#include "kit/node_file_writer.h"
#include "kit/request_file_writer.h"
#include "kit/security_level_table_writer.h"
#include "kit/users_sys_writer.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "session/door_interface.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq::testing {

// The caller downloaded 100 bytes already; level 20 allows 1 KB, so 924 are left.
inline const UsersSysFields kDoorUsersBefore{0, 7, 100, 5000};

// Host-side names of the files the tests look at; "c/" is drive C:.
namespace door_files {
inline constexpr std::string_view kPacketDir = "c/WORK1/";
inline constexpr std::string_view kRequestFile = "c/WORK1/MYBBS.REQ";
inline constexpr std::string_view kAttached = "c/WORK1/ATTACHED.LST";
inline constexpr std::string_view kSession = "c/WORK1/SESSION.TXT";
inline constexpr std::string_view kCallerLog = "c/PCB/CALLER1";
inline constexpr std::string_view kProtocolLog = "c/DSZ.LOG";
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

// The line every mode prints first for the door's caller, and two of D's
// messages the session tests look for.
inline constexpr std::string_view kUserLine = "User name: JOHN DOE\r\n";
inline constexpr std::string_view kIncluded = "Included in this mail packet";
inline constexpr std::string_view kNotCopied = "Could not copy this file";

class DoorBoard {
public:
    explicit DoorBoard(std::string_view caller = "JOHN DOE") {
        writeBoardNames("C:\\");
        write(door_files::kUsers, kit::usersSysImage(kDoorUsersBefore));
        std::vector<kit::SecurityLevelLine> levels(3);
        levels[0].level = 10;
        levels[1].level = 20;
        levels[1].dailyKbLimit = 1;
        levels[2].level = 100;
        levels[2].dailyKbLimit = 10000;
        write("c/PCB/PWRD", kit::securityLevelTableText(levels, kit::SecurityTableFormat::eighteenFields));

        write("c/DL/A.ZIP", std::string(300, 'a'));
        write("c/DL/B.ZIP", std::string(500, 'b'));
        write("c/DL/BIG.ZIP", std::string(2000, 'g'));
        write("c/DL/SECRET.ZIP", std::string(10, 's'));
        write("c/FREE/FREE.ZIP", std::string(5000, 'f'));

        write("c/DOOR/TEXT/F-UP", kUpText);
        write("c/DOOR/TEXT/F-DOWN", kDownText);
        write("c/DOOR/TEXT/F-VEKTA1", kOpeningText);
        write("c/DOOR/TEXT/F-VEKTA2", kClosingText);
        std::filesystem::create_directories(dir.path() / door_files::kPacketDir);
        setCaller(caller);
    }

    TempDir dir;

    void write(std::string_view name, std::string_view bytes) const { dir.write(name, bytes); }
    std::string read(std::string_view name) const { return dir.read(name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(dir.path() / name); }
    void remove(std::string_view name) const { std::filesystem::remove(dir.path() / name); }

    // The caller online now: the node file and the name the door shows.
    void setCaller(std::string_view caller) const {
        caller_ = caller;
        kit::NodeFileDescription node;
        node.userName = std::string(caller);
        write("PCBOARD.SYS", kit::nodeFileBytes(node));
        writeDoorInterface();
    }
    // The time left in the call, which a batch transfer must fit into.
    void setMinutesLeft(std::uint16_t minutes) const {
        minutesLeft_ = minutes;
        writeDoorInterface();
    }
    // The board's id, which names the request file.
    void setBoardId(std::string_view id) const {
        boardId_ = id;
        writeDoorInterface();
    }
    // The board's files name everything relative to its directory ("c\DL\"),
    // as an interpreter started there reads the names vkfreq forms; the door
    // writes the packet work directory as `packetWorkDir`.
    void useRelativeNames(std::string_view packetWorkDir) const {
        writeBoardNames("c\\");
        doorHomeDir_ = "c\\DOOR\\";
        packetWorkDir_ = packetWorkDir;
        writeDoorInterface();
    }

    // The host-side name of the request file.
    std::string requestFile() const { return std::string(door_files::kPacketDir) + boardId_ + ".REQ"; }

    void writeRequests(const std::vector<kit::RequestFileEntry>& entries) const {
        write(requestFile(), kit::requestFileBytes(entries));
    }

    std::map<std::string, std::string> environment() const {
        return {{"VKFREQ_DRIVE_C", dir.file("c")}, {"DSZLOG", "C:\\DSZ.LOG"}};
    }

    ProgramRun run(const std::string& args) const { return runVkfreq(dir.path(), args, environment()); }

private:
    // The board's files that name others, each name starting with `start`
    // ("C:\" for drive C, "c\" for the directory below the board's).
    void writeBoardNames(const std::string& start) const {
        kit::BoardConfigDescription config;
        config.callerLogBase = start + "PCB\\CALLER";
        config.conferenceFile = start + "PCB\\CNAMES";
        config.securityLevelFile = start + "PCB\\PWRD";
        config.downloadSecurityFile = start + "PCB\\DLSEC";
        config.callerLogNumber = "1";
        write("PCBOARD.DAT", kit::boardConfigBytes(config));
        const std::vector<std::string> pathLists = {start + "PCB\\DLPATH0", start + "PCB\\DLPATH1"};
        write("c/PCB/CNAMES.@@@", kit::conferenceFileBytes(pathLists));
        write("c/PCB/DLPATH0", kit::downloadPathListText(std::vector<std::string>{start + "DL\\"}));
        write("c/PCB/DLPATH1", kit::downloadPathListText(std::vector<std::string>{start + "FREE\\"}));
        const std::vector<kit::DownloadSecurityLine> security = {
            {start + "FREE\\", "*.*", 0, "FREE"},
            {start + "DL\\", "SECRET", 100, ""},
        };
        write("c/PCB/DLSEC", kit::downloadSecurityText(security));
    }

    void writeDoorInterface() const {
        kit::DoorInterfaceDescription door;
        door.words = {{door::kNodeNumberWord, 1},
                      {door::kUserSecurityWord, 20},
                      {door::kTransferRateWord, 1000},
                      {door::kMinutesLeftWord, minutesLeft_}};
        door.strings = {{door::kDoorHomeDirString, doorHomeDir_},
                        {door::kPacketWorkDirString, packetWorkDir_},
                        {door::kCallerNameString, caller_},
                        {door::kProtocolLetterString, "Z"},
                        {door::kBbsIdString, boardId_},
                        {door::protocolDescriptionString(26), "Zmodem (batch)"},
                        {door::protocolLogVariableString(26), "DSZLOG"}};
        write("VEKTA4.API", kit::doorApiFile(door));
    }

    // What VEKTA4.API holds. The setters are const as the writes are: what
    // they change is the board's files.
    mutable std::string caller_;
    mutable std::uint16_t minutesLeft_ = 60;
    mutable std::string boardId_ = "MYBBS";
    mutable std::string doorHomeDir_ = "C:\\DOOR\\";
    mutable std::string packetWorkDir_ = "C:\\WORK#\\";
};

// --- The lines and records a session writes ---------------------------------

inline std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

inline std::string padded(std::string_view text, std::size_t width) {
    return std::string(text) + blanks(width > text.size() ? width - text.size() : 0);
}

// Report line of intake: conference at column 14, name at 28, message at 44.
inline std::string intakeLine(std::string_view conference, std::string_view name, std::string_view message) {
    return blanks(14) + padded(conference, 14) + padded(name, 16) + std::string(message) + "\r\n";
}

// Report line of delivery: the stored name at column 6, the message at 28.
inline std::string deliveryLine(std::string_view name, std::string_view message) {
    return blanks(6) + padded(name, 22) + std::string(message) + "\r\n";
}

inline std::string attachedLine(std::string_view conference, bool delivered, std::string_view name) {
    return std::string(conference) + " " + (delivered ? ",0," : ",-1,") + std::string(name) + "," +
           std::string(name) + "\r\n";
}

// SESSION.TXT line: the stored name at 1-based column 10, the text at 29.
inline std::string sessionLine(std::string_view name, std::string_view text) {
    return blanks(9) + padded(name, 19) + std::string(text) + "\r\n";
}

inline std::string callerLogLine(std::string_view name) {
    return blanks(6) + padded("(D) " + std::string(name) + " Completed via Vekta Door", 56) + "\r\n";
}

inline RequestRecord expectedRecord(DeliveryStatus status, RequestState state, std::int16_t conference,
                                    std::string_view name, std::string_view path) {
    RequestRecord record;
    record.deliveryStatus = status;
    record.state = state;
    record.conference = conference;
    record.fileName = fixedWidth(name, 12);
    record.fullPath = fixedWidth(path, 112);
    return record;
}

// --- What a run must leave ---------------------------------------------------

inline void expectRunQuietly(const ProgramRun& run, std::string_view output, const std::string& label) {
    ASSERT_TRUE(run.started) << label;
    EXPECT_FALSE(run.timedOut) << label;
    EXPECT_EQ(run.exitCode, 0) << label;
    EXPECT_EQ(run.standardOutput, output) << label;
    EXPECT_EQ(run.standardError, "") << label;
}

// USERS.SYS: the four fields as given, every other byte as the board had it
// (with the fields `was`).
inline void expectUsers(const DoorBoard& board, const UsersSysFields& expected, const std::string& label,
                        const UsersSysFields& was = kDoorUsersBefore) {
    const std::string before = kit::usersSysImage(was);
    const std::string after = board.read(door_files::kUsers);
    ASSERT_EQ(after.size(), before.size()) << label;
    const UsersSysFields fields = decodeUsersSysFields(after);
    EXPECT_EQ(fields.completionFlag, expected.completionFlag) << label;
    EXPECT_EQ(fields.downloadCount, expected.downloadCount) << label;
    EXPECT_EQ(fields.downloadBytes, expected.downloadBytes) << label;
    EXPECT_EQ(fields.downloadBytesTotal, expected.downloadBytesTotal) << label;
    for (std::size_t offset = 0; offset < after.size(); ++offset) {
        if (!kit::isUsersSysField(offset)) {
            ASSERT_EQ(after[offset], before[offset]) << label << " @" << offset;
        }
    }
}

}  // namespace vkfreq::testing
