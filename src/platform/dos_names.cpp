#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/host.h"

namespace vkfreq::platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(char a, char b) { return upperAscii(a) == upperAscii(b); }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, sameIgnoringCase);
}

bool hasControlByte(std::string_view name) {
    return std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < 32; });
}

bool hasWildcard(std::string_view component) {
    return component.find_first_of("*?") != std::string_view::npos;
}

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

std::string driveFromEnvironment(char letter) {
    const std::string variable = std::string("VKFREQ_DRIVE_") + letter;
    const char* value = std::getenv(variable.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") return true;
    constexpr std::size_t noStar = std::string_view::npos;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = noStar;  // the last '*' seen, and where its run now ends in `name`
    std::size_t starEnd = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starEnd = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameIgnoringCase(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != noStar) {
            p = star + 1;
            n = ++starEnd;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<SplitName> DosNames::split(std::string_view name) const {
    if (name.empty() || name.size() > kMaxNameLength || hasControlByte(name) || isSeparator(name.back())) {
        return std::nullopt;
    }
    SplitName result;
    if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') {
        result.base = drives_(upperAscii(name[0]));
        if (result.base.empty()) return std::nullopt;
        name.remove_prefix(2);
    } else if (isSeparator(name.front())) {
        result.base = "/";
    }
    while (!name.empty()) {
        const std::size_t end = std::min(name.find_first_of("\\/"), name.size());
        if (end > 0) result.components.emplace_back(name.substr(0, end));
        name.remove_prefix(std::min(end + 1, name.size()));
    }
    if (result.components.empty()) return std::nullopt;
    return result;
}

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
        if (matchesWildcard(last, entry) && isRegularFile(path)) matches.push_back(std::move(path));
    }
    return matches;
}

std::optional<std::vector<std::string>> DosNames::regularFilesIn(std::string_view directory) const {
    // The directory is resolved as the parent of a last component.
    std::string pattern(directory);
    if (!pattern.empty() && !isSeparator(pattern.back())) pattern += '/';
    const std::optional<SplitName> parts = split(pattern + '*');
    if (!parts) return std::nullopt;
    const std::string path = resolveParent(*parts);
    std::optional<std::vector<std::string>> names = readEntries(path);
    if (names) std::erase_if(*names, [&](const std::string& entry) { return !isRegularFile(join(path, entry)); });
    return names;
}

}  // namespace vkfreq::platform
