// What name translation asks of the directories on a POSIX disk, where the
// letter-case rule needs a directory's entries: which entry a component
// names, whether it is a regular file, and what a directory holds. Two
// layers answer: one that asks the disk every time, and one that keeps what
// it read for the rest of the run (see DirectoryCache). Translation asks the
// same questions of either, and tells either what the run changed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vkfreq::platform {

// Where the directory part of a formed name ("C:\DL\", "dl/main/", "") leads.
struct Place {
    std::string directory;  // the host directory, "" for the current one
};

// What a directory holds under a component.
struct EntryFound {
    bool present = false;
    // The entry's own name: the component itself when an entry of that name
    // stands there, else the first in byte order that equals it but for the
    // case of ASCII letters. Valid until the next question or change.
    std::string_view name;
    bool mayBeLink = false;  // it may be a symbolic link, dangling or not
    // A regular file's number as its directory listed it, and that listing:
    // two entries of one listing with equal numbers are one file. 0 and
    // nullptr where not known.
    std::uint64_t fileNumber = 0;
    const void* listedIn = nullptr;
};

// A component of a name, and the hash of its letters without case
// (hashFoldedText): a name tested in directory after directory is hashed once.
struct Component {
    std::string_view text;
    std::uint64_t foldedHash = 0;
};

// What the run did to an entry of a directory, at a host path; `anything`
// stands for changes that may touch any directory (a child process, a new
// directory, a create through a symbolic link), and needs no path.
enum class DirectoryChange { added, removed, anything };

class Directories {
public:
    virtual ~Directories() = default;

    // The place kept for the directory part `formed`, or nullptr.
    virtual Place* keptPlace(std::string_view formed) = 0;
    // Keeps the place `formed` was found to lead to; the place to use.
    virtual Place& keepPlace(std::string_view formed, std::string directory) = 0;
    // Changes whenever a place given out before may no longer stand (never
    // 0): one held on to is used again only while this stays the same.
    std::uint64_t placesGeneration() const { return placesGeneration_; }

    // The entry that the directory component `component` leads to in
    // `directory`: itself when it stands there, else its first case variant,
    // else itself as written. The exact name is tried before the directory
    // is listed: directories on the way to a board are passed, not read.
    virtual std::string stepInto(const std::string& directory, std::string_view component) = 0;

    // The entry `component` names in the place's directory.
    virtual EntryFound find(Place& place, const Component& component) = 0;
    // The same, present only when that entry is a regular file, also
    // through a symbolic link: the existence test of a name.
    virtual EntryFound regularFile(Place& place, const Component& component) = 0;
    // Whether regularFile finds one: the search asks it of name after name.
    virtual bool holdsRegularFile(Place& place, const Component& component) = 0;
    // The existence test from what is kept alone, for the directory part
    // `formed` and its last component: nullopt when the place or the entries
    // it needs are not kept. The search tests name after name in directory
    // after directory: this answers most of them in one step.
    virtual std::optional<bool> keptRegularFile(std::string_view formed, const Component& component) = 0;
    // True when the entry named exactly `entry` is a regular file, also
    // through a symbolic link.
    virtual bool isRegularFile(Place& place, std::string_view entry) = 0;
    // The names of every entry but "." and "..", in byte order; nullopt
    // when no directory that can be read is there.
    virtual std::optional<std::vector<std::string>> entries(Place& place) = 0;

    // The run's change; the host path is that of the entry added or removed.
    virtual void changed(DirectoryChange change, std::string_view path = {}) = 0;

protected:
    void placesGiven() { ++placesGeneration_; }

private:
    std::uint64_t placesGeneration_ = 1;
};

// "." and ".." stand in every directory and in no listing.
inline bool isDotComponent(std::string_view component) {
    return component == "." || component == "..";
}

// Makes `path` the host path of `entry` in `directory` ("" for the current
// one), in the room it has, or in one piece where it has too little: a host
// path is longer than a short text.
inline void assignJoinedPath(std::string& path, std::string_view directory, std::string_view entry) {
    const bool separated = !directory.empty() && directory.back() != '/';
    path.reserve(directory.size() + (separated ? 1 : 0) + entry.size());
    path.assign(directory);
    if (separated)
        path += '/';
    path.append(entry);
}

inline std::string joinedPath(std::string_view directory, std::string_view entry) {
    std::string path;
    assignJoinedPath(path, directory, entry);
    return path;
}

// Asks the disk every time and keeps nothing.
std::unique_ptr<Directories> diskDirectories();
// Keeps what it reads for the rest of the run.
std::unique_ptr<Directories> keptDirectories();

}  // namespace vkfreq::platform
