// Turning names as the program forms them (C:\PCB\CNAMES, dl\A.ZIP,
// \BBS\CNAMES) into Windows paths, and finding the files a pattern names.
//
// The paths are in extended form (\\?\C:\PCB\CNAMES), put together here from
// the directory a name starts in and the name's components, so the file
// system gets exactly the components the name holds: "CON" as a directory
// is a directory of that name and no device, and no trailing dot or blank is
// dropped. A last component named like a device names no file at all: the
// interpreter, handed the same DOS name, would open the device. "." and ".." are taken as Windows takes them
// in its ordinary paths; a component holding ":" names nothing (it could only name a stream inside a file).
// Letter case is the file system's affair: Windows finds a name whatever the case of its letters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"

namespace vkfreq::platform {

// Drive X is the directory in VKFREQ_DRIVE_X when that variable is set (set
// empty, the drive is not ready), else Windows' own drive X.
std::string windowsDrive(char letter);

// An extended path (\\?\C:\A) in the ordinary form Windows writes and every
// program reads (C:\A, \\SERVER\SHARE\A).
std::wstring ordinaryPath(std::wstring_view extended);
// The path the system makes of an extended one written in the ordinary form,
// as it opens such a name (the command interpreter's COPY too): "." and ".."
// taken, the trailing dots and blanks of each component dropped (A.REQ. is
// A.REQ). "" when it makes none.
std::wstring systemReading(std::wstring_view extended);

struct MatchedFile {
    std::wstring path;
    std::int64_t size = 0;
};

class WindowsNames {
public:
    explicit WindowsNames(DriveLookup drives = windowsDrive) : syntax_(std::move(drives)) {}
    // From now on a name without a drive and without a leading separator
    // starts in the directory `directory` ("" is the current one).
    void takeRelativeNamesFrom(std::string directory) { syntax_.takeRelativeNamesFrom(std::move(directory)); }

    // The path to open or create for `name`; '*' and '?' are plain
    // characters here. nullopt for a name that names nothing.
    std::optional<std::wstring> hostPath(std::string_view name) const;
    // Why hostPath gives nullopt for `name`, in a few words.
    std::string whyNamesNothing(std::string_view name) const;

    // The regular files `pattern` names, in byte order of their names:
    // hidden, system and read-only files too, symbolic links by what they
    // lead to; never directories, devices or files named like devices.
    // Wildcards count in the last component only, and only names the OEM
    // code page can spell match them.
    std::vector<MatchedFile> matchingFiles(std::string_view pattern) const;

    // The names of the regular files in the directory `directory` names (a
    // separator at its end allowed), as matchingFiles finds them, in byte
    // order; nullopt when it names no directory.
    std::optional<std::vector<std::string>> regularFilesIn(std::string_view directory) const;

private:
    struct Resolved {
        std::wstring directory;  // extended path of the directory holding it, ending with '\'
        std::string last;        // the last component, as formed
    };
    std::optional<Resolved> resolve(std::string_view name) const;

    DosNameSyntax syntax_;
};

}  // namespace vkfreq::platform
