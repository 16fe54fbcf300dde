// The download areas as the host holds them: directories that must never be
// one (the board's, the door's, the packet work directory, their parents,
// the root, the system's), and files in them that a request reaches wrongly
// or not at all.
#pragma once

#include <string>

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

// Notes a directory a path list's line or an index's path entry names.
void addDownloadArea(BoardFacts& facts, std::string directory, std::string file, std::string place);

// Checks every area noted, and the files of each that exists.
void checkDownloadAreas(BoardFacts& facts, FindingList& findings);

}  // namespace vkfreq::tool
