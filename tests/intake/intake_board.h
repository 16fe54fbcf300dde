// A small board for the intake tests, made with the kit in a temporary
// directory that is the current directory while it lives: PCBOARD.DAT naming
// the conference file CNAMES and the download security file DLSEC, one path
// list per conference, and the caller's request file PKT/BOARD.REQ.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "intake/request_intake.h"
#include "kit/board_config_writer.h"
#include "kit/conference_file_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/download_security_writer.h"
#include "kit/file_index_builder.h"
#include "kit/request_file_writer.h"
#include "records/request_list.h"
#include "session/session_context.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {

inline constexpr std::string_view kCallerName = "JOHN CALLER              ";  // 25 characters
inline constexpr std::string_view kRequestFile = "PKT/BOARD.REQ";
inline constexpr std::string_view kIndexHitLog = "VK-FREQ.3";

class IntakeBoard {
public:
    IntakeBoard() : cwd_(dir.path()) {
        kit::BoardConfigDescription config;
        config.conferenceFile = "CNAMES";
        config.downloadSecurityFile = "DLSEC";
        write("PCBOARD.DAT", kit::boardConfigBytes(config));
    }

    TempDir dir;
    testing::SystemHost disk;
    SessionContext context = defaultContext();

    void write(std::string_view name, std::string_view bytes) const { dir.write(name, bytes); }
    std::string read(std::string_view name) const { return dir.read(name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(dir.path() / name); }
    // A download file of a few bytes.
    void addFile(std::string_view path) const { write(path, "data of " + std::string(path)); }

    // Conference N's download path list is named DLPATH.N and holds `lines`.
    void setConferences(
        const std::vector<std::vector<std::string>>& pathLists,
        std::int32_t recordSize = static_cast<std::int32_t>(conference_file::kMinimumRecordSize)) const {
        std::vector<std::string> names;
        for (std::size_t n = 0; n < pathLists.size(); ++n) {
            names.push_back("DLPATH." + std::to_string(n));
            write(names.back(), kit::downloadPathListText(pathLists[n]));
        }
        write("CNAMES.@@@", kit::conferenceFileBytes(names, recordSize));
    }
    void setSecurity(const std::vector<kit::DownloadSecurityLine>& lines) const {
        write("DLSEC", kit::downloadSecurityText(lines));
    }
    void setRequests(const std::vector<kit::RequestFileEntry>& entries) const {
        write(kRequestFile, kit::requestFileBytes(entries));
    }

    void run() { run(disk); }
    void run(platform::Host& host) {
        Session session{context, DoorInterface::fromBlocks({})};
        runRequestIntake(host, session);
    }

    std::string listHeader() const { return read(kRequestListFile).substr(0, request_list::kHeaderSize); }
    std::vector<RequestRecord> records() const {
        std::string list = read(kRequestListFile);
        std::vector<RequestRecord> result;
        for (std::size_t at = request_list::kHeaderSize; at + request_list::kRecordSize <= list.size();
             at += request_list::kRecordSize) {
            result.push_back(
                RequestRecord::decode(std::string_view(list).substr(at, request_list::kRecordSize)));
        }
        return result;
    }

private:
    static SessionContext defaultContext() {
        SessionContext context;
        context.modeLetter = "U";
        context.packetWorkDir = "PKT/";
        context.bbsId = "BOARD";
        context.doorHomeDir = "HOME/";
        context.nodeNumber = 3;
        context.nodeText = "3";
        context.userSecurity = 20;
        context.userName = std::string(kCallerName);
        return context;
    }

    ScopedWorkingDirectory cwd_;
};

// A line of the index hit log: the caller's name and the full path in
// 14-character zones, then -1 or 0 and a blank.
inline std::string indexHitLine(std::string_view fullPath, bool exists) {
    std::string line(kCallerName);
    line += "   ";  // 25 characters fill two zones but 3
    line += fullPath;
    line.append(14 - line.size() % 14, ' ');
    line += exists ? "-1 " : "0 ";
    return line + "\r\n";
}

}  // namespace vkfreq::testing
