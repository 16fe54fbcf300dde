/*
 * Lists the parked request lists of a directory and judges each one. The directory is resolved to
 * its host path for the file times, while the scans use the names as the board forms them. A list
 * that cannot be scanned or does not fit its owner stays in the result with its problem, so one
 * bad file does not end the listing; a directory that cannot be resolved or read does.
 */
#include "common/park_directory.h"

#include <filesystem>
#include <system_error>

#include "common/command.h"
#include "common/name_translation.h"
#include "common/request_table.h"
#include "records/parked_lists.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;

// Whole hours, cut toward zero: 90 minutes give 1. A file time ahead of the clock gives a negative
// age or 0.
std::optional<std::chrono::hours> ageOf(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::hours>(fs::file_time_type::clock::now() - written);
}

}  // namespace

ParkDirectory readParkDirectory(platform::Host& host, platform::ToolHost& tools,
                                const std::string& directory) {
    ParkDirectory park;
    park.directory = directory;
    const std::optional<std::string> hostDirectory = hostDirectoryOf(tools, directory);
    if (!hostDirectory)
        throw CommandError(directory + " names no directory" + driveHint(tools, directory));
    park.hostDirectory = *hostDirectory;
    platform::Outcome<std::vector<std::string>> names = tools.regularFilesIn(directory);
    if (!names)
        throw CommandError("cannot read " + directory + ": " + names.reason());
    for (const std::string& file : *names) {
        if (!parked_list::isParkedName(file))
            continue;
        ParkedListEntry entry;
        entry.file = file;
        entry.name = directory + file;
        entry.age = ageOf(fs::path(park.hostDirectory) / file);
        try {
            const RequestListScan list = scanRequestList(host, tools, entry.name);
            entry.owner = list.owner;
            entry.records = static_cast<std::size_t>(list.records);
            entry.waiting = list.waiting;
            // The name vkfreq looks under for the owner: only the slot may differ.
            const std::string ownersName = parked_list::fileName(list.owner, 0);
            // The owner's name is formed with slot 0, and both names are compared up to the place
            // of its dot, so a difference in the extension does not count. The file's name is put
            // in upper case first.
            if (!list.notAList.empty()) {
                entry.problem = "it is no request list: " + list.notAList;
            } else if (upperCase(file).substr(0, ownersName.find('.')) !=
                       ownersName.substr(0, ownersName.find('.'))) {
                entry.problem = "its name is not one its owner's name gives, so vkfreq never brings it back";
            }
        } catch (const CommandError& error) {
            // The scan threw before anything was taken from it, so the owner stays empty and the
            // counts stay 0.
            entry.problem = error.what();
        }
        park.lists.push_back(std::move(entry));
    }
    return park;
}

long long wholeDays(std::chrono::hours age) {
    // The division drops the started day: 47 hours are 1 day.
    return static_cast<long long>(age.count() / 24);
}

}  // namespace vkfreq::tool
