/*
 * Checks the directory named by the VKFREQ_PARK setting, then the lists parked in it. An unset
 * variable is a legitimate choice and gives an info; a directory that cannot be used gives an
 * error and stops the check before the lists are read. After that, one pass adds up the waiting
 * requests for the summary, and a second reports the entries with a problem and the lists that
 * have waited too long.
 */
#include "check/park_directory_check.h"

#include <filesystem>
#include <system_error>

#include "common/command.h"
#include "common/name_translation.h"
#include "common/park_directory.h"
#include "common/text_output.h"
#include "records/parked_lists.h"
#include "records/request_list.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

// A list parked longer than this is reported: its caller may never come back.
constexpr long long kStaleDays = 90;

// False when the park cannot be used at all.
bool checkDirectory(BoardFacts& facts, FindingList& findings, const std::string& directory) {
    const std::string file(kParkVariable);
    const std::string withoutIt =
        "vkfreq goes on as without the variable: U empties and D deletes another caller's list";
    // Takes the length from a name made for an empty owner and number 0, which counts on parked
    // names having the same length for any owner. If that length were 12 and the limit 64, a
    // directory of 52 characters would just pass and one of 53 would be refused; the advice below
    // gives that same 52. A separator at the end of the directory counts as one of its characters.
    const std::size_t nameLength = parked_list::fileName("", 0).size();
    const std::size_t longest = directory.size() + nameLength;
    if (longest > platform::kMaxNameLength) {
        findings.add(Severity::error, "park.name-too-long", file, "",
                     "names " + tool::quoted(directory) + ", in which a parked list's name has " +
                         std::to_string(longest) + " characters, more than the " +
                         std::to_string(platform::kMaxNameLength) + " of a name vkfreq opens: " + withoutIt,
                     "name a directory of at most " + std::to_string(platform::kMaxNameLength - nameLength) +
                         " characters");
        return false;
    }
    const std::optional<std::string> host = hostDirectoryOf(facts.tools, directory);
    if (!host) {
        // A true result ends the check here, so that a drive that is not ready is not also
        // reported as a missing directory.
        if (facts.onUnreadyDrive(findings, directory, file, ""))
            return false;
        findings.add(Severity::error, "park.no-directory", file, "",
                     "names " + tool::quoted(directory) + ", which is no directory: " + withoutIt,
                     "create it on the drive of the node directories: a list moves in one step only "
                     "within one drive");
        return false;
    }
    // Compares the translated host directories, because the two settings may spell one place
    // differently. Without a session, or when the packet directory does not exist, there is
    // nothing to compare and the park passes this test.
    if (facts.session) {
        const std::optional<std::string> work =
            hostDirectoryOf(facts.tools, facts.session->context.packetWorkDir);
        if (work && *work == *host) {
            findings.add(
                Severity::error, "park.packet-directory", file, "",
                "names the packet work directory, which the caller's upload fills: a caller could put "
                "a list there in another caller's name, and mode D would deliver whatever it names",
                "name a directory of its own, which no upload reaches");
            return false;
        }
    }
    return true;
}

}  // namespace

void checkParkDirectory(BoardFacts& facts, FindingList& findings) {
    const std::string file(kParkVariable);
    const std::string directory = parkDirectory(facts.host);
    if (directory.empty()) {
        findings.add(Severity::info, "park.not-set", file, "",
                     "is not set: when another caller uses the node, mode U empties and mode D deletes the "
                     "last caller's request list, with the requests that still wait in it",
                     "to keep them for their callers, name a park directory that the nodes share");
        return;
    }
    if (!checkDirectory(facts, findings, directory))
        return;
    ParkDirectory park;
    // Only CommandError becomes a finding; other exceptions leave this function. The park is
    // declared outside the block because the summary and the loop below need it.
    try {
        park = readParkDirectory(facts.host, facts.tools, directory);
    } catch (const CommandError& error) {
        findings.add(Severity::error, "park.unreadable", file, "",
                     std::string(error.what()) + ": vkfreq parks nothing there");
        return;
    }
    std::size_t waiting = 0;
    for (const ParkedListEntry& entry : park.lists) waiting += entry.waiting;
    findings.add(Severity::info, "park.lists", file, "",
                 "names " + tool::quoted(directory) + " (" + park.hostDirectory + "), which holds " +
                     counted(static_cast<std::int64_t>(park.lists.size()), "parked list", "parked lists") +
                     " with " + counted(static_cast<std::int64_t>(waiting), "request", "requests") +
                     " waiting for their callers");
    // Stale lists go through one capped report instead of straight into the findings, so finish()
    // has to follow the loop, once the last list has been added.
    CappedReport stale(findings, Severity::warning, "park.stale", file,
                       "lists parked more than " + std::to_string(kStaleDays) + " days ago");
    for (const ParkedListEntry& entry : park.lists) {
        // A problem does not end the work on this entry: with a known age it can be reported as
        // stale too.
        if (!entry.problem.empty())
            findings.add(Severity::warning, "park.not-a-parked-list", file, entry.file, entry.problem,
                         "remove it, or put it back where it came from");
        // An entry without an age is never called stale. The limit is exclusive: 90 whole days
        // pass, 91 are reported. The advice passes the same constant to vkboard list, whose
        // --older-than also means more than that many days, so the command picks the lists
        // reported here.
        if (entry.age && wholeDays(*entry.age) > kStaleDays) {
            stale.add(entry.file,
                      "last written " + std::to_string(wholeDays(*entry.age)) + " days ago, the list of " +
                          tool::quoted(trimRight(entry.owner)) + " with " +
                          counted(static_cast<std::int64_t>(entry.waiting), "request", "requests") +
                          " waiting: its caller may not come back",
                      "vkboard list --parked --older-than " + std::to_string(kStaleDays) + " --remove");
        }
    }
    stale.finish();
}

}  // namespace vkfreq::tool
