/*
 * Checks the directories that callers can download from: whether an area is placed where a request
 * could reach files of the board or the system, and whether the files in it can be requested and
 * measured. Areas are first collected with addDownloadArea. checkDownloadAreas then goes over them
 * twice: the first pass judges each place and gathers the accepted host paths, the second looks at
 * the files, since links and subdirectories can be judged only against the whole set. An area has
 * its directory in two forms: the host path serves to place it and scan its files, the written one
 * to word messages and count path lengths.
 */
#include "check/download_areas_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "common/name_translation.h"
#include "common/text_output.h"
#include "completion/caller_log.h"
#include "delivery/attachment_lists.h"
#include "delivery/delivery.h"
#include "delivery/packet_copy.h"
#include "platform/dos_names.h"
#include "platform/host.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "session/board_config.h"
#include "session/door_api_file.h"
#include "session/node_file.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;

// The longest name a request can hold: 8 + 3 characters and the dot.
constexpr std::size_t kLongestRequestName = 12;
// 2,147,483,647 bytes: a file of that size still passes, while one of 2,147,483,648, exactly 2
// GiB, is reported.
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
    // Compared as it stands, by equality and by components, so it must be in the same form as an
    // area's hostDirectory.
    fs::path path;
    std::string what;
    std::string consequence;  // of a download area that is this directory
};

// Compares components, not text: /srv/files2 is not within /srv/files, while a directory is within
// itself. The disk is not asked, so links must be resolved beforehand.
bool isWithin(const fs::path& inner, const fs::path& outer) {
    auto [end, ignored] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

// A relative path is taken from the current directory. weakly_canonical accepts a path whose end
// does not exist, so the directory test is what turns missing names away.
std::optional<fs::path> resolved(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error || !fs::is_directory(canonical, error))
        return std::nullopt;
    return canonical;
}

// The current directory is taken to be the board's, so the check must run from there. Without a
// session the door's home and the packet work directory are not known, and the list holds the
// board's directory at most.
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
        // Both tables are tried on each platform; names that are empty or lead to no directory
        // drop out here.
        std::optional<fs::path> path = name.empty() ? std::nullopt : resolved(fs::path(name));
        // With the board in /usr/local/board, /usr is left out but /etc stays. Where /bin is a
        // link to /usr/bin, the list holds /usr/bin, which still applies.
        if (path && !(board && isWithin(*board, *path)))
            directories.push_back(*path);
    }
    return directories;
}

// False when the area is a directory it must not be.
bool checkPlace(const DownloadArea& area, const fs::path& path, const std::vector<Guarded>& guarded,
                const std::vector<fs::path>& system, FindingList& findings) {
    // The first test that hits decides, so an area gets at most one finding. The order matters for
    // the message: the root also holds the guarded directories, and would be reported for that if
    // it were not tested earlier.
    const std::string directory = "the directory " + tool::quoted(area.directory);
    const std::string advice = "name a directory that holds download files only";
    for (const Guarded& guard : guarded) {
        // Equality alone is refused here: an area below a guarded directory, such as /bbs/files
        // with the board in /bbs, is allowed.
        if (path == guard.path) {
            findings.add(Severity::error, "area.guarded-directory", area.file, area.place,
                         directory + " is " + guard.what + " (" + path.string() + "): " + guard.consequence,
                         advice);
            return false;
        }
    }
    if (path == path.root_path()) {
        findings.add(Severity::error, "area.root", area.file, area.place,
                     directory + " is the root " + path.string() + ": every file there can be requested",
                     advice);
        return false;
    }
    for (const fs::path& systemDirectory : system) {
        if (isWithin(path, systemDirectory)) {
            findings.add(Severity::error, "area.system-directory", area.file, area.place,
                         directory + " lies in the system's directory " + systemDirectory.string() +
                             ": a request delivers the system's own files (such as its passwords)",
                         advice);
            return false;
        }
    }
    for (const Guarded& guard : guarded) {
        // The other way round than the system test: the area is the outer path, as /bbs is when
        // the board lies in /bbs/main. Equality has been dealt with above.
        if (isWithin(guard.path, path)) {
            findings.add(Severity::error, "area.holds-guarded-directory", area.file, area.place,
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

// Takes the name in upper case, as a request is upper-cased too and the comparisons are exact. A
// name gets at most one finding, from the first case that fits.
void checkName(const std::string& file, std::string_view upper, FindingList& findings) {
    if (platform::isDeviceName(upper)) {
        findings.add(Severity::warning, "area.device-name", file, "",
                     "the name is a DOS device's: vkfreq never finds it, as on DOS it would open the device",
                     "rename the file");
    } else if (upper == kAttachedListFile || upper == kSessionTextFile) {
        findings.add(
            Severity::warning, "area.list-name", file, "",
            "the name is that of a list the door reads from the packet work directory: vkfreq refuses to "
            "copy it over that list (" +
                tool::quoted(delivery_message::kNotCopied) + ")",
            "rename the file");
    } else if (upper == packet_copy::kCopyBatchFile) {
        findings.add(
            Severity::warning, "area.copy-bat-name", file, "",
            "the name is that of the door's COPY.BAT, which mode D runs to copy files: its copy lies in the "
            "packet work directory under that name",
            "rename the file");
    } else if (upper == kUsersFile || upper == kRequestListFile ||
               upper.substr(0, upper.find('.')) ==
                   kBoardConfigurationFile.substr(0, kBoardConfigurationFile.find('.'))) {
        // For the configuration file only the part before the first dot is compared, so the same
        // stem with another extension, or with none, is reported too.
        findings.add(
            Severity::warning, "area.board-file-name", file, "",
            "the name is that of one of the board's own files: a caller can request it, and if it is a "
            "copy of the board's, it gives away what the board's file holds",
            "take it out of the download area");
    }
}

// Why no request reaches a file of this name at all; "" when one can. A
// request holds a name of at most 12 bytes, trimmed at its end, and names
// with separators, wildcards or control bytes name no file.
std::string whyUnrequestable(std::string_view name) {
    // Counts bytes, so a letter that UTF-8 writes as two bytes counts twice. LONGNAME1.ZIP has 13
    // and is reported.
    if (name.size() > kLongestRequestName) {
        return "the name is " + std::to_string(name.size()) +
               " characters long, and a request holds at most " + std::to_string(kLongestRequestName);
    }
    // back() is undefined for an empty string; the caller passes names of directory entries, which
    // have at least one character.
    if (name.back() == ' ')
        return "the name ends with a blank, which a request never holds at its end";
    // Without the cast, bytes from 128 up would be negative where char is signed, and would count
    // as control bytes.
    const auto odd = std::find_if(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 ||
               std::string_view("\\/:*?").find(c) != std::string_view::npos;
    });
    if (odd != name.end())
        return "the name holds " + tool::quoted(std::string_view(&*odd, 1)) +
               ", and a requested name holding it names no file";
    return "";
}

// The regular files of a directory that another file of the same name in
// another letter case stands in for: a request is upper-cased, and a name
// that is not on the disk as written finds the first that equals it
// ignoring case, in byte order. On a system whose names ignore case, none.
std::map<std::string, std::string> shadowedNames(const std::vector<std::string>& sorted) {
    // The names must come sorted: push_back keeps their order within a group, so front() is the
    // first in byte order.
    std::map<std::string, std::vector<std::string>> byUpper;
    for (const std::string& name : sorted) byUpper[upperCase(name)].push_back(name);
    std::map<std::string, std::string> shadowed;  // name -> the one found instead
    for (const auto& [upper, names] : byUpper) {
        if (names.size() < 2)
            continue;
        const auto exact = std::find(names.begin(), names.end(), upper);
        // With Readme.txt and readme.txt the upper-case spelling is absent, so Readme.txt, first
        // in byte order, is found and readme.txt is shadowed. If README.TXT is there as well, it
        // is found and shadows both others.
        const std::string& found = exact != names.end() ? *exact : names.front();
        for (const std::string& name : names) {
            if (name != found)
                shadowed[name] = found;
        }
    }
    return shadowed;
}

// The host paths of the board's own files: what a second name of one in a
// download area would hand out.
std::vector<std::pair<fs::path, std::string>> boardFiles(BoardFacts& facts) {
    // These are names as the board or the door uses them; hostPathOf below turns them into host
    // paths. Those that are empty, cannot be turned or lead to no regular file are left out of the
    // result.
    std::vector<std::string> names = {std::string(kUsersFile), std::string(kBoardConfigurationFile),
                                      std::string(kNodeFile), std::string(kDoorInterfaceFile),
                                      std::string(kRequestListFile)};
    if (facts.paths) {
        names.push_back(facts.paths->conferenceFile + std::string(kConferenceFileSuffix));
        names.push_back(facts.paths->securityLevelFile);
        names.push_back(facts.paths->downloadSecurityFile);
        names.push_back(callerLogName(*facts.paths));
    }
    // Joined without a separator, so doorHomeDir must end in one.
    if (facts.session)
        names.push_back(facts.session->context.doorHomeDir + std::string(packet_copy::kCopyBatchFile));
    std::vector<std::pair<fs::path, std::string>> files;
    std::error_code error;
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        const platform::Outcome<std::string> path = facts.tools.hostPathOf(name);
        if (path && fs::is_regular_file(*path, error))
            files.emplace_back(fs::path(*path), name);
    }
    return files;
}

// areaPaths holds the accepted areas alone, so a link into a refused one counts as leading
// outside.
struct AreaContext {
    std::vector<fs::path> areaPaths;
    std::vector<std::pair<fs::path, std::string>> boardFiles;
};

void checkLink(const std::string& file, const fs::directory_entry& entry, const AreaContext& areas,
               FindingList& findings) {
    std::error_code error;
    const fs::path target = fs::weakly_canonical(entry.path(), error);
    // The target is fully resolved, and an area that holds it offers the file already; which area
    // that is does not matter.
    const bool inside = std::any_of(areas.areaPaths.begin(), areas.areaPaths.end(),
                                    [&](const fs::path& other) { return isWithin(target, other); });
    if (inside)
        return;
    // A request names a file, so a link to a directory delivers nothing by itself and gets a
    // warning; a link to a file is an error.
    const bool directory = fs::is_directory(target, error);
    findings.add(directory ? Severity::warning : Severity::error,
                 directory ? FindingCode("area.link-to-directory-outside") : FindingCode("area.link-outside"),
                 file, "",
                 "a symbolic link to " + target.string() + ", outside every download area: " +
                     (directory ? "a download path through it reaches files no area holds"
                                : "a request for it delivers that file"),
                 "replace the link by a copy, or remove it");
}

// A file of several names may be a second name of one of the board's: a
// request for it delivers that file as a symbolic link would.
void checkHardLink(const std::string& file, const fs::directory_entry& entry, const AreaContext& areas,
                   FindingList& findings) {
    std::error_code error;
    // A count of 1 rules out a second name and spares the comparison with each board file. On
    // failure the count is the largest value of its type, not a small one, so the error has to be
    // tested too.
    if (entry.hard_link_count(error) < 2 || error)
        return;
    for (const auto& [path, name] : areas.boardFiles) {
        // Asks the file system whether both names lead to one file, which comparing the paths
        // could not tell.
        if (fs::equivalent(entry.path(), path, error)) {
            findings.add(Severity::error, "area.hard-link-to-board-file", file, "",
                         "a second name (a hard link) of the board's " + tool::quoted(name) +
                             ", outside every download area: a request for it delivers that file",
                         "remove it, and put a copy in its place if the file is meant to be downloaded");
            return;
        }
    }
}

// A directory below an area is none itself unless a path list or an index
// names it: vkfreq looks for a name in the area alone.
void checkSubdirectory(const DownloadArea& area, const fs::path& path, const AreaContext& areas,
                       FindingList& findings) {
    std::error_code error;
    // The resolved path is looked up among the areas: a subdirectory that is one itself is checked
    // in its own turn.
    const fs::path canonical = fs::weakly_canonical(path, error);
    if (std::find(areas.areaPaths.begin(), areas.areaPaths.end(), canonical) != areas.areaPaths.end())
        return;
    std::vector<std::string> held;
    // One level is read, so a directory that holds nothing but further directories is not
    // reported.
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (entry.is_regular_file(error))
            held.push_back(entry.path().filename().string());
    }
    if (held.empty())
        return;
    std::sort(held.begin(), held.end());
    const char separator = area.directory.find('\\') != std::string::npos ? '\\' : '/';
    const std::string below = area.directory + path.filename().string() + separator;
    std::string some;
    for (std::size_t k = 0; k < held.size() && k < kNamedLongPaths; ++k)
        some += (k == 0 ? "" : ", ") + held[k];
    findings.add(
        Severity::warning, "area.subdirectory-unreached", below, "",
        "a directory below the download area " + tool::quoted(area.directory) + " (" + area.file + ", " +
            area.place + ") holds " + counted(static_cast<std::int64_t>(held.size()), "file", "files") +
            " (" + some + (held.size() > kNamedLongPaths ? ", ..." : "") +
            "), which no request reaches: vkfreq looks for a name in the area itself, never below it",
        "name " + tool::quoted(below) + " on a line of the path list, or move the files into the area");
}

// Links are examined first and then treated as what they lead to, real directories go to
// checkSubdirectory, and other entries that are no regular files are dropped. The remaining names
// are collected, because shadowing shows only across the whole directory.
void checkFiles(const DownloadArea& area, const fs::path& path, const AreaContext& areas,
                FindingList& findings) {
    std::error_code error;
    std::vector<std::string> names;
    CappedReport unrequestable(findings, Severity::warning, "area.name-unrequestable", area.directory,
                               "names no request can ask for", 5);
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        const std::string name = entry.path().filename().string();
        const std::string file = area.directory + name;
        if (entry.is_symlink(error))
            checkLink(file, entry, areas, findings);
        // is_directory follows a link, so a linked directory has to be excluded explicitly:
        // checkLink has dealt with it, and the test for a regular file below drops it.
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            checkSubdirectory(area, entry.path(), areas, findings);
            continue;
        }
        if (!entry.is_regular_file(error))
            continue;
        names.push_back(name);
        checkHardLink(file, entry, areas, findings);
        checkName(file, upperName(entry.path()), findings);
        if (const std::string why = whyUnrequestable(name); !why.empty())
            unrequestable.add("", tool::quoted(name) + ": " + why + ", so no caller can ask for it",
                              "rename it to a name of at most 8 characters and an extension of at most 3");
        const std::uintmax_t size = entry.file_size(error);
        // A failed file_size returns the largest value of its type, which would pass for a huge
        // file if the error were not tested.
        if (!error && size > static_cast<std::uintmax_t>(kLargestMeasuredSize)) {
            findings.add(
                Severity::warning, "area.file-too-large", file, "",
                "the file is " + std::to_string(size) +
                    " bytes long, 2 GiB or more: its size cannot be measured, so a charged request for it "
                    "fails the byte limit (" +
                    tool::quoted(delivery_message::kOverLimit) + ")",
                "split the file");
        }
    }
    unrequestable.finish();
    // directory_iterator gives no particular order, and shadowedNames needs byte order.
    std::sort(names.begin(), names.end());
    for (const auto& [name, found] : shadowedNames(names)) {
        findings.add(Severity::warning, "area.name-shadowed", area.directory + name, "",
                     "a request for this name (which vkfreq upper-cases) finds " + tool::quoted(found) +
                         " in the same directory, never this file",
                     "give the two files names that differ in more than letter case");
    }
}

// Full paths of names that can be requested: a name of at most 12, joined
// to the directory as the area writes it.
void checkPathLengths(platform::ToolHost& tools, const DownloadArea& area, FindingList& findings) {
    // Reads by the directory as written, because its length counts here, not that of the host
    // path. A directory that cannot be listed gives no finding.
    const platform::Outcome<std::vector<std::string>> names = tools.regularFilesIn(area.directory);
    if (!names)
        return;
    // Paths over the opening limit are told with the directory's line.
    std::vector<std::string> unmeasured;
    for (const std::string& name : *names) {
        // A directory written with 60 characters and a name of 12 make a path of 72. Reported are
        // lengths above the measuring limit, up to and including the opening limit; longer names
        // are left to whyUnrequestable.
        const std::size_t length = area.directory.size() + name.size();
        if (name.size() <= kLongestRequestName && length > platform::kMaxMeasuredNameLength &&
            length <= platform::kMaxNameLength) {
            unmeasured.push_back(name);
        }
    }
    const std::string what =
        " characters, more than " + std::to_string(platform::kMaxMeasuredNameLength) +
        ": its size cannot be measured, so a charged request for it fails the byte limit (" +
        tool::quoted(delivery_message::kOverLimit) + ")";
    // Up to three names get a finding each; from four on there is one for the directory, so the
    // loop further down can take three names without checking the size.
    if (unmeasured.size() <= kNamedLongPaths) {
        for (const std::string& name : unmeasured) {
            findings.add(Severity::warning, "area.path-too-long", area.directory + name, "",
                         "the full path is " + std::to_string(area.directory.size() + name.size()) + what,
                         "use a shorter directory");
        }
        return;
    }
    std::string some;
    for (std::size_t k = 0; k < kNamedLongPaths; ++k) some += (k == 0 ? "" : ", ") + unmeasured[k];
    findings.add(
        Severity::warning, "area.path-too-long", area.directory, "",
        counted(static_cast<std::int64_t>(unmeasured.size()), "file", "files") + " (" + some +
            ", ...) have full paths of " + std::to_string(platform::kMaxMeasuredNameLength + 1) + " to " +
            std::to_string(platform::kMaxNameLength) +
            " characters: the size of none can be measured, so a charged request for one fails the byte "
            "limit (" +
            tool::quoted(delivery_message::kOverLimit) + ")",
        "use a shorter directory");
}

}  // namespace

void addDownloadArea(BoardFacts& facts, std::string directory, std::string file, std::string place) {
    // Must come before the moves, which may leave directory without its text. An area with no host
    // directory is stored all the same, and checkDownloadAreas passes it over.
    std::optional<std::string> host = hostDirectoryOf(facts.tools, directory);
    facts.downloadAreas.push_back({std::move(directory), std::move(file), std::move(place), std::move(host)});
}

void checkDownloadAreas(BoardFacts& facts, FindingList& findings) {
    const std::vector<Guarded> guarded = guardedDirectories(facts);
    const std::vector<fs::path> system = systemDirectories(facts.host);
    // The files of a directory that is no download area are not its downloads.
    std::vector<const DownloadArea*> areas;
    AreaContext context;
    context.boardFiles = boardFiles(facts);
    for (const DownloadArea& area : facts.downloadAreas) {
        if (area.hostDirectory &&
            checkPlace(area, fs::path(*area.hostDirectory), guarded, system, findings)) {
            // The pointers stay good as long as no area is added to facts during the check.
            areas.push_back(&area);
            context.areaPaths.emplace_back(*area.hostDirectory);
        }
    }
    // If two lines write the same host directory differently, its files are checked once but its
    // path lengths twice, since those depend on the spelling.
    std::set<std::string> listed;   // host directories whose files were checked
    std::set<std::string> written;  // directories as written whose path lengths were checked
    // Starts when areaPaths is complete; joined with the loop above, it would report a link into a
    // later area as leading outside.
    for (const DownloadArea* area : areas) {
        if (listed.insert(*area->hostDirectory).second)
            checkFiles(*area, fs::path(*area->hostDirectory), context, findings);
        if (written.insert(area->directory).second)
            checkPathLengths(facts.tools, *area, findings);
    }
}

}  // namespace vkfreq::tool
