/*
 * Judges the packet work directory of the start-up session in two stages. The first asks whether
 * the directory can serve at all: named, present, and not the board's own. The second runs only if
 * the first allows it, and tells whether the one request file mode U would open is there, or
 * others that it would pass over. Without a session there is no directory to judge, and nothing is
 * reported.
 */
#include "check/packet_directory_check.h"

#include <filesystem>
#include <string>
#include <vector>

#include "common/name_translation.h"
#include "common/text_output.h"
#include "intake/request_file.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "session/board_config.h"
#include "session/door_interface.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

// Files of the board that the caller's upload must never reach.
constexpr std::string_view kBoardFiles[] = {kBoardConfigurationFile, kNodeFile, kUsersFile,
                                            kDoorInterfaceFile, kRequestListFile};

// The directory comes from the door interface file, so findings point at its string entry and not
// at a line or offset.
std::string packetPlace() {
    return "string " + std::to_string(door::kPacketWorkDirString);
}

// False when the directory cannot be the packet work directory at all.
bool checkDirectory(BoardFacts& facts, FindingList& findings, const std::string& work) {
    const std::string file(kDoorInterfaceFile);
    if (work.empty()) {
        findings.add(
            Severity::error, "packet-directory.empty", file, packetPlace(),
            "the packet work directory is empty: the caller's upload and mode D's lists and copies all "
            "land in the board's own directory",
            "let the door name a directory of its own for each node");
        return false;
    }
    // The name is the board's own spelling; the translation gives the host directory, or nothing
    // when there is none.
    const std::optional<std::string> host = hostDirectoryOf(facts.tools, work);
    if (!host) {
        // On true the drive is the cause, and a second finding about a missing directory would
        // mislead.
        if (facts.onUnreadyDrive(findings, work, file, packetPlace()))
            return false;
        findings.add(Severity::error, "packet-directory.missing", file, packetPlace(),
                     "the packet work directory " + tool::quoted(work) +
                         " does not exist: mode U finds no request file, and mode D writes no list and "
                         "copies nothing (\"Could "
                         "not copy this file\")",
                     "create it, or correct the door's packet work directory");
        return false;
    }
    // Comparing paths with == compares their text, not the disk, so links in the current directory
    // are resolved first. The current directory is the board's because runCheck changes to it
    // before the checks start.
    std::error_code error;
    const std::filesystem::path board =
        std::filesystem::weakly_canonical(std::filesystem::current_path(), error);
    if (std::filesystem::path(*host) == board) {
        findings.add(
            Severity::error, "packet-directory.board-directory", file, packetPlace(),
            "the packet work directory " + tool::quoted(work) +
                " is the board's own directory: the caller's upload is unpacked beside USERS.SYS and "
                "PCBOARD.DAT, and mode D writes its lists and copies there",
            "let the door name a directory of its own for each node");
        return false;
    }
    // Board files found here bring an error, but the result stays true: mode U still reads from
    // this directory, so its request file deserves a look. The names are joined to the directory
    // as it stands, which therefore has to end in a separator.
    std::vector<std::string> held;
    for (std::string_view name : kBoardFiles) {
        if (facts.host.fileExists(work + std::string(name)))
            held.emplace_back(name);
    }
    if (!held.empty()) {
        std::string names;
        for (const std::string& name : held) names += (names.empty() ? "" : ", ") + name;
        findings.add(
            Severity::error, "packet-directory.board-files", file, packetPlace(),
            "the packet work directory " + tool::quoted(work) + " holds board files (" + names +
                "): the caller's upload is unpacked there and can replace them, and mode D's copies land "
                "beside them",
            "keep the board's files out of the packet work directory");
    }
    return true;
}

void checkRequestFile(BoardFacts& facts, FindingList& findings, const SessionContext& context) {
    const std::string requestFile = context.packetWorkDir + requestFileName(context);
    if (facts.host.fileExists(requestFile)) {
        const std::int32_t size = facts.host.fileSize(requestFile);
        const auto entrySize = static_cast<std::int64_t>(request_file::kEntrySize);
        // Rounds up, so a partial entry at the end counts as a request. With entries of 18 bytes,
        // 40 bytes give (40 + 17) / 18 = 3, and an empty file gives 0. A negative size is taken as
        // 0, and the 64-bit sum cannot overflow near the largest 32-bit size.
        const std::int64_t entries = (std::max<std::int64_t>(size, 0) + entrySize - 1) / entrySize;
        findings.add(Severity::info, "request-file.present", requestFile, "",
                     "mode U reads this request file: " + counted(entries, "request", "requests"));
        return;
    }
    // Reached only when the expected file is absent. Names are upper-cased before the suffix is
    // compared, so lower-case ones from the host's disk match too. A listing without a value
    // counts as an empty one and ends in the info below.
    std::vector<std::string> others;
    for (const std::string& name :
         facts.tools.regularFilesIn(context.packetWorkDir).value().value_or(std::vector<std::string>{})) {
        if (upperCase(name).ends_with(kRequestFileSuffix))
            others.push_back(name);
    }
    if (others.empty()) {
        findings.add(
            Severity::info, "request-file.absent", requestFile, "",
            "mode U reads this request file, which does not exist now: U does nothing until the door "
            "unpacks a reply packet that holds it");
        return;
    }
    std::string names;
    for (const std::string& name : others) names += (names.empty() ? "" : ", ") + name;
    findings.add(Severity::warning, "request-file.other-name", requestFile, "",
                 "mode U reads only this request file, named by the board id " + tool::quoted(context.bbsId) +
                     " (VEKTA4.API string " + std::to_string(door::kBbsIdString) +
                     "), which does not exist, but the packet work directory holds " + names +
                     ": U does nothing at all for those",
                 "give the door and the callers' mail readers the same board id");
}

}  // namespace

void checkPacketDirectory(BoardFacts& facts, FindingList& findings) {
    if (!facts.session)
        return;  // no start-up without VEKTA4.API and PCBOARD.SYS, told with them
    const SessionContext& context = facts.session->context;
    // The request file's name is built from the directory, so it is looked for only once that is
    // known to exist.
    if (checkDirectory(facts, findings, context.packetWorkDir))
        checkRequestFile(facts, findings, context);
}

}  // namespace vkfreq::tool
