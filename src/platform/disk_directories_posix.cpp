// The layer of directories that asks the disk every time: for the tools,
// which look at a board that may change under them, and for tests.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/directories.h"
#include "platform/dos_names.h"

namespace vkfreq::platform {

namespace {

// Holds no answers, just one place_ and one variant_ that later calls overwrite. The name returned
// for a case variant points into variant_, so it must be used before the next lookup that finds
// one.
class DiskDirectories final : public Directories {
public:
    Place* keptPlace(std::string_view) override { return nullptr; }
    // One place, found anew for every name.
    Place& keepPlace(std::string_view, std::string directory) override {
        // The same object is handed out each time, so a place taken earlier now leads to the new
        // directory too.
        place_.directory = std::move(directory);
        placesGiven();
        return place_;
    }

    std::string stepInto(const std::string& directory, std::string_view component) override {
        const EntryFound entry = lookUp(directory, component);
        return std::string(entry.present ? entry.name : component);
    }

    EntryFound find(Place& place, const Component& component) override {
        return lookUp(place.directory, component.text);
    }

    EntryFound regularFile(Place& place, const Component& component) override {
        EntryFound entry = lookUp(place.directory, component.text);
        // lookUp also finds directories and links, so the name it settled on is tested with stat,
        // which follows a link to its target.
        entry.present = entry.present && isRegularFile(place, entry.name);
        return entry;
    }

    bool holdsRegularFile(Place& place, const Component& component) override {
        return regularFile(place, component).present;
    }

    // nullopt says that nothing is kept, not that the file is missing.
    std::optional<bool> keptRegularFile(std::string_view, const Component&) override { return std::nullopt; }

    bool isRegularFile(Place& place, std::string_view entry) override {
        struct stat status {};
        return ::stat(joinedPath(place.directory, entry).c_str(), &status) == 0 && S_ISREG(status.st_mode);
    }

    std::optional<std::vector<std::string>> entries(Place& place) override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(place.directory.empty() ? "." : place.directory.c_str());
        if (dir == nullptr)
            return std::nullopt;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (!isDotComponent(name))
                names.emplace_back(name);
        }
        ::closedir(dir);
        std::ranges::sort(names);
        return names;
    }

    void changed(DirectoryChange, std::string_view) override {}

private:
    // The exact name first: only a name that is not there makes the
    // directory be listed for a case variant.
    EntryFound lookUp(const std::string& directory, std::string_view component) {
        struct stat status {};
        // lstat counts a link that leads nowhere as an entry. Dot components are accepted without
        // a call, since entries leaves them out.
        if (isDotComponent(component) || ::lstat(joinedPath(directory, component).c_str(), &status) == 0) {
            return {true, component, !isDotComponent(component) && S_ISLNK(status.st_mode)};
        }
        Place listed{directory};
        // The list is sorted, so the first match is the first in byte order: for "a.zip" beside
        // "A.Zip" and "A.ZIP" it is "A.ZIP". A directory that cannot be read counts as empty.
        for (std::string& entry : entries(listed).value_or(std::vector<std::string>{})) {
            if (equalIgnoringCase(entry, component)) {
                variant_ = std::move(entry);
                // The variant was not looked at with lstat, so it is reported as possibly a link.
                return {true, variant_, true};
            }
        }
        return {};
    }

    Place place_;
    std::string variant_;
};

}  // namespace

std::unique_ptr<Directories> diskDirectories() {
    return std::make_unique<DiskDirectories>();
}

}  // namespace vkfreq::platform
