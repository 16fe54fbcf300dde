/*
 * Keeps the entries of directories in memory after they are read once, so that later lookups by
 * name go to a table instead of the disk. A path leads through pathIndex_ to a KnownPath and from
 * there to a Listing, which several paths to one directory can share; a KnownPath without a
 * listing records that no directory is there. A place gets its listing through lookUpListing.
 * Where a directory cannot be read, the question goes to disk_. The owner must report its changes
 * through changed, which edits the listing concerned or forgets what was kept.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

#include "platform/directory_cache.h"
#include "platform/text_hash.h"

namespace vkfreq::platform {

namespace {

using Entry = DirectoryCache::Entry;

// "dl/main/" and "dl/main" are one directory; "/" stays the root.
std::string_view withoutTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// Directories are found by the numbers they list for themselves.
std::uint64_t hashOfNumber(std::uint64_t number) {
    // Two numbers with one hash do no harm: keptUnderAnotherPath compares the numbers themselves.
    return text_hash::mixed(number * text_hash::kMultiplier);
}

// The listing alone settles the kind of most entries without a stat. A link stays unknown because
// its own type does not tell what its target is; isRegular asks for that later.
DirectoryCache::Kind kindOf(unsigned char type) {
#ifdef DT_REG
    if (type == DT_REG)
        return DirectoryCache::Kind::regularFile;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return DirectoryCache::Kind::other;
#endif
    (void)type;
    return DirectoryCache::Kind::unknown;
}

}  // namespace

// --- Listing ----------------------------------------------------------------

DirectoryCache::Listing::Listing(std::vector<Entry> entries, TextStore& names)
    : entries_(std::move(entries)), names_(&names) {
    byName_.reserve(entries_.size());
    // The key is the hash of the folded name, so "a.zip" and "A.ZIP" are found under one hash. The
    // table holds positions, not pointers, and these stay right when add appends to entries_.
    for (std::uint32_t position = 0; position < entries_.size(); ++position)
        byName_.insert(hashFoldedText(entries_[position].name), position);
}

// Sorts pointers and leaves entries_ as it is, because byName_ refers to entries by their
// position.
std::vector<DirectoryCache::Entry*> DirectoryCache::Listing::inNameOrder() {
    std::vector<Entry*> entries;
    entries.reserve(entries_.size());
    for (Entry& entry : entries_) {
        if (entry.kind != Kind::removed)
            entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry* a, const Entry* b) { return a->name < b->name; });
    return entries;
}

// The exact spelling does not count: with only "A.ZIP" listed, the answer is true for "a.zip" and
// false for "A.ZIP".
bool DirectoryCache::Listing::hasCaseVariant(const Component& name) {
    bool variant = false;
    variantsOf(name.text, name.foldedHash,
               [&](const Entry& entry) { variant = variant || entry.name != name.text; });
    return variant;
}

void DirectoryCache::Listing::add(const Component& name, Kind kind) {
    // A name listed before takes the new file in its old place: one removed
    // earlier, or one a rename replaced, which may have been a file of
    // another kind (a FIFO, say). Either way it is a file the run made, of a
    // number not listed.
    bool known = false;
    // The hash is shared by case variants and perhaps by unrelated names, so the spelling is
    // compared in full before an entry is changed.
    byName_.forEach(name.foldedHash, [&](std::uint32_t position) {
        Entry& entry = entries_[position];
        if (entry.name == name.text) {
            known = true;
            entry.kind = kind;
            // Zero stands for a number that is not known, as in what find returns.
            entry.number = 0;
        }
    });
    if (known)
        return;
    Entry& entry = entries_.emplace_back();
    entry.name = names_->store(name.text);
    entry.kind = kind;
    // The entry is already appended, so its position is the size less one.
    byName_.insert(name.foldedHash, static_cast<std::uint32_t>(entries_.size() - 1));
}

void DirectoryCache::Listing::remove(const Component& name) {
    // Left in the table, marked: a copy's temporary name comes and goes for
    // every file copied into a directory.
    variantsOf(name.text, name.foldedHash, [&](Entry& entry) {
        if (entry.name == name.text)
            entry.kind = Kind::removed;
    });
}

// --- DirectoryCache ---------------------------------------------------------

DirectoryCache::DirectoryCache() : disk_(diskDirectories()) {}
DirectoryCache::~DirectoryCache() = default;

std::unique_ptr<Directories> keptDirectories() {
    return std::make_unique<DirectoryCache>();
}

// Takes over fd and closes it on success and failure alike. Entries are appended to read_, which
// the caller clears first, and number is set from the entry "." if there is one. After false,
// read_ may hold part of the directory and must not become a listing.
bool DirectoryCache::readEntries(int fd, std::optional<std::uint64_t>& number) {
#ifdef __linux__
    // Straight from the system into entries: no stream of the C library,
    // which would take a buffer of its own for every directory.
    constexpr std::size_t kBufferSize = 32768;
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    for (;;) {
        // One call gives as many whole records as fit, so a large directory takes several rounds.
        // Zero marks the end and a negative result a failure.
        const ssize_t got = ::getdents64(fd, buffer_.get(), kBufferSize);
        if (got <= 0) {
            ::close(fd);
            return got == 0;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const char* const record = buffer_.get() + at;
            unsigned short length = 0;
            // Fields are copied out by their offsets, since the buffer is plain bytes and not an
            // array of dirent64.
            std::memcpy(&length, record + offsetof(struct dirent64, d_reclen), sizeof length);
            // The step is taken before the dot test, so that its continue moves on to the next
            // record.
            at += length;
            const std::string_view name(record + offsetof(struct dirent64, d_name));
            if (isDotComponent(name)) {
                // Only "." carries the number of this directory; the one beside ".." belongs to
                // the parent.
                if (name.size() == 1) {
                    std::uint64_t self = 0;
                    std::memcpy(&self, record + offsetof(struct dirent64, d_ino), sizeof self);
                    number = self;
                }
                continue;
            }
            const auto type = static_cast<unsigned char>(record[offsetof(struct dirent64, d_type)]);
            std::uint64_t file = 0;
            std::memcpy(&file, record + offsetof(struct dirent64, d_ino), sizeof file);
            read_.push_back(Entry{names_.store(name), kindOf(type), file});
        }
    }
#else
    // On success the stream owns fd and closedir closes it; on failure it is still ours to close.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    // readdir returns null both at the end and on failure, and only errno tells the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (isDotComponent(name)) {
            if (name.size() == 1)
                number = static_cast<std::uint64_t>(entry->d_ino);
            continue;
        }
#ifdef DT_REG
        const unsigned char type = entry->d_type;
#else
        const unsigned char type = 0;
#endif
        read_.push_back(Entry{names_.store(name), kindOf(type), static_cast<std::uint64_t>(entry->d_ino)});
    }
    // Read before closedir, which may set errno itself.
    const bool complete = errno == 0;
    ::closedir(dir);
    return complete;
#endif
}

// Null means that nothing is recorded for the path, which differs from a KnownPath whose listing
// is null. The path must come without trailing separators, as that is how listing records it.
DirectoryCache::KnownPath* DirectoryCache::known(std::string_view directory) {
    const std::uint32_t at = pathIndex_.find(
        hashText(directory), [&](std::uint32_t number) { return sameText(paths_[number].path, directory); });
    return at == HashIndex::kNone ? nullptr : &paths_[at];
}

// Gives the kept listing or reads the directory now. Null has two meanings: no directory is there,
// which is remembered, or it could not be read, which is not. Callers tell them apart by asking
// known afterwards.
DirectoryCache::Listing* DirectoryCache::listing(std::string_view directory) {
    directory = withoutTrailingSeparators(directory);
    if (const KnownPath* path = known(directory))
        return path->listing;
    auto remember = [&](Listing* listing) {
        const std::string_view path = names_.store(directory);
        // The index gets the position the path is about to take, so this comes before the
        // push_back.
        pathIndex_.insert(hashText(path), static_cast<std::uint32_t>(paths_.size()));
        paths_.push_back(KnownPath{path, listing});
        return listing;
    };
    std::string& path = openedPath_;
    path.assign(directory.empty() ? "." : directory);
    // O_DIRECTORY makes open fail with ENOTDIR for anything that is not a directory, an answer
    // that can be remembered like a missing one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Only an answer is kept, never a failure.
        if (errno == ENOENT || errno == ENOTDIR)
            return remember(nullptr);
        return nullptr;
    }
    // An earlier reading that failed may have left entries behind.
    read_.clear();
    std::optional<std::uint64_t> number;
    // Nothing is recorded here, so the next question reads the directory again.
    if (!readEntries(fd, number))
        return nullptr;
    if (!number) {
        // A directory that does not list itself is asked.
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            return nullptr;
        number = static_cast<std::uint64_t>(status.st_ino);
    }
    // "dl" and "./dl" are different paths to one directory. Sharing the listing lets a change
    // reported under one path show under the other; the entries just read are then not used.
    if (Listing* kept = keptUnderAnotherPath(*number, path))
        return remember(kept);
    // The listing takes the entries it needs; the room to read in stays.
    const std::string_view stored = names_.store(directory);
    // KnownPath and places point at the listing inside this element, so it must not move while
    // they exist. The device stays empty until another directory with the same number makes it
    // matter.
    KeptListing& kept = listings_.emplace_back(
        KeptListing{Listing(std::vector<Entry>(read_), names_), *number, stored, std::nullopt});
    listingIndex_.insert(hashOfNumber(*number), static_cast<std::uint32_t>(listings_.size() - 1));
    pathIndex_.insert(hashText(stored), static_cast<std::uint32_t>(paths_.size()));
    paths_.push_back(KnownPath{stored, &kept.listing});
    return &kept.listing;
}

// Finds a listing already read for the same directory, judged by device and file number together.
// When path cannot be confirmed to lead to that number, the answer is null and the caller keeps a
// listing of its own.
DirectoryCache::Listing* DirectoryCache::keptUnderAnotherPath(std::uint64_t number, std::string_view path) {
    const std::uint64_t hash = hashOfNumber(number);
    // A number not met before is settled here, so most directories cost no stat.
    if (!listingIndex_.mayHold(hash))
        return nullptr;
    // Directories of other devices may have the same number.
    auto deviceAt = [number](const std::string& at) -> std::optional<std::uint64_t> {
        struct stat status {};
        // The number is compared again because the path may lead elsewhere by now than when it was
        // read.
        if (::stat(at.c_str(), &status) != 0 || static_cast<std::uint64_t>(status.st_ino) != number)
            return std::nullopt;
        return static_cast<std::uint64_t>(status.st_dev);
    };
    const std::optional<std::uint64_t> device = deviceAt(std::string(path));
    if (!device)
        return nullptr;
    Listing* found = nullptr;
    listingIndex_.forEach(hash, [&](std::uint32_t at) {
        KeptListing& kept = listings_[at];
        // The walk over the table goes on after a match, so the remaining candidates are passed
        // by.
        if (found != nullptr || kept.number != number)
            return;
        // Asked once and then kept; a failed attempt leaves it empty and is repeated next time.
        if (!kept.device)
            kept.device = deviceAt(kept.path.empty() ? "." : std::string(kept.path));
        if (kept.device == device)
            found = &kept.listing;
    });
    return found;
}

// Marks a place absent only when the missing directory is on record. After a failed reading absent
// is not set, and the lookups below turn to disk_ instead of answering that nothing is there.
void DirectoryCache::lookUpListing(KeptPlace& place) {
    place.listing = listing(place.directory);
    if (place.listing == nullptr)
        place.absent = known(withoutTrailingSeparators(place.directory)) != nullptr;
}

bool DirectoryCache::isRegular(std::string_view directory, Entry& entry) {
    if (entry.kind != Kind::unknown)
        return entry.kind == Kind::regularFile;
    // An answer about a link holds for one generation. Each call of changed starts a new one,
    // since the change may have touched the link's target in some other directory.
    if (entry.asked == generation_)
        return entry.regular;
    struct stat status {};
    if (::stat(joinedPath(directory, entry.name).c_str(), &status) == 0) {
        entry.regular = S_ISREG(status.st_mode);
    } else if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
        entry.regular = false;  // a link that leads nowhere
    } else {
        // Other failures, such as a lack of permission, are not recorded, so the next question
        // tries again.
        return false;
    }
    entry.asked = generation_;
    return entry.regular;
}

Place* DirectoryCache::keptPlace(std::string_view formed) {
    return placeKeptFor(formed);
}

// Does not look whether formed is kept already. Places are allocated one by one, so the reference
// stays good while places_ grows, until forgetPlaces.
Place& DirectoryCache::keepPlace(std::string_view formed, std::string directory) {
    KeptPlace& place = *places_.emplace_back(std::make_unique<KeptPlace>());
    place.directory = std::move(directory);
    place.formed = names_.store(formed);
    placeIndex_.insert(hashText(place.formed), static_cast<std::uint32_t>(places_.size() - 1));
    return place;
}

// Gives the spelling under which the directory holds component, or component itself when there is
// no such entry: "pcb" becomes "PCB" if only that is listed.
std::string DirectoryCache::stepInto(const std::string& directory, std::string_view component) {
    // readEntries leaves "." and ".." out of listings, so they could not be found there.
    if (isDotComponent(component))
        return std::string(component);
    const KnownPath* path = known(withoutTrailingSeparators(directory));
    if (path == nullptr) {
        // Not read yet: a directory whose entry stands there exactly is
        // passed without being read.
        struct stat status {};
        // With lstat a link that leads nowhere still counts as an entry.
        if (::lstat(joinedPath(directory, component).c_str(), &status) == 0)
            return std::string(component);
        // The result is read through known, which also tells a missing directory from one that
        // could not be read.
        listing(directory);
        path = known(withoutTrailingSeparators(directory));
    }
    if (path == nullptr)
        return disk_->stepInto(directory, component);
    if (path->listing == nullptr)
        return std::string(component);
    const Entry* entry = path->listing->find(Component{component, hashFoldedText(component)});
    return std::string(entry ? entry->name : component);
}

EntryFound DirectoryCache::find(Place& place, const Component& component) {
    // The cast checks nothing: the place must be one that keepPlace of this cache made.
    KeptPlace& kept = static_cast<KeptPlace&>(place);
    if (Listing* entries = listingOf(kept)) {
        const Entry* entry = entries->find(component);
        if (entry == nullptr)
            return {};
        // A link's number is its own, not its target's.
        const bool regular = entry->kind == Kind::regularFile;
        // An entry of unknown kind may be a link, and its number is given as 0, which means not
        // known.
        return {true, entry->name, entry->kind == Kind::unknown, regular ? entry->number : 0, entries};
    }
    if (kept.absent)
        return {};
    // The listing could not be read, so the disk is asked for this one name.
    return disk_->find(place, component);
}

EntryFound DirectoryCache::regularFile(Place& place, const Component& component) {
    KeptPlace& kept = static_cast<KeptPlace&>(place);
    if (Listing* entries = listingOf(kept)) {
        Entry* entry = entries->find(component);
        // isRegular may have to call stat, but only for an entry whose kind the listing left open.
        if (entry == nullptr || !isRegular(place.directory, *entry))
            return {};
        return {true, entry->name, entry->kind == Kind::unknown};
    }
    if (kept.absent)
        return {};
    return disk_->regularFile(place, component);
}

bool DirectoryCache::holdsRegularFile(Place& place, const Component& component) {
    KeptPlace& kept = static_cast<KeptPlace&>(place);
    // The search asks directory after directory that holds no such name:
    // the answer is the table's alone, without a call.
    if (const Listing* entries = listingOf(kept); entries != nullptr && !entries->mayHold(component))
        return false;
    // The table says only that the name may be there, so the full lookup decides.
    return holdsRegularFileFound(kept, component);
}

bool DirectoryCache::holdsRegularFileFound(KeptPlace& place, const Component& component) {
    if (Listing* entries = listingOf(place)) {
        Entry* entry = entries->find(component);
        return entry != nullptr && isRegular(place.directory, *entry);
    }
    return !place.absent && disk_->holdsRegularFile(place, component);
}

// Answers from what is kept, without making a place or turning to disk_. nullopt means that the
// answer is not known here; false means that there is no such regular file.
std::optional<bool> DirectoryCache::keptRegularFile(std::string_view formed, const Component& component) {
    KeptPlace* place = placeKeptFor(formed);
    if (place == nullptr)
        return std::nullopt;
    if (Listing* entries = listingOf(*place)) {
        Entry* entry = entries->find(component);
        return entry != nullptr && isRegular(place->directory, *entry);
    }
    if (place->absent)
        return false;
    return std::nullopt;
}

bool DirectoryCache::isRegularFile(Place& place, std::string_view entry) {
    KeptPlace& kept = static_cast<KeptPlace&>(place);
    if (Listing* entries = listingOf(kept)) {
        Entry* found = entries->find(Component{entry, hashFoldedText(entry)});
        // The lookup accepts case variants but this question is about one spelling: "a.zip" is
        // refused when only "A.ZIP" stands there.
        return found != nullptr && found->name == entry && isRegular(place.directory, *found);
    }
    return !kept.absent && disk_->isRegularFile(place, entry);
}

// nullopt stands for a directory that is missing or cannot be read; an empty one gives an empty
// list.
std::optional<std::vector<std::string>> DirectoryCache::entries(Place& place) {
    KeptPlace& kept = static_cast<KeptPlace&>(place);
    if (Listing* listed = listingOf(kept)) {
        std::vector<std::string> names;
        for (const Entry* entry : listed->inNameOrder()) names.emplace_back(entry->name);
        return names;
    }
    if (kept.absent)
        return std::nullopt;
    return disk_->entries(place);
}

void DirectoryCache::changed(DirectoryChange change, std::string_view path) {
    // Raised before any return below, so answers about links are asked anew whatever becomes of
    // the listing.
    ++generation_;
    if (change == DirectoryChange::anything) {
        forgetAll();
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "dl/A.ZIP" gives "dl", "/A.ZIP" gives "/" and a bare "A.ZIP" gives "", the current
    // directory.
    const std::string_view directory = slash == std::string_view::npos ? std::string_view()
                                       : slash == 0                    ? path.substr(0, 1)
                                                                       : path.substr(0, slash);
    const KnownPath* kept = known(withoutTrailingSeparators(directory));
    if (kept == nullptr) {
        // Kept under another path, perhaps: nothing can be trusted.
        if (!listings_.empty())
            forgetAll();
        return;
    }
    if (kept->listing == nullptr)
        return;
    // A name that now takes or leaves the place of another one in the
    // letter-case rule can lead a kept directory elsewhere.
    // Hashed once for the three questions.
    const Component entry{name, hashFoldedText(name)};
    if (kept->listing->hasCaseVariant(entry))
        forgetPlaces();
    if (change == DirectoryChange::added) {
        kept->listing->add(entry, Kind::regularFile);
    } else {
        kept->listing->remove(entry);
    }
}

// Pointers to places handed out before are dead after this. A HeldPrefix keeps such a pointer and
// relies on the places generation to know when to find it again.
void DirectoryCache::forgetPlaces() {
    placesGiven();
    places_.clear();
    placeIndex_.clear();
}

void DirectoryCache::forgetAll() {
    listings_.clear();
    listingIndex_.clear();
    paths_.clear();
    pathIndex_.clear();
    forgetPlaces();
    // Listings, paths and places all hold text from this store, so it is emptied after them.
    names_.clear();
    ++generation_;
}

}  // namespace vkfreq::platform
