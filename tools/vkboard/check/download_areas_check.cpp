#include "check/download_areas_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "common/name_translation.h"
#include "common/text_output.h"
#include "delivery/attachment_lists.h"
#include "platform/dos_names.h"
#include "platform/host.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;

// The longest name a request can hold: 8 + 3 characters and the dot.
constexpr std::size_t kLongestRequestName = 12;
constexpr std::int64_t kLargestMeasuredSize = INT32_MAX;
// So many long paths in one directory are told as one finding.
constexpr std::size_t kNamedLongPaths = 3;

// Directories of the system, whose files a caller must never reach.
constexpr std::string_view kPosixSystemDirectories[] = {"/bin",   "/boot", "/dev",  "/etc",  "/lib", "/lib32",
                                                        "/lib64", "/proc", "/root", "/sbin", "/sys", "/usr"};
constexpr std::string_view kWindowsSystemVariables[] = {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)",
                                                        "ProgramData"};

// A directory that must not be a download area, nor lie below one.
struct Guarded {
    fs::path path;
    std::string what;
    std::string consequence;  // of a download area that is this directory
};

bool isWithin(const fs::path& inner, const fs::path& outer) {
    auto [end, ignored] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

std::optional<fs::path> resolved(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error || !fs::is_directory(canonical, error))
        return std::nullopt;
    return canonical;
}

std::vector<Guarded> guardedDirectories(BoardFacts& facts) {
    std::vector<Guarded> guarded;
    if (std::optional<fs::path> board = resolved(fs::current_path())) {
        guarded.push_back(
            {*board, "the board's own directory",
             "a request for USERS.SYS, PCBOARD.DAT, PCBOARD.SYS or VEKTA4.API delivers the board's "
             "own file"});
    }
    if (facts.session) {
        const SessionContext& context = facts.session->context;
        if (std::optional<std::string> door = hostDirectoryOf(facts.tools, context.doorHomeDir)) {
            guarded.push_back(
                {*door, "the door's home directory",
                 "a request for COPY.BAT or one of the door's files delivers the door's own file"});
        }
        if (std::optional<std::string> work = hostDirectoryOf(facts.tools, context.packetWorkDir)) {
            guarded.push_back({*work, "the packet work directory",
                               "a request delivers what the caller uploaded there, or the door's lists"});
        }
    }
    return guarded;
}

// Those the board itself does not lie in: a board kept below /usr has its
// download areas there too.
std::vector<fs::path> systemDirectories(platform::Host& host) {
    std::vector<std::string> names(std::begin(kPosixSystemDirectories), std::end(kPosixSystemDirectories));
    for (std::string_view variable : kWindowsSystemVariables)
        names.push_back(host.environmentValue(variable));
    const std::optional<fs::path> board = resolved(fs::current_path());
    std::vector<fs::path> directories;
    for (const std::string& name : names) {
        std::optional<fs::path> path = name.empty() ? std::nullopt : resolved(fs::path(name));
        if (path && !(board && isWithin(*board, *path)))
            directories.push_back(*path);
    }
    return directories;
}

// False when the area is a directory it must not be.
bool checkPlace(const DownloadArea& area, const fs::path& path, const std::vector<Guarded>& guarded,
                const std::vector<fs::path>& system, FindingList& findings) {
    const std::string directory = "the directory " + tool::quoted(area.directory);
    const std::string advice = "name a directory that holds download files only";
    for (const Guarded& guard : guarded) {
        if (path == guard.path) {
            findings.add(Severity::error, area.file, area.place,
                         directory + " is " + guard.what + " (" + path.string() + "): " + guard.consequence,
                         advice);
            return false;
        }
    }
    if (path == path.root_path()) {
        findings.add(Severity::error, area.file, area.place,
                     directory + " is the root " + path.string() + ": every file there can be requested",
                     advice);
        return false;
    }
    for (const fs::path& systemDirectory : system) {
        if (isWithin(path, systemDirectory)) {
            findings.add(Severity::error, area.file, area.place,
                         directory + " lies in the system's directory " + systemDirectory.string() +
                             ": a request delivers the system's own files (such as its passwords)",
                         advice);
            return false;
        }
    }
    for (const Guarded& guard : guarded) {
        if (isWithin(guard.path, path)) {
            findings.add(Severity::error, area.file, area.place,
                         directory + " (" + path.string() + ") holds " + guard.what +
                             ": it is no download area, yet every file in it can be requested",
                         advice);
            return false;
        }
    }
    return true;
}

std::string upperName(const fs::path& path) {
    return upperCase(path.filename().string());
}

void checkName(const std::string& file, std::string_view upper, FindingList& findings) {
    if (platform::isDeviceName(upper)) {
        findings.add(Severity::warning, file, "",
                     "the name is a DOS device's: vkfreq never finds it, as on DOS it would open the device",
                     "rename the file");
    } else if (upper == kAttachedListFile || upper == kSessionTextFile) {
        findings.add(
            Severity::warning, file, "",
            "the name is that of a list the door reads from the packet work directory: vkfreq refuses to "
            "copy it over that list (\"Could not copy this file\")",
            "rename the file");
    } else if (upper == "COPY.BAT") {
        findings.add(
            Severity::warning, file, "",
            "the name is that of the door's COPY.BAT, which mode D runs to copy files: its copy lies in the "
            "packet work directory under that name",
            "rename the file");
    } else if (upper == "USERS.SYS" || upper == "VK-FREQS.LST" ||
               upper.substr(0, upper.find('.')) == "PCBOARD") {
        findings.add(
            Severity::warning, file, "",
            "the name is that of one of the board's own files: a caller can request it, and if it is a "
            "copy of the board's, it gives away what the board's file holds",
            "take it out of the download area");
    }
}

void checkFiles(const DownloadArea& area, const fs::path& path, const std::vector<fs::path>& areaPaths,
                FindingList& findings) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        const std::string file = area.directory + entry.path().filename().string();
        if (entry.is_symlink(error)) {
            const fs::path target = fs::weakly_canonical(entry.path(), error);
            const bool inside = std::any_of(areaPaths.begin(), areaPaths.end(),
                                            [&](const fs::path& other) { return isWithin(target, other); });
            if (!inside) {
                const bool directory = fs::is_directory(target, error);
                findings.add(directory ? Severity::warning : Severity::error, file, "",
                             "a symbolic link to " + target.string() + ", outside every download area: " +
                                 (directory ? "a download path through it reaches files no area holds"
                                            : "a request for it delivers that file"),
                             "replace the link by a copy, or remove it");
            }
        }
        if (!entry.is_regular_file(error))
            continue;
        checkName(file, upperName(entry.path()), findings);
        const std::uintmax_t size = entry.file_size(error);
        if (!error && size > static_cast<std::uintmax_t>(kLargestMeasuredSize)) {
            findings.add(
                Severity::warning, file, "",
                "the file is " + std::to_string(size) +
                    " bytes long, 2 GiB or more: its size cannot be measured, so a charged request for it "
                    "fails the byte limit (\"Exceeds download byte limits\")",
                "split the file");
        }
    }
}

// Full paths of names that can be requested: a name of at most 12, joined
// to the directory as the area writes it.
void checkPathLengths(platform::ToolHost& tools, const DownloadArea& area, FindingList& findings) {
    const platform::Outcome<std::vector<std::string>> names = tools.regularFilesIn(area.directory);
    if (!names)
        return;
    // Paths over the opening limit are told with the directory's line.
    std::vector<std::string> unmeasured;
    for (const std::string& name : *names) {
        const std::size_t length = area.directory.size() + name.size();
        if (name.size() <= kLongestRequestName && length > platform::kMaxMeasuredNameLength &&
            length <= platform::kMaxNameLength) {
            unmeasured.push_back(name);
        }
    }
    const std::string what =
        " characters, more than " + std::to_string(platform::kMaxMeasuredNameLength) +
        ": its size cannot be measured, so a charged request for it fails the byte limit "
        "(\"Exceeds download byte limits\")";
    if (unmeasured.size() <= kNamedLongPaths) {
        for (const std::string& name : unmeasured) {
            findings.add(Severity::warning, area.directory + name, "",
                         "the full path is " + std::to_string(area.directory.size() + name.size()) + what,
                         "use a shorter directory");
        }
        return;
    }
    std::string some;
    for (std::size_t k = 0; k < kNamedLongPaths; ++k) some += (k == 0 ? "" : ", ") + unmeasured[k];
    findings.add(Severity::warning, area.directory, "",
                 counted(static_cast<std::int64_t>(unmeasured.size()), "file", "files") + " (" + some +
                     ", ...) have full paths of " + std::to_string(platform::kMaxMeasuredNameLength + 1) +
                     " to " + std::to_string(platform::kMaxNameLength) +
                     " characters: the size of none can be measured, "
                     "so a charged request for one fails the byte limit (\"Exceeds download byte limits\")",
                 "use a shorter directory");
}

}  // namespace

void addDownloadArea(BoardFacts& facts, std::string directory, std::string file, std::string place) {
    std::optional<std::string> host = hostDirectoryOf(facts.tools, directory);
    facts.downloadAreas.push_back({std::move(directory), std::move(file), std::move(place), std::move(host)});
}

void checkDownloadAreas(BoardFacts& facts, FindingList& findings) {
    const std::vector<Guarded> guarded = guardedDirectories(facts);
    const std::vector<fs::path> system = systemDirectories(facts.host);
    // The files of a directory that is no download area are not its downloads.
    std::vector<const DownloadArea*> areas;
    std::vector<fs::path> areaPaths;
    for (const DownloadArea& area : facts.downloadAreas) {
        if (area.hostDirectory &&
            checkPlace(area, fs::path(*area.hostDirectory), guarded, system, findings)) {
            areas.push_back(&area);
            areaPaths.emplace_back(*area.hostDirectory);
        }
    }
    std::set<std::string> listed;   // host directories whose files were checked
    std::set<std::string> written;  // directories as written whose path lengths were checked
    for (const DownloadArea* area : areas) {
        if (listed.insert(*area->hostDirectory).second)
            checkFiles(*area, fs::path(*area->hostDirectory), areaPaths, findings);
        if (written.insert(area->directory).second)
            checkPathLengths(facts.tools, *area, findings);
    }
}

}  // namespace vkfreq::tool
