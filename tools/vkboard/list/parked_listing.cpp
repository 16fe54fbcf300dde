/*
 * Lists the parked lists of one directory and, on request, removes the old ones. listParked
 * settles the directory and the age limit, reads the directory once, then filters, removes and
 * collects rows before a printer runs. Table and JSON are built from the same collected rows, so
 * both report the same selection and removal results. Removal works from that earlier reading, so
 * it checks the file's time again before it acts.
 */
#include "list/parked_listing.h"

#include <filesystem>
#include <iomanip>
#include <ostream>

#include "common/json_writer.h"
#include "common/number_text.h"
#include "common/park_directory.h"
#include "common/text_output.h"
#include "records/parked_lists.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;

// Age limits beyond a lifetime are no ages.
constexpr std::int64_t kMostDays = 100000;

struct Listed {
    ParkedListEntry entry;
    std::string removal;  // what --remove did; "" without it
};

std::string ageText(const ParkedListEntry& entry) {
    return entry.age ? counted(wholeDays(*entry.age), "day", "days") : "unknown";
}

// Removed while it is held, as vkfreq holds a list it moves, so that no node
// takes it meanwhile; one written since it was listed has come back to life.
std::string removeParked(CommandContext& context, const ParkDirectory& park, const ParkedListEntry& entry,
                         std::chrono::hours olderThan) {
    OpenFile list(context.host, entry.name, platform::OpenMode::movable, false);
    if (!list.isOpen())
        return "in use or refused: left";
    std::error_code error;
    // Read again under the hold, because the age in entry dates from the directory reading. A time
    // that cannot be read leaves the list in place.
    const fs::file_time_type written = fs::last_write_time(fs::path(park.hostDirectory) / entry.file, error);
    if (error || fs::file_time_type::clock::now() - written <= olderThan)
        return "written since: left";
    list.closeAndRemove();
    // Success is judged by whether the name still exists afterwards.
    return context.host.fileExists(entry.name) ? "could not be removed" : "removed";
}

void printTable(std::ostream& out, const ParkDirectory& park, const std::vector<Listed>& listed) {
    out << "Parked lists in " << park.directory << " (" << park.hostDirectory << ")\n";
    out << std::left << std::setw(14) << "File" << std::setw(29) << "Owner" << std::right << std::setw(7)
        << "Records" << std::setw(9) << "Waiting"
        << "  Age\n";
    for (const Listed& each : listed) {
        const ParkedListEntry& entry = each.entry;
        // std::setw pads the next item alone and cuts nothing, so a longer text widens its row;
        // std::left and std::right stay in force until changed.
        out << std::left << std::setw(14) << entry.file << std::setw(29)
            << tool::quoted(trimRight(entry.owner)) << std::right << std::setw(7) << entry.records
            << std::setw(9) << entry.waiting << "  " << ageText(entry);
        if (!each.removal.empty())
            out << "  " << each.removal;
        out << "\n";
        if (!entry.problem.empty())
            out << "  note: " << entry.problem << "\n";
    }
    out << counted(static_cast<std::int64_t>(listed.size()), "parked list", "parked lists") << "\n";
}

void printJson(std::ostream& out, const ParkDirectory& park, const std::vector<Listed>& listed) {
    JsonWriter json(out);
    json.beginObject();
    json.field("directory", park.directory);
    json.field("hostDirectory", park.hostDirectory);
    json.key("lists");
    json.beginArray();
    for (const Listed& each : listed) {
        const ParkedListEntry& entry = each.entry;
        json.beginObject();
        json.field("file", entry.file);
        json.field("owner", trimRight(entry.owner));
        json.field("records", entry.records);
        json.field("waiting", entry.waiting);
        // An unknown age leaves the key out, where the table prints "unknown"; problem is written
        // even when empty.
        if (entry.age)
            json.field("ageDays", wholeDays(*entry.age));
        json.field("problem", entry.problem);
        if (!each.removal.empty())
            json.field("removal", each.removal);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    out << "\n";
}

}  // namespace

int listParked(CommandContext& context, const ParsedArguments& parsed) {
    if (parsed.operands.size() > 1)
        throw CommandError("expects at most one DIR");
    const std::string directory =
        parsed.operands.empty() ? parkDirectory(context.host) : parkDirectoryNamed(parsed.operands[0]);
    if (directory.empty())
        throw CommandError("no park directory: VKFREQ_PARK is not set, and no DIR was given");
    std::optional<std::chrono::hours> olderThan;
    if (const std::optional<std::string> days = parsed.value("--older-than")) {
        const std::optional<std::int64_t> count = parseNumber(*days, 0, kMostDays);
        if (!count)
            throw CommandError("--older-than takes a number of days from 0 to " + std::to_string(kMostDays) +
                               ", not " + tool::quoted(*days));
        // 30 days become 720 hours. The upper bound matters when a file clock counts nanoseconds:
        // 100000 days are 8.64e18 of them, just below the 9.22e18 a signed 64-bit count holds.
        olderThan = std::chrono::hours(*count * 24);
    }
    const bool remove = parsed.has("--remove");
    // This also guarantees that olderThan holds a value where removeParked is given *olderThan.
    if (remove && !olderThan)
        throw CommandError("--remove removes only the lists --older-than DAYS selects");

    const ParkDirectory park = readParkDirectory(context.host, context.tools, directory);
    std::vector<Listed> listed;
    bool allRemoved = true;
    for (const ParkedListEntry& entry : park.lists) {
        // A list of unknown age is shown when there is no limit but is never selected by one, so
        // --remove cannot reach it. The limit itself is excluded: at 30 days, an age of exactly
        // 720 hours is skipped.
        if (olderThan && (!entry.age || *entry.age <= *olderThan))
            continue;
        Listed each{entry, ""};
        if (remove) {
            each.removal = removeParked(context, park, entry, *olderThan);
            allRemoved = allRemoved && each.removal == "removed";
        }
        listed.push_back(std::move(each));
    }
    if (parsed.has("--json")) {
        printJson(context.out, park, listed);
    } else {
        printTable(context.out, park, listed);
    }
    // One list left behind turns the exit code to kExitWarnings; a listing without --remove ends
    // with kExitOk, whatever problems its entries note.
    return allRemoved ? kExitOk : kExitWarnings;
}

}  // namespace vkfreq::tool
