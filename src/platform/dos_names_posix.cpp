// The POSIX side of name translation: looking components up in directories,
// with the letter-case fallback, and listing the files a pattern names.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos_names.h"

namespace vkfreq::platform {

namespace {

std::string join(const std::string& directory, std::string_view entry) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += entry;
    return path;
}

bool entryExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The entries of a directory but "." and "..", in byte order; nullopt when it
// cannot be read.
std::optional<std::vector<std::string>> readEntries(const std::string& directory) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    std::ranges::sort(names);
    return names;
}

std::vector<std::string> entriesOf(const std::string& directory) {
    return readEntries(directory).value_or(std::vector<std::string>{});
}

std::string resolveComponent(const std::string& directory, const std::string& component) {
    std::string exact = join(directory, component);
    if (entryExists(exact)) return exact;
    for (const std::string& entry : entriesOf(directory)) {
        if (equalIgnoringCase(entry, component)) return join(directory, entry);
    }
    return exact;
}

// The directory that holds the last component, each one above it resolved.
std::string resolveParent(const SplitName& parts) {
    std::string directory = parts.base;
    for (std::size_t i = 0; i + 1 < parts.components.size(); ++i) {
        directory = resolveComponent(directory, parts.components[i]);
    }
    return directory;
}

}  // namespace

std::optional<std::string> DosNames::hostPath(std::string_view name) const {
    const std::optional<SplitName> parts = split(name);
    if (!parts) return std::nullopt;
    return resolveComponent(resolveParent(*parts), parts->components.back());
}

std::vector<std::string> DosNames::matchingFiles(std::string_view pattern) const {
    const std::optional<SplitName> parts = split(pattern);
    if (!parts) return {};
    const std::string directory = resolveParent(*parts);
    const std::string& last = parts->components.back();
    if (!hasWildcard(last)) {
        std::string path = resolveComponent(directory, last);
        if (!isRegularFile(path)) return {};
        return {std::move(path)};
    }
    std::vector<std::string> matches;
    for (const std::string& entry : entriesOf(directory)) {
        std::string path = join(directory, entry);
        if (matchesWildcard(last, entry) && !isDeviceName(entry) && isRegularFile(path)) {
            matches.push_back(std::move(path));
        }
    }
    return matches;
}

std::optional<std::vector<std::string>> DosNames::regularFilesIn(std::string_view directory) const {
    // The directory is resolved as the parent of a last component.
    std::string pattern(directory);
    if (!pattern.empty() && !isNameSeparator(pattern.back())) pattern += '/';
    const std::optional<SplitName> parts = split(pattern + '*');
    if (!parts) return std::nullopt;
    const std::string path = resolveParent(*parts);
    std::optional<std::vector<std::string>> names = readEntries(path);
    if (names) {
        std::erase_if(*names, [&](const std::string& entry) {
            return isDeviceName(entry) || !isRegularFile(join(path, entry));
        });
    }
    return names;
}

}  // namespace vkfreq::platform
