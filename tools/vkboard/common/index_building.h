// File indexes as `vkboard index` builds them: the directories an index
// holds, the form in which the command stores a directory, and the command
// line that builds an index again from its directories.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vkfreq::tool {

// Readers append a file name to the directory as it stands, so it must end
// with a separator: the kind it already holds, else a backslash.
std::string withSeparator(std::string directory);

// The directories of the index's path entries, in their order, as written
// (cut in front of the first NUL); empty ones included.
std::vector<std::string> indexDirectories(std::string_view indexBytes);

// `vkboard index` with the index and its directories, in the kind it has:
// what rebuilds it from the files the directories hold now, run in the
// board's directory.
std::string indexRebuildCommand(std::string_view indexFile, const std::vector<std::string>& directories,
                                bool extended);

}  // namespace vkfreq::tool
