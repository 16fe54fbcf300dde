/*
 * Reads the directories out of an index's path entries and writes the command line that builds the
 * index again from them. A directory comes out as the entry holds it; its trailing separator is
 * left off the command where withSeparator would put the same one back, so the two functions have
 * to agree.
 */
#include "common/index_building.h"

#include "common/text_output.h"
#include "intake/file_index.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

using namespace file_index;

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The directory as an argument: without its separator where the command
// adds the same one back, so that no quoting has to carry a trailing
// backslash.
std::string directoryArgument(const std::string& directory) {
    // A lone separator and a doubled one at the end are kept as they stand.
    if (directory.size() < 2 || !isSeparator(directory.back()) ||
        isSeparator(directory[directory.size() - 2]))
        return directory;
    const std::string bare = directory.substr(0, directory.size() - 1);
    // "C:\DL\" shortens to "C:\DL", as withSeparator adds a backslash again. "dl/" stays whole:
    // "dl" holds no slash to go by and would come back as "dl\".
    return withSeparator(bare) == directory ? bare : directory;
}

}  // namespace

std::string withSeparator(std::string directory) {
    if (directory.empty() || isSeparator(directory.back()))
        return directory;
    const bool hostForm =
        directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos;
    directory += hostForm ? '/' : '\\';
    return directory;
}

std::vector<std::string> indexDirectories(std::string_view indexBytes) {
    const Layout& layout = layoutOf(indexBytes);
    const std::int64_t names = countAt(indexBytes, kNameCountOffset, layout);
    std::vector<std::string> directories;
    // Entries are numbered from 1. No count of them is read: the first entry that does not lie
    // whole within the bytes ends the list, so a cut-off last entry is left out.
    for (std::int64_t number = 1;; ++number) {
        const std::int64_t offset = layout.pathEntryOffset(names, number);
        if (offset + static_cast<std::int64_t>(kPathEntrySize) > static_cast<std::int64_t>(indexBytes.size()))
            break;
        directories.push_back(cutAtNul(indexBytes.substr(static_cast<std::size_t>(offset), kPathEntrySize)));
    }
    return directories;
}

std::string indexRebuildCommand(std::string_view indexFile, const std::vector<std::string>& directories,
                                bool extended) {
    std::string command = "vkboard index " + commandWord(indexFile);
    for (const std::string& directory : directories)
        command += " " + commandWord(directoryArgument(directory));
    if (extended)
        command += " --extended";
    return command;
}

}  // namespace vkfreq::tool
