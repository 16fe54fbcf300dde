// The POSIX side of name translation: a name is taken apart into its
// directory part and its last component, the directory part is followed to
// its place one component at a time, and the last component is looked up
// there with the letter-case rule. The layer of directories answers each
// question, from the disk or from what it keeps; translation asks the same
// of both.
#include <array>
#include <cstdint>

#include "platform/dos_names.h"
#include "platform/host.h"
#include "platform/text_hash.h"

namespace vkfreq::platform {

namespace {

// What a byte means in a name, as bits: a component is classed in one pass.
enum ByteClass : std::uint8_t { plain = 0, separator = 1, control = 2, wildcard = 4 };

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 32; ++c) classes[static_cast<std::size_t>(c)] = control;
    classes['\\'] = separator;
    classes['/'] = separator;
    classes['*'] = wildcard;
    classes['?'] = wildcard;
    return classes;
}();

// The classes of the bytes of `text`, or-ed.
std::uint8_t classesOf(std::string_view text) {
    std::uint8_t classes = plain;
    for (const char c : text) classes |= kByteClasses[static_cast<unsigned char>(c)];
    return classes;
}

// Where the last component of a name begins (after its last separator, or
// after a drive letter that no separator follows), and the classes of its
// bytes, found in one pass from the end.
struct LastComponent {
    std::size_t start;
    std::uint8_t classes;
};
LastComponent lastComponentOf(std::string_view name) {
    std::uint8_t classes = plain;
    std::size_t at = name.size();
    for (; at > 0; --at) {
        const std::uint8_t byte = kByteClasses[static_cast<unsigned char>(name[at - 1])];
        if (byte == separator)
            return {at, classes};
        classes |= byte;
    }
    // A drive letter and its colon, plain bytes, are no part of the component.
    return {driveLength(name), classes};
}

}  // namespace

DosNames::DosNames(DriveLookup drives) : DosNameSyntax(std::move(drives)), directories_(diskDirectories()) {}

void DosNames::keepDirectories() {
    directories_ = keptDirectories();
    // Their places were the other layer's.
    for (HeldPrefix& held : held_) held.foundAt = 0;
}

void DosNames::changed(DirectoryChange change, std::string_view path) const {
    directories_->changed(change, path);
}

std::optional<DosNames::Last> DosNames::checkLast(std::string_view name) const {
    if (name.size() > kMaxNameLength)
        return std::nullopt;
    const auto [at, classes] = lastComponentOf(name);
    const std::string_view text = name.substr(at);
    // A name that ends with a separator, or holds nothing but a drive, names
    // no file; nor does a device name.
    if (text.empty() || (classes & control) != 0 || isDeviceName(text))
        return std::nullopt;
    const Last last{at, {text, hashFoldedText(text)}, (classes & wildcard) != 0};
    if (at > 0 && isNameSeparator(name[at - 1])) {
        checkedLast_.assign(text);
        checkedHash_ = last.component.foldedHash;
        checkedWildcard_ = last.wildcard;
        checkedPlain_ = !last.wildcard && !isDotComponent(text);
    }
    return last;
}

std::optional<DosNames::Located> DosNames::locate(std::string_view name) const {
    const std::optional<Last> last = lastOf(name);
    if (!last)
        return std::nullopt;
    Place* place = placeOf(name.substr(0, last->start));
    if (place == nullptr)
        return std::nullopt;
    return Located{place, last->component, last->wildcard};
}

Place* DosNames::placeOf(std::string_view formed) const {
    if (Place* kept = directories_->keptPlace(formed))
        return kept;
    // The last component of the part: between separators, or after the
    // drive. Empty components are skipped.
    std::size_t end = formed.size();
    while (end > 0 && isNameSeparator(formed[end - 1])) --end;
    std::size_t start = end;
    const std::size_t drive = driveLength(formed);
    while (start > drive && !isNameSeparator(formed[start - 1])) --start;
    if (start == end) {
        std::optional<std::string> base = baseOf(formed);
        if (!base)
            return nullptr;
        return &directories_->keepPlace(formed, std::move(*base));
    }
    const std::string_view component = formed.substr(start, end - start);
    if ((classesOf(component) & control) != 0)
        return nullptr;
    const Place* above = placeOf(formed.substr(0, start));
    if (above == nullptr)
        return nullptr;
    std::string directory = joinedPath(above->directory, directories_->stepInto(above->directory, component));
    return &directories_->keepPlace(formed, std::move(directory));
}

std::optional<HostName> DosNames::resolve(std::string_view name) const {
    HostName resolved;
    if (!resolveInto(name, resolved))
        return std::nullopt;
    return resolved;
}

bool DosNames::resolveInto(std::string_view name, HostName& into) const {
    const std::optional<Located> at = locate(name);
    if (!at)
        return false;
    const std::string& directory = at->place->directory;
    if (isDotComponent(at->last.text)) {
        assignJoinedPath(into.path, directory, at->last.text);
        into.existing = true;
        into.mayBeLink = false;
        into.fileNumber = 0;
        into.listedIn = nullptr;
        return true;
    }
    const EntryFound entry = directories_->find(*at->place, at->last);
    assignJoinedPath(into.path, directory, entry.present ? entry.name : at->last.text);
    into.existing = entry.present;
    into.mayBeLink = entry.mayBeLink;
    into.fileNumber = entry.fileNumber;
    into.listedIn = entry.listedIn;
    return true;
}

std::optional<std::string> DosNames::hostPath(std::string_view name) const {
    std::optional<HostName> resolved = resolve(name);
    if (!resolved)
        return std::nullopt;
    return std::move(resolved->path);
}

int DosNames::holdPrefix(std::string_view prefix) {
    const std::uint64_t hash = hashText(prefix);
    const std::uint32_t known =
        heldIndex_.find(hash, [&](std::uint32_t number) { return sameText(held_[number].text, prefix); });
    if (known != HashIndex::kNone)
        return static_cast<int>(known);
    HeldPrefix& held = held_.emplace_back();
    held.text.assign(prefix);
    const bool directoryPart =
        !prefix.empty() && (isNameSeparator(prefix.back()) || driveLength(prefix) == prefix.size());
    held.room = directoryPart && prefix.size() < kMaxNameLength ? kMaxNameLength - prefix.size() : 0;
    heldIndex_.insert(hash, static_cast<std::uint32_t>(held_.size() - 1));
    return static_cast<int>(held_.size() - 1);
}

bool DosNames::checkPlainLast(std::string_view name) const {
    if (name.empty() || classesOf(name) != plain || isDotComponent(name) || isDeviceName(name))
        return false;
    checkedLast_.assign(name);
    checkedHash_ = hashFoldedText(name);
    checkedWildcard_ = false;
    checkedPlain_ = true;
    return true;
}

std::size_t DosNames::firstPrefixHolding(std::span<const int> prefixes, std::string_view name) const {
    // The name is checked and hashed once for all the prefixes: a test in a
    // prefix that takes the other way checks a name of its own.
    const bool plain = isPlainLast(name);
    const Component component{name, plain ? checkedHash_ : 0};
    for (std::size_t at = 0; at < prefixes.size(); ++at) {
        const auto prefix = static_cast<std::size_t>(prefixes[at]);
        if (prefix >= held_.size())
            continue;
        const HeldPrefix& held = held_[prefix];
        if (!plain || name.size() > held.room) [[unlikely]] {
            if (namesRegularFileAnew(held, name))
                return at;
            continue;
        }
        // A layer that keeps nothing gives one place for every name found,
        // so a test of another prefix may have moved it.
        const std::uint64_t generation = directories_->placesGeneration();
        if (held.foundAt != generation) [[unlikely]] {
            held.place = placeOf(held.text);
            held.foundAt = generation;
        }
        if (held.place != nullptr && directories_->holdsRegularFile(*held.place, component))
            return at;
    }
    return prefixes.size();
}

bool DosNames::namesRegularFileAnew(const HeldPrefix& held, std::string_view name) const {
    if (held.text.size() + name.size() > kMaxNameLength)
        return false;
    joined_.assign(held.text).append(name);
    return namesRegularFile(joined_);
}

std::vector<std::string> DosNames::matches(Located& at, std::size_t most) const {
    std::vector<std::string> found;
    for (const std::string& entry : directories_->entries(*at.place).value_or(std::vector<std::string>{})) {
        if (found.size() == most)
            break;
        if (matchesWildcard(at.last.text, entry) && !isDeviceName(entry) &&
            directories_->isRegularFile(*at.place, entry)) {
            found.push_back(joinedPath(at.place->directory, entry));
        }
    }
    return found;
}

bool DosNames::namesRegularFile(std::string_view pattern) const {
    if (const std::optional<Last> last = lastOf(pattern); last && !last->wildcard) {
        if (const std::optional<bool> kept =
                directories_->keptRegularFile(pattern.substr(0, last->start), last->component))
            return *kept;
    }
    std::optional<Located> at = locate(pattern);
    if (!at || isDotComponent(at->last.text))
        return false;
    if (at->wildcard)
        return !matches(*at, 1).empty();
    return directories_->holdsRegularFile(*at->place, at->last);
}

bool DosNames::firstRegularFile(std::string_view pattern, std::string& path) const {
    std::optional<Located> at = locate(pattern);
    if (!at || isDotComponent(at->last.text))
        return false;
    if (at->wildcard) {
        std::vector<std::string> first = matches(*at, 1);
        if (first.empty())
            return false;
        path = std::move(first.front());
        return true;
    }
    const EntryFound entry = directories_->regularFile(*at->place, at->last);
    if (!entry.present)
        return false;
    assignJoinedPath(path, at->place->directory, entry.name);
    return true;
}

std::vector<std::string> DosNames::matchingFiles(std::string_view pattern) const {
    std::optional<Located> at = locate(pattern);
    if (!at || isDotComponent(at->last.text))
        return {};
    if (at->wildcard)
        return matches(*at, SIZE_MAX);
    const EntryFound entry = directories_->regularFile(*at->place, at->last);
    if (!entry.present)
        return {};
    return {joinedPath(at->place->directory, entry.name)};
}

std::optional<std::vector<std::string>> DosNames::regularFilesIn(std::string_view directory) const {
    // The directory is resolved as the place of a last component.
    std::string pattern(directory);
    if (!pattern.empty() && !isNameSeparator(pattern.back()))
        pattern += '/';
    std::optional<Located> at = locate(pattern + '*');
    if (!at)
        return std::nullopt;
    std::optional<std::vector<std::string>> names = directories_->entries(*at->place);
    if (names)
        std::erase_if(*names, [&](const std::string& entry) {
            return isDeviceName(entry) || !directories_->isRegularFile(*at->place, entry);
        });
    return names;
}

}  // namespace vkfreq::platform
