// What the checks of `vkboard check` learn and pass on to the later ones.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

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

// What the checks learn and pass on.
struct BoardFacts {
    BoardFacts(platform::Host& boardHost, platform::ToolHost& boardTools)
        : host(boardHost), tools(boardTools) {}

    platform::Host& host;
    platform::ToolHost& tools;                  // the same system, for what only the tools ask
    std::optional<BoardPaths> paths;            // when PCBOARD.DAT exists
    std::optional<Session> session;             // the session vkfreq would start here
    std::vector<std::string> pathLists;         // existing download path lists, each once
    std::set<std::string> checkedIndexes;       // file indexes already checked
    std::set<std::string> downloadDirectories;  // upper case: path-list lines and index directories
    std::vector<DownloadArea> downloadAreas;    // every line and path entry, in the order met
};

}  // namespace vkfreq::tool
