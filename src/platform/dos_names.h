// Turning names as the program forms them (C:\PCB\CNAMES, dl/A.ZIP,
// /srv/bbs/CNAMES) into host paths.
//
// A drive letter stands for a host directory; a drive without one is not
// ready and names nothing. Each component is taken as written when such an
// entry exists, else as the first entry of its directory, in byte order, that
// equals it but for the case of ASCII letters; a name with neither keeps the
// component as written, so a file created there gets the name as written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vkfreq::platform {

// The host directory drive `letter` (upper case) stands for; "" when the drive
// is not ready.
using DriveLookup = std::function<std::string(char letter)>;

// Drive X is the directory in VKFREQ_DRIVE_X.
std::string driveFromEnvironment(char letter);

// A name taken apart: where it starts and the components below that.
struct SplitName {
    std::string base;                     // "" (current directory), "/" or a drive's directory
    std::vector<std::string> components;  // at least one, none empty
};

bool isNameSeparator(char c);
// Equal when ASCII letters are taken without case.
bool equalIgnoringCase(std::string_view a, std::string_view b);
bool hasWildcard(std::string_view component);
// True for a DOS device name: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9
// or CLOCK$, in any letter case, as the part of `component` before its first
// dot. DOS and Windows open the device for such a name, wherever it lies.
bool isDeviceName(std::string_view component);

// True when `name` matches `pattern` ('?' one character, '*' any run, ASCII
// letters equal in either case; "*.*" matches every name).
bool matchesWildcard(std::string_view pattern, std::string_view name);

class DosNames {
public:
    explicit DosNames(DriveLookup drives = driveFromEnvironment) : drives_(std::move(drives)) {}

    // nullopt for a name that names nothing: empty, too long, holding a byte
    // below 32, ending with a separator, a device name as its last
    // component, or on a drive that is not ready.
    std::optional<SplitName> split(std::string_view name) const;
    // Why split gives nullopt for `name`, in a few words; "" when it does not.
    std::string whyNamesNothing(std::string_view name) const;

    // The host path to open or create for `name`; '*' and '?' are plain
    // characters here.
    std::optional<std::string> hostPath(std::string_view name) const;

    // Host paths of the regular files (also through symbolic links) that
    // `pattern` names, in byte order of their names. Wildcards count in the
    // last component only, and match no entry named like a device.
    std::vector<std::string> matchingFiles(std::string_view pattern) const;

    // The names of the regular files in the directory `directory` names (a
    // separator at its end allowed), in byte order, but those named like a
    // device; nullopt when it names no directory that can be read.
    std::optional<std::vector<std::string>> regularFilesIn(std::string_view directory) const;

private:
    std::optional<SplitName> splitExplained(std::string_view name, std::string& why) const;

    DriveLookup drives_;
};

}  // namespace vkfreq::platform
