// Turning names as the program forms them (C:\PCB\CNAMES, dl/A.ZIP,
// /srv/bbs/CNAMES) into host paths.
//
// A drive letter stands for a host directory; a drive without one is not
// ready and names nothing. Each component is taken as written when such an
// entry exists, else as the first entry of its directory, in byte order, that
// equals it but for the case of ASCII letters; a name with neither keeps the
// component as written, so a file created there gets the name as written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/directories.h"
#include "platform/hash_index.h"
#include "platform/host.h"
#include "platform/text_hash.h"

namespace vkfreq::platform {

// The host directory drive `letter` (upper case) stands for; "" when the drive
// is not ready.
using DriveLookup = std::function<std::string(char letter)>;

// Drive X is the directory in VKFREQ_DRIVE_X.
std::string driveFromEnvironment(char letter);

// A name taken apart: where it starts and the components below that.
struct SplitName {
    std::string base;  // "" (current directory), "/", a drive's or the relative names' directory
    std::vector<std::string> components;  // at least one, none empty
};

inline bool isNameSeparator(char c) {
    return c == '\\' || c == '/';
}
// 2 for a name that begins with a drive ("C:"), else 0.
std::size_t driveLength(std::string_view name);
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

// Where a name leads on the host.
struct HostName {
    std::string path;
    // An entry stands there (under the name or a case variant of it), so an
    // open that creates makes no new one.
    bool existing = false;
    // That entry may be a symbolic link, whose target a create would make.
    bool mayBeLink = false;
    // Its file number and listing, where the kept directories know them
    // (see EntryFound).
    std::uint64_t fileNumber = 0;
    const void* listedIn = nullptr;
};

// The lexical side of names, on every system: drives, components, and the
// names that name nothing.
class DosNameSyntax {
public:
    explicit DosNameSyntax(DriveLookup drives = driveFromEnvironment) : drives_(std::move(drives)) {}

    // nullopt for a name that names nothing: empty, too long, holding a byte
    // below 32, ending with a separator, a device name as its last
    // component, or on a drive that is not ready.
    std::optional<SplitName> split(std::string_view name) const;
    // Why split gives nullopt for `name`, in a few words; "" when it does not.
    std::string whyNamesNothing(std::string_view name) const;
    // The directory `name` starts in: its drive's, the root or the
    // relative names' one; nullopt on a drive that is not ready.
    std::optional<std::string> baseOf(std::string_view name) const;
    // From now on a name without a drive and without a leading separator
    // starts in the host directory `directory` ("" is the current one).
    void takeRelativeNamesFrom(std::string directory) { relativeBase_ = std::move(directory); }

private:
    std::optional<SplitName> splitExplained(std::string_view name, std::string& why) const;

    DriveLookup drives_;
    std::string relativeBase_;
};

// The translation of POSIX systems, which asks its layer of directories
// (see directories.h) for the entries components name.
class DosNames : public DosNameSyntax {
public:
    explicit DosNames(DriveLookup drives = driveFromEnvironment);

    // From now on the directories looked into are kept (see DirectoryCache);
    // the owner reports every change it makes to them.
    void keepDirectories();
    void takeRelativeNamesFrom(std::string directory) {
        DosNameSyntax::takeRelativeNamesFrom(std::move(directory));
        // What was kept was found from the other directory.
        changed(DirectoryChange::anything);
    }
    // What the owner changed: the host path of an entry it added or removed.
    void changed(DirectoryChange change, std::string_view path = {}) const;

    // The host path to open or create for `name`; '*' and '?' are plain
    // characters here.
    std::optional<HostName> resolve(std::string_view name) const;
    // The same into `into`, whose path keeps its room: false where resolve
    // gives nullopt. Names resolved only to be compared take no allocation.
    bool resolveInto(std::string_view name, HostName& into) const;
    std::optional<std::string> hostPath(std::string_view name) const;

    // True when `pattern` names at least one regular file (also through a
    // symbolic link). Wildcards count in the last component only.
    bool namesRegularFile(std::string_view pattern) const;
    // Makes `path`, in the room it has, the host path of the first regular
    // file `pattern` names; false when it names none. A file measured is
    // named by a path the caller keeps room for.
    bool firstRegularFile(std::string_view pattern, std::string& path) const;

    // Holds a prefix for names joined to it (see Host::holdPrefix).
    int holdPrefix(std::string_view prefix);
    // The position of the first of the prefixes held under `prefixes` for
    // which namesRegularFile finds the prefix followed by `name`;
    // prefixes.size() when none does. A plain last component joined to a
    // directory part is looked up in the place the prefix leads to, found
    // once.
    std::size_t firstPrefixHolding(std::span<const int> prefixes, std::string_view name) const;

    // Host paths of the regular files (also through symbolic links) that
    // `pattern` names, in byte order of their names. Wildcards count in the
    // last component only, and match no entry named like a device.
    std::vector<std::string> matchingFiles(std::string_view pattern) const;

    // The names of the regular files in the directory `directory` names (a
    // separator at its end allowed), in byte order, but those named like a
    // device; nullopt when it names no directory that can be read.
    std::optional<std::vector<std::string>> regularFilesIn(std::string_view directory) const;

private:
    // Where a name's last component begins, and what it is.
    struct Last {
        std::size_t start;
        Component component;
        bool wildcard;
    };
    // nullopt for a name whose last component names no file. A component
    // checked before is not checked again.
    std::optional<Last> lastOf(std::string_view name) const {
        const std::size_t checked = checkedLast_.size();
        const std::size_t start = name.size() - checked;
        if (checked != 0 && name.size() > checked && name.size() <= kMaxNameLength &&
            isNameSeparator(name[start - 1]) && sameText(name.substr(start), checkedLast_)) {
            return Last{start, {name.substr(start), checkedHash_}, checkedWildcard_};
        }
        return checkLast(name);
    }
    std::optional<Last> checkLast(std::string_view name) const;
    // A name's last component, and the place of the directory part before it.
    struct Located {
        Place* place;
        Component last;
        bool wildcard;
    };
    std::optional<Located> locate(std::string_view name) const;
    // The place of a directory part, resolved from the part above it when
    // not kept; nullptr for one that names nothing.
    Place* placeOf(std::string_view formed) const;
    // The regular files a located pattern with wildcards names, in byte
    // order, up to `most`.
    std::vector<std::string> matches(Located& at, std::size_t most) const;

    // A prefix held, and the place it leads to as a directory part.
    struct HeldPrefix {
        std::string text;
        // The longest name that, joined to it, is the joined name's last
        // component in the place it leads to: 0 unless it ends with a
        // separator or is a bare drive, and no joined name is too long.
        std::size_t room = 0;
        // The place, or nullptr for a prefix that names nothing, found while
        // the layer's places generation was `foundAt` (0: not found yet).
        mutable Place* place = nullptr;
        mutable std::uint64_t foundAt = 0;
    };
    // True when `name` is a last component that names a file, needs no
    // wildcard matching and is no dot component; it is then the one checked
    // last, hashed. The search tests one name in directory after directory.
    bool isPlainLast(std::string_view name) const {
        if (!sameText(name, checkedLast_))
            return checkPlainLast(name);
        return checkedPlain_;
    }
    bool checkPlainLast(std::string_view name) const;
    // The test in one prefix of a name that is not a plain last component
    // of it: the joined name, translated whole.
    [[gnu::noinline]] bool namesRegularFileAnew(const HeldPrefix& held, std::string_view name) const;

    std::unique_ptr<Directories> directories_;
    // A prefix held again is the one held before: lists name one directory
    // on many lines.
    std::vector<HeldPrefix> held_;
    HashIndex heldIndex_;
    mutable std::string joined_;
    // The last component located last, when it stood after a separator: the
    // search tests one name in directory after directory, checked and hashed
    // once.
    mutable std::string checkedLast_;
    mutable std::uint64_t checkedHash_ = 0;
    mutable bool checkedWildcard_ = false;
    // It is neither a pattern nor a dot component.
    mutable bool checkedPlain_ = false;
};

}  // namespace vkfreq::platform
