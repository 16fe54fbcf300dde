// A download path list: its directory lines and its file-index lines.
#pragma once

#include <string>

#include "check/board_facts.h"
#include "check/finding.h"

namespace vkfreq::tool {

// Checks every file index the list names (each index once per board), and
// adds the list's directories to facts.downloadDirectories.
void checkDownloadPathList(BoardFacts& facts, FindingList& findings, const std::string& listName);

}  // namespace vkfreq::tool
