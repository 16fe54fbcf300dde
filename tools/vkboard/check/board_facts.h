// What the checks of `vkboard check` learn and pass on to the later ones.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check/finding.h"
#include "platform/host.h"
#include "platform/tool_host.h"
#include "session/board_config.h"
#include "session/session_context.h"

namespace vkfreq::tool {

// A download directory as a path list's line or an index's path entry names it.
struct DownloadArea {
    std::string directory;  // as written there
    std::string file;       // the path list or the index
    std::string place;      // where in it
    // The directory it names on the host, resolved; nullopt when none exists.
    std::optional<std::string> hostDirectory;
};

// A drive the board's names lie on that is not ready here: one finding for
// all of them, since each would only repeat it.
struct UnreadyDrive {
    std::size_t finding = 0;                                 // its number among the findings
    std::vector<std::string> names;                          // the names met on it, each once
    std::vector<std::pair<std::string, std::string>> where;  // the file and place of each
};

// What the checks learn and pass on.
struct BoardFacts {
    BoardFacts(platform::Host& boardHost, platform::ToolHost& boardTools)
        : host(boardHost), tools(boardTools) {}

    platform::Host& host;
    platform::ToolHost& tools;                  // the same system, for what only the tools ask
    std::optional<BoardPaths> paths;            // when PCBOARD.DAT exists and its lines are in place
    std::optional<Session> session;             // the session vkfreq would start here
    std::vector<std::string> pathLists;         // existing download path lists, each once
    std::set<std::string> checkedIndexes;       // file indexes already checked
    std::set<std::string> downloadDirectories;  // upper case: path-list lines and index directories
    std::vector<DownloadArea> downloadAreas;    // every line and path entry, in the order met
    std::map<char, UnreadyDrive> unreadyDrives;

    // True when `name`, met in `file` at `place`, lies on a drive that is not
    // ready: the drive's finding tells it (added when the drive is first met),
    // and nothing else is to be said of the name.
    bool onUnreadyDrive(FindingList& findings, std::string_view name, const std::string& file,
                        const std::string& place);
    // Completes each drive's finding with the names met on it and the
    // mapping that would make them exist, where the board shows it.
    void finishUnreadyDrives(FindingList& findings);
};

}  // namespace vkfreq::tool
