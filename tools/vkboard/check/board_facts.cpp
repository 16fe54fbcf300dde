#include "check/board_facts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/name_translation.h"
#include "common/text_output.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNamedPlaces = 6;

std::string variableOf(char drive) {
    return "VKFREQ_DRIVE_" + std::string(1, drive);
}

// The directory among the board's and its parents that holds one of the
// names as the drive's root would: what the drive most likely stands for.
std::optional<std::string> likelyDriveDirectory(const std::vector<std::string>& names) {
    std::error_code error;
    const fs::path board = fs::current_path(error);
    for (const std::string& name : names) {
        std::string relative;
        for (char c : std::string_view(name).substr(2)) relative += c == '\\' ? '/' : c;
        while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
        if (relative.empty())
            continue;
        for (fs::path directory = board; !directory.empty(); directory = directory.parent_path()) {
            if (fs::exists(directory / relative, error))
                return directory.string();
            if (directory == directory.parent_path())
                break;
        }
    }
    return std::nullopt;
}

}  // namespace

bool BoardFacts::onUnreadyDrive(FindingList& findings, std::string_view name, const std::string& file,
                                const std::string& place) {
    const std::optional<char> drive = unreadyDriveOf(tools, name);
    if (!drive)
        return false;
    auto [entry, first] = unreadyDrives.try_emplace(*drive);
    if (first) {
        entry->second.finding =
            findings.add(Severity::error, "drive.not-ready", file, place,
                         "drive " + std::string(1, *drive) + ": is not ready (" + variableOf(*drive) +
                             " maps no directory to it), so nothing the board names on it exists for vkfreq");
    }
    UnreadyDrive& met = entry->second;
    if (std::find(met.names.begin(), met.names.end(), name) == met.names.end()) {
        met.names.emplace_back(name);
        met.where.emplace_back(file, place);
    }
    return true;
}

void BoardFacts::finishUnreadyDrives(FindingList& findings) {
    for (const auto& [drive, met] : unreadyDrives) {
        Finding& finding = findings.at(met.finding);
        // "PCBOARD.DAT line 30, line 31, VEKTA4.API string 5, ...".
        std::string where;
        for (std::size_t k = 0; k < met.where.size() && k < kNamedPlaces; ++k) {
            const auto& [file, place] = met.where[k];
            const bool sameFile = k > 0 && met.where[k - 1].first == file;
            where += (k == 0 ? "" : ", ") + (sameFile ? place : place.empty() ? file : file + " " + place);
        }
        if (met.where.size() > kNamedPlaces)
            where += ", ...";
        finding.problem += ": " +
                           counted(static_cast<std::int64_t>(met.names.size()), "name of the board lies",
                                   "names of the board lie") +
                           " on it (" + where + ")";
        const std::optional<std::string> directory = likelyDriveDirectory(met.names);
        finding.advice =
            "map the drive in the environment the door gives vkfreq: " + variableOf(drive) + "=" +
            (directory ? commandWord(*directory)
                       : "the directory that holds drive " + std::string(1, drive) + ":'s files");
    }
}

}  // namespace vkfreq::tool
