// How a name as the board's files write it (C:\DL\MAIN\A.ZIP, dl/a.zip)
// reaches the host's file system, as the host translates it for vkfreq.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tool_host.h"

namespace vkfreq::tool {

struct NameTranslation {
    std::optional<std::string> hostPath;  // nullopt: the name names no file
    std::string whyNoFile;                // when it names none
    std::string drive;                    // "C:" for a name on a drive
    std::string driveDirectory;           // the host directory the drive stands for, when known
    // Components that the disk holds in another letter case: as written, as found.
    std::vector<std::pair<std::string, std::string>> caseChanges;
};

NameTranslation translateName(platform::ToolHost& host, std::string_view name);

// Why the file cannot be opened to be read, in the system's words ("No such
// file or directory"), with how to map a drive that is not ready; "" when it
// opens.
std::string openFailure(platform::ToolHost& host, std::string_view name);

// Why vkfreq cannot count the lines of the file (countLines gives -1).
std::string readFailure(platform::ToolHost& host, std::string_view name);

// "DL/MAIN/A.ZIP", with what the drive and letter case added; or "names no
// file: " and why.
std::string describeTranslation(const NameTranslation& translation);

// The drive (upper case) of a name on a drive that is not ready, where
// nothing exists; nullopt for any other name.
std::optional<char> unreadyDriveOf(platform::ToolHost& host, std::string_view name);
// For a name on a drive that is not ready: why nothing exists there.
std::string driveHint(platform::ToolHost& host, std::string_view name);
// The host directory a directory as the board writes it names (to which a
// file name is appended), resolved through links and ".."; nullopt when it
// names no directory that exists.
std::optional<std::string> hostDirectoryOf(platform::ToolHost& host, std::string_view directory);

}  // namespace vkfreq::tool
