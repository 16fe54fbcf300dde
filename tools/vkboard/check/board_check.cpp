/*
 * Runs the checks of a board one after the other and returns what they find in a single list. They
 * share one BoardFacts, which gets its session before the first check runs.
 */
#include "check/board_check.h"

#include "check/board_config_check.h"
#include "check/conference_file_check.h"
#include "check/display_file_check.h"
#include "check/door_interface_check.h"
#include "check/download_areas_check.h"
#include "check/download_path_list_check.h"
#include "check/download_security_check.h"
#include "check/node_file_check.h"
#include "check/packet_directory_check.h"
#include "check/park_directory_check.h"
#include "check/security_level_table_check.h"
#include "check/users_sys_check.h"
#include "common/board_session.h"

namespace vkfreq::tool {

FindingList checkBoard(platform::Host& host, platform::ToolHost& tools) {
    FindingList findings;
    BoardFacts facts(host, tools);
    facts.session = startSession(host);
    checkBoardConfig(facts, findings);
    checkConferenceFile(facts, findings);
    // The loop walks a copy, so a check that changed facts.pathLists could not upset the
    // iteration.
    const std::vector<std::string> pathLists = facts.pathLists;
    for (const std::string& list : pathLists) checkDownloadPathList(facts, findings, list);
    checkDownloadAreas(facts, findings);
    checkDownloadSecurity(facts, findings);
    checkSecurityLevelTable(facts, findings);
    checkDoorInterface(facts, findings);
    checkNodeFile(facts, findings);
    checkDisplayFiles(facts, findings);
    checkPacketDirectory(facts, findings);
    checkUsersSys(facts, findings);
    checkParkDirectory(facts, findings);
    // Comes after the last check, as it works from the facts as the checks leave them.
    facts.finishUnreadyDrives(findings);
    return findings;
}

}  // namespace vkfreq::tool
