/*
 * Asks the host how a board name translates and puts the answer into words for the sysop.
 * translateName compares the written name with the host path from the end backwards to find
 * changed letter case and the drive's directory, and describeTranslation renders the result. The
 * failure functions try the open or the read itself and pass on the host's reason, with the
 * variable to set where a drive is not ready.
 */
#include "common/name_translation.h"

#include <filesystem>
#include <system_error>

#include "common/text_output.h"
#include "platform/dos_names.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

std::vector<std::string> componentsOf(std::string_view path) {
    std::vector<std::string> components;
    while (!path.empty()) {
        std::size_t end = std::min(path.find_first_of("\\/"), path.size());
        // Leading, doubled and trailing separators give no empty component.
        if (end > 0)
            components.emplace_back(path.substr(0, end));
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return components;
}

bool onDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The variable that maps the drive a reason says is not ready.
std::string withDriveHint(std::string reason, std::string_view name) {
    // Goes by the wording of the host's reason: if "not ready" changes there, the hint is lost.
    // Clearing bit 0x20 makes the letter upper case, which onDrive has shown to be a letter.
    if (onDrive(name) && reason.find("not ready") != std::string::npos)
        reason += ": map it with VKFREQ_DRIVE_" + std::string(1, static_cast<char>(name[0] & ~0x20));
    return reason;
}

}  // namespace

std::string openFailure(platform::ToolHost& host, std::string_view name) {
    const platform::Outcome<platform::Done> opened = host.openToRead(name);
    return opened ? std::string() : withDriveHint(opened.reason(), name);
}

std::string readFailure(platform::ToolHost& host, std::string_view name) {
    // Checked before the file is touched, since such a file may well open and read here and the
    // true cause would be missed.
    if (name.size() > platform::kMaxMeasuredNameLength) {
        return "its name is " + std::to_string(name.size()) + " characters long, more than the " +
               std::to_string(platform::kMaxMeasuredNameLength) + " of a file vkfreq can read lines of";
    }
    std::string opening = openFailure(host, name);
    if (!opening.empty())
        return opening;
    // The read is tried again to get its reason. It may work this time, which is then said instead
    // of giving no reason.
    const platform::Outcome<std::string> read = host.readWholeFile(name);
    return read ? "a read of it failed, but it reads now" : "a read of it fails: " + read.reason();
}

NameTranslation translateName(platform::ToolHost& host, std::string_view name) {
    NameTranslation translation;
    platform::Outcome<std::string> hostPath = host.hostPathOf(name);
    if (!hostPath)
        translation.whyNoFile = withDriveHint(hostPath.reason(), name);
    translation.hostPath = std::move(hostPath).value();
    // Without its "C:" the rest of the name splits into plain components, so the drive does not
    // count as one of them.
    if (onDrive(name)) {
        translation.drive = std::string(1, static_cast<char>(name[0] & ~0x20)) + ":";
        name.remove_prefix(2);
    }
    if (!translation.hostPath)
        return translation;
    // The host path ends with the name's components as the disk has them;
    // what lies before them is where the name starts (the drive's directory).
    const std::vector<std::string> written = componentsOf(name);
    std::string_view path = *translation.hostPath;
    std::vector<std::pair<std::string, std::string>> changes;
    // For "C:\DL\a.zip" found at "/srv/c/dl/A.ZIP", the walk matches A.ZIP with a.zip, then dl
    // with DL, notes both changes, and leaves "/srv/c/" as the place where the drive starts.
    for (auto component = written.rbegin(); component != written.rend(); ++component) {
        while (!path.empty() && platform::isNameSeparator(path.back())) path.remove_suffix(1);
        const std::size_t start =
            path.find_last_of("\\/") == std::string_view::npos ? 0 : path.find_last_of("\\/") + 1;
        const std::string_view found = path.substr(start);
        if (!platform::equalIgnoringCase(found, *component))
            return translation;  // resolved otherwise (".." on Windows): nothing more to tell
        if (found != *component)
            changes.emplace_back(*component, std::string(found));
        path = path.substr(0, start);
    }
    // The walk met the last component first, so the changes are turned round into the order of the
    // name.
    translation.caseChanges.assign(changes.rbegin(), changes.rend());
    // The loop stops at one character, so that a drive mapped to the root keeps its "/".
    if (!translation.drive.empty()) {
        while (path.size() > 1 && platform::isNameSeparator(path.back())) path.remove_suffix(1);
        translation.driveDirectory = std::string(path);
    }
    return translation;
}

std::string describeTranslation(const NameTranslation& translation) {
    if (!translation.hostPath)
        return "names no file: " + translation.whyNoFile;
    std::string text = *translation.hostPath;
    std::vector<std::string> notes;
    if (!translation.driveDirectory.empty())
        notes.push_back("drive " + translation.drive + " is " + translation.driveDirectory);
    for (const auto& [written, found] : translation.caseChanges)
        notes.push_back("letter case from the disk: " + tool::quoted(found) + " for " +
                        tool::quoted(written));
    for (std::size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? " (" : "; ") + notes[i];
    if (!notes.empty())
        text += ")";
    return text;
}

std::optional<char> unreadyDriveOf(platform::ToolHost& host, std::string_view name) {
    if (!onDrive(name))
        return std::nullopt;
    const auto drive = static_cast<char>(name[0] & ~0x20);
    // A drive counts as ready when its root directory can be listed.
    if (host.regularFilesIn(std::string(1, drive) + ":\\"))
        return std::nullopt;
    return drive;
}

std::string driveHint(platform::ToolHost& host, std::string_view name) {
    const std::optional<char> drive = unreadyDriveOf(host, name);
    if (!drive)
        return "";
    const std::string letter(1, *drive);
    return " (drive " + letter + ": is not ready: map it with VKFREQ_DRIVE_" + letter + ")";
}

std::optional<std::string> hostDirectoryOf(platform::ToolHost& host, std::string_view directory) {
    // The directory of a file in it: a name ending with a separator names
    // no file, and "*" is a plain character when a name is translated.
    const platform::Outcome<std::string> inside = host.hostPathOf(std::string(directory) + "*");
    if (!inside)
        return std::nullopt;
    std::filesystem::path path = std::filesystem::path(*inside).parent_path();
    std::error_code error;
    path =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path.empty() ? "." : path, error), error);
    // weakly_canonical also accepts a path whose last parts do not exist, so the directory itself
    // is still to be checked.
    if (error || !std::filesystem::is_directory(path, error))
        return std::nullopt;
    return path.string();
}

}  // namespace vkfreq::tool
