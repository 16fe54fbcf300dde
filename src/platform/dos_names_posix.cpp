// The POSIX side of name translation: looking components up in directories,
// with the letter-case rule, and listing the files a pattern names. With the
// directories kept, each lookup is made in the kept entries; without, or for
// a directory that cannot be read whole, the disk is asked each time.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/dos_names.h"
#include "platform/host.h"
#include "platform/text_hash.h"

namespace vkfreq::platform {

namespace {

std::string join(const std::string& directory, std::string_view entry) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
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
    if (dir == nullptr)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::ranges::sort(names);
    return names;
}

// "." and ".." stand in every directory and in no listing.
bool isDotComponent(std::string_view component) {
    return component == "." || component == "..";
}

// What a byte means in the last component of a name.
enum class ByteClass : std::uint8_t { plain, separator, unusable };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (int c = 0; c < 32; ++c) classes[static_cast<std::size_t>(c)] = ByteClass::unusable;
    classes['*'] = ByteClass::unusable;
    classes['?'] = ByteClass::unusable;
    classes['\\'] = ByteClass::separator;
    classes['/'] = ByteClass::separator;
    return classes;
}();

// Where the last component of a name begins: after its last separator, or
// after a drive letter that no separator follows. npos when that component
// holds a wildcard or a byte below 32.
std::size_t plainLastComponentStart(std::string_view name) {
    const unsigned char* const begin = reinterpret_cast<const unsigned char*>(name.data());
    const unsigned char* at = begin + name.size();
    while (at != begin && kByteClasses[at[-1]] == ByteClass::plain) --at;
    if (at != begin && kByteClasses[at[-1]] == ByteClass::unusable)
        return std::string_view::npos;
    return at == begin ? driveLength(name) : static_cast<std::size_t>(at - begin);
}

}  // namespace

// The directory a plain last component stands in, found through the kept
// directories.
struct DosNames::Located {
    DirectoryCache::Place* place;
    std::string_view last;
};

std::optional<DosNames::Located> DosNames::locate(std::string_view name) const {
    if (!cache_ || name.size() > kMaxNameLength)
        return std::nullopt;
    // The directory part is checked when it is first resolved, by split. The
    // search tests one name in directory after directory: a last component
    // checked before is not checked again.
    std::size_t start = name.size() - checkedLast_.size();
    if (checkedLast_.empty() || name.size() <= checkedLast_.size() || !isNameSeparator(name[start - 1]) ||
        !sameText(name.substr(start), checkedLast_)) {
        start = plainLastComponentStart(name);
        if (start == std::string_view::npos)
            return std::nullopt;
        const std::string_view last = name.substr(start);
        // A device name names no file: split tells so.
        if (last.empty() || isDotComponent(last) || isDeviceName(last))
            return std::nullopt;
        if (start > 0 && isNameSeparator(name[start - 1]))
            checkedLast_.assign(last);
    }
    DirectoryCache::Place* place = placeOf(name.substr(0, start));
    if (place == nullptr)
        return std::nullopt;
    return Located{place, name.substr(start)};
}

DirectoryCache::Place* DosNames::placeOf(std::string_view formed) const {
    if (DirectoryCache::Place* kept = cache_->resolvedDirectory(formed))
        return kept;
    return resolvePlace(formed);
}

DirectoryCache::Place* DosNames::resolvePlace(std::string_view formed) const {
    // The last component of the part, as split finds it: between separators,
    // or after the drive.
    std::size_t end = formed.size();
    while (end > 0 && isNameSeparator(formed[end - 1])) --end;
    std::size_t start = end;
    while (start > driveLength(formed) && !isNameSeparator(formed[start - 1])) --start;
    if (start == end) {
        std::optional<std::string> base = baseOf(formed);
        if (!base)
            return nullptr;
        return &cache_->keepResolvedDirectory(formed, std::move(*base));
    }
    const std::string component(formed.substr(start, end - start));
    if (std::ranges::any_of(component, [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return nullptr;
    DirectoryCache::Place* above = placeOf(formed.substr(0, start));
    if (above == nullptr)
        return nullptr;
    std::string directory = join(above->directory, entryFor(above->directory, component));
    return &cache_->keepResolvedDirectory(formed, std::move(directory));
}

std::string DosNames::entryFor(const std::string& directory, const std::string& component) const {
    if (cache_ && !isDotComponent(component)) {
        if (DirectoryCache::Listing* listing = cache_->listing(directory)) {
            const DirectoryCache::Entry* entry = listing->find(component);
            return entry ? std::string(entry->name) : component;
        }
        if (cache_->isAbsent(directory))
            return component;
    }
    if (entryExists(join(directory, component)))
        return component;
    for (const std::string& entry : entriesOf(directory)) {
        if (equalIgnoringCase(entry, component))
            return entry;
    }
    return component;
}

// The directory that holds the last component, each one above it resolved.
std::string DosNames::resolveParent(const SplitName& parts) const {
    std::string directory = parts.base;
    for (std::size_t i = 0; i + 1 < parts.components.size(); ++i) {
        directory = join(directory, entryFor(directory, parts.components[i]));
    }
    return directory;
}

std::vector<std::string> DosNames::entriesOf(const std::string& directory) const {
    if (cache_) {
        if (DirectoryCache::Listing* listing = cache_->listing(directory)) {
            std::vector<std::string> names;
            for (const DirectoryCache::Entry* entry : listing->inNameOrder()) names.emplace_back(entry->name);
            return names;
        }
    }
    return readEntries(directory).value_or(std::vector<std::string>{});
}

bool DosNames::isRegularEntry(const std::string& directory, std::string_view entry) const {
    if (cache_) {
        if (DirectoryCache::Listing* listing = cache_->listing(directory)) {
            DirectoryCache::Entry* kept = listing->find(entry);
            return kept != nullptr && kept->name == entry && cache_->isRegularFile(directory, *kept);
        }
    }
    return isRegularFile(join(directory, entry));
}

std::optional<HostName> DosNames::resolve(std::string_view name) const {
    if (const std::optional<Located> located = locate(name)) {
        const DirectoryCache::Place& place = *located->place;
        if (place.listing) {
            const DirectoryCache::Entry* entry = place.listing->find(located->last);
            if (!entry)
                return HostName{join(place.directory, located->last), false, false};
            return HostName{join(place.directory, entry->name), true,
                            entry->kind == DirectoryCache::Kind::unknown};
        }
        if (place.absent)
            return HostName{join(place.directory, located->last), false, false};
    }
    const std::optional<SplitName> parts = split(name);
    if (!parts)
        return std::nullopt;
    // Without kept entries nothing tells whether an entry stands there.
    const std::string directory = resolveParent(*parts);
    return HostName{join(directory, entryFor(directory, parts->components.back())), true, true};
}

std::optional<std::string> DosNames::hostPath(std::string_view name) const {
    std::optional<HostName> resolved = resolve(name);
    if (!resolved)
        return std::nullopt;
    return std::move(resolved->path);
}

bool DosNames::namesRegularFile(std::string_view pattern) const {
    if (const std::optional<Located> located = locate(pattern)) {
        const DirectoryCache::Place& place = *located->place;
        if (place.listing) {
            DirectoryCache::Entry* entry = place.listing->find(located->last);
            return entry != nullptr && cache_->isRegularFile(place.directory, *entry);
        }
        if (place.absent)
            return false;
    }
    return !matchingFiles(pattern).empty();
}

std::optional<std::string> DosNames::firstRegularFile(std::string_view pattern) const {
    if (const std::optional<Located> located = locate(pattern)) {
        const DirectoryCache::Place& place = *located->place;
        if (place.listing) {
            DirectoryCache::Entry* entry = place.listing->find(located->last);
            if (entry == nullptr || !cache_->isRegularFile(place.directory, *entry))
                return std::nullopt;
            return join(place.directory, entry->name);
        }
        if (place.absent)
            return std::nullopt;
    }
    std::vector<std::string> matches = matchingFiles(pattern);
    if (matches.empty())
        return std::nullopt;
    return std::move(matches.front());
}

std::vector<std::string> DosNames::matchingFiles(std::string_view pattern) const {
    const std::optional<SplitName> parts = split(pattern);
    if (!parts)
        return {};
    const std::string directory = resolveParent(*parts);
    const std::string& last = parts->components.back();
    if (!hasWildcard(last)) {
        const std::string entry = entryFor(directory, last);
        if (!isRegularEntry(directory, entry))
            return {};
        return {join(directory, entry)};
    }
    std::vector<std::string> matches;
    for (const std::string& entry : entriesOf(directory)) {
        if (matchesWildcard(last, entry) && !isDeviceName(entry) && isRegularEntry(directory, entry))
            matches.push_back(join(directory, entry));
    }
    return matches;
}

std::optional<std::vector<std::string>> DosNames::regularFilesIn(std::string_view directory) const {
    // The directory is resolved as the parent of a last component.
    std::string pattern(directory);
    if (!pattern.empty() && !isNameSeparator(pattern.back()))
        pattern += '/';
    const std::optional<SplitName> parts = split(pattern + '*');
    if (!parts)
        return std::nullopt;
    const std::string path = resolveParent(*parts);
    std::optional<std::vector<std::string>> names = readEntries(path);
    if (names)
        std::erase_if(*names, [&](const std::string& entry) {
            return isDeviceName(entry) || !isRegularEntry(path, entry);
        });
    return names;
}

}  // namespace vkfreq::platform
