/*
 * Keeps the contents of directories in memory, so that a name can be looked up without regard to
 * ASCII letter case and without reading the disk again. A directory once read is filed under its
 * device and inode, and paths_ leads to it from each path it was asked for by. A second table
 * leads from a directory part as the program formed it to the place it resolved to. Entries and
 * keys are views into names_, so they must be dropped before or together with it, as forgetAll
 * does. Changes to files have to be reported through added and removed, or the kept entries go
 * stale.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/directory_cache.h"
#include "platform/text_hash.h"

namespace vkfreq::platform {

namespace {

using Entry = DirectoryCache::Entry;

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The head of a name (see Entry): its first 8 bytes folded, as a big-endian
// number; a name has no NUL, so a shorter one stays before its extensions.
std::uint64_t headOf(std::string_view name) {
    // Short names take the byte loop, as the load further down reads eight bytes. "ab" gives
    // 0x4142, moved up 6 bytes to 0x4142000000000000. The empty name is answered apart because a
    // shift by 64 bits is undefined.
    if (name.size() < 8) {
        std::uint64_t head = 0;
        for (const char c : name) head = head << 8 | static_cast<unsigned char>(upperAscii(c));
        return name.empty() ? 0 : head << (8 * (8 - name.size()));
    }
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, name.data(), 8);
    // The bytes a to z lose 0x20, all eight at once; bytes of 128 and above
    // stay as they are.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    // With the high bits cleared, no sum carries into the next byte: the largest is 0x7F + 0x1F =
    // 0x9E. Adding 0x1F sets the high bit from 'a' up, adding 5 sets it only past 'z', so a letter
    // has the first mark and not the second. For 'k', 0x6B, the sums are 0x8A and 0x70; the mark
    // 0x80 shifted by 2 is 0x20, and 0x6B - 0x20 is 'K'.
    const std::uint64_t low = bytes & ~kHigh;
    const std::uint64_t fromA = low + (0x80 - 'a') * kOnes;
    const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;
    bytes -= (fromA & ~pastZ & ~bytes & kHigh) >> 2;
    if constexpr (std::endian::native == std::endian::little)
        bytes = __builtin_bswap64(bytes);
    return bytes;
}

// Compares the folded names of two entries of equal heads, past the head.
int compareFoldedTails(std::string_view a, std::string_view b) {
    const std::size_t length = std::min(a.size(), b.size());
    // Equal heads have settled the first 8 bytes. For names shorter than that the loop does not
    // run and the lengths decide.
    for (std::size_t i = std::min<std::size_t>(length, 8); i < length; ++i) {
        const char x = upperAscii(a[i]);
        const char y = upperAscii(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The mask needs a tableSize that is a power of two. The low bits of the product depend only on
// the last bytes of the head, which are zero for a short name, so the slot is taken from bit 32
// up.
std::size_t slotOf(std::uint64_t head, std::size_t tableSize) {
    return static_cast<std::size_t>((head * 0x9E3779B97F4A7C15u) >> 32) & (tableSize - 1);
}

// "dl/main/" and "dl/main" are one directory; "/" stays the root.
std::string_view withoutTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

std::string joined(std::string_view directory, std::string_view name) {
    std::string path(directory);
    // An empty directory means the current one; a separator after it would make the path start at
    // the root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// A link, or a type the file system does not tell, stays unknown here: isRegularFile asks the disk
// about it when the answer is first needed.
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

bool isDotEntry(std::string_view name) {
    return name == "." || name == "..";
}

}  // namespace

// --- Listing ----------------------------------------------------------------

std::string_view DirectoryCache::NameStore::store(std::string_view name) {
    constexpr std::size_t kBlock = 16384;
    if (name.empty())
        return {};
    // A name that does not fit starts a new block and the rest of the old one stays unused; a name
    // above 16384 bytes gets a block of its own size. Blocks are not moved or resized, so views
    // handed out earlier stay valid until clear. The first name of 12 bytes lies at offset 16372,
    // with no NUL after it.
    if (name.size() > left_) {
        const std::size_t size = std::max(kBlock, name.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        left_ = size;
    }
    // A block fills from its end: the room left is its front.
    left_ -= name.size();
    char* at = blocks_.back().get() + left_;
    std::memcpy(at, name.data(), name.size());
    return std::string_view(at, name.size());
}

void DirectoryCache::NameStore::clear() {
    blocks_.clear();
    left_ = 0;
}

// The listing keeps only a pointer to the name store, which must outlive it: add puts new names
// there.
DirectoryCache::Listing::Listing(std::vector<Entry> entries, NameStore& names)
    : entries_(std::move(entries)), names_(&names) {
    index();
}

void DirectoryCache::Listing::index() {
    // The table size is a power of two of at least 8 and at least twice the entries, so 5 entries
    // get 16 slots. At least half the slots are thus empty, which is what ends each probe. A slot
    // holds the position plus one, 0 meaning empty; positions, unlike addresses, survive the
    // growth of entries_.
    std::size_t size = 8;
    while (size < 2 * entries_.size()) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t position = 0; position < entries_.size(); ++position) {
        std::size_t slot = slotOf(entries_[position].head, size);
        while (slots_[slot] != 0) slot = (slot + 1) & (size - 1);
        slots_[slot] = static_cast<std::uint32_t>(position + 1);
    }
}

template <class Visit>
void DirectoryCache::Listing::forCaseVariants(std::string_view name, Visit visit) {
    // Case variants fold to one head and so start at one slot, and a single run of probes meets
    // them all. Heads are compared first, which spares the text comparison for other names in the
    // run.
    const std::uint64_t head = headOf(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = slotOf(head, slots_.size()); slots_[slot] != 0; slot = (slot + 1) & mask) {
        Entry& entry = entries_[slots_[slot] - 1];
        if (entry.head == head && entry.kind != Kind::removed && compareFoldedTails(entry.name, name) == 0)
            visit(entry);
    }
}

// The first pass counts, and a lone match is returned as it is. Only with several does the second
// pass choose: "readme" beside "README" and "Readme" leads to "README", since 'E' is 0x45 and 'e'
// 0x65. The pointer goes into entries_, so an add that grows the vector makes it invalid.
DirectoryCache::Entry* DirectoryCache::Listing::find(std::string_view component) {
    Entry* first = nullptr;
    bool several = false;
    forCaseVariants(component, [&](Entry& entry) {
        several = first != nullptr;
        if (first == nullptr)
            first = &entry;
    });
    if (!several)
        return first;
    // Case variants side by side: the name itself, else the first in byte order.
    Entry* found = nullptr;
    forCaseVariants(component, [&](Entry& entry) {
        if (found == nullptr ||
            (found->name != component && (entry.name == component || entry.name < found->name)))
            found = &entry;
    });
    return found;
}

std::vector<DirectoryCache::Entry*> DirectoryCache::Listing::inNameOrder() {
    std::vector<Entry*> entries;
    entries.reserve(entries_.size());
    for (Entry& entry : entries_) {
        // Removed entries still occupy their positions and have to be left out here.
        if (entry.kind != Kind::removed)
            entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry* a, const Entry* b) { return a->name < b->name; });
    return entries;
}

bool DirectoryCache::Listing::hasCaseVariant(std::string_view name) {
    bool variant = false;
    forCaseVariants(name, [&](const Entry& entry) { variant = variant || entry.name != name; });
    return variant;
}

void DirectoryCache::Listing::add(std::string_view name, Kind kind) {
    // A name removed earlier comes back in its old place.
    const std::uint64_t head = headOf(name);
    // The probe is written out because forCaseVariants passes over removed entries, and those are
    // wanted here. An entry that is still present keeps its kind, so adding a name twice changes
    // nothing.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = slotOf(head, slots_.size()); slots_[slot] != 0; slot = (slot + 1) & mask) {
        Entry& entry = entries_[slots_[slot] - 1];
        if (entry.head == head && entry.name == name) {
            if (entry.kind == Kind::removed)
                entry.kind = kind;
            return;
        }
    }
    Entry& entry = entries_.emplace_back();
    entry.name = names_->store(name);
    entry.head = headOf(name);
    entry.kind = kind;
    // The new entry is already in entries_, so rebuilding the table files it too. With 8 slots the
    // fifth entry brings this about, as 10 > 8, and the table grows to 16.
    if (2 * entries_.size() > slots_.size()) {
        index();
        return;
    }
    std::size_t slot = slotOf(entries_.back().head, slots_.size());
    while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
}

void DirectoryCache::Listing::remove(std::string_view name) {
    // Left in the table, marked: a copy's temporary name comes and goes for
    // every file copied into a directory.
    forCaseVariants(name, [&](Entry& entry) {
        // Only the exact name is marked; its case variants stay. Emptying the slot instead would
        // cut the probe run for entries that were placed beyond it.
        if (entry.name == name)
            entry.kind = Kind::removed;
    });
}

// --- DirectoryCache ---------------------------------------------------------

std::size_t DirectoryCache::TextHash::operator()(std::string_view text) const {
    return static_cast<std::size_t>(hashText(text));
}

// Takes over fd and closes it on every path. On failure read_ may hold part of the directory, so
// the caller must not use it then.
bool DirectoryCache::readEntries(int fd) {
#ifdef __linux__
    // Straight from the system into entries: no stream of the C library,
    // which would take a buffer of its own for every directory.
    constexpr std::size_t kBufferSize = 32768;
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer_.get(), kBufferSize);
        if (got <= 0) {
            ::close(fd);
            // A result of 0 is the end of the directory, a negative one an error.
            return got == 0;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const char* const record = buffer_.get() + at;
            unsigned short length = 0;
            // Records vary in length, and d_reclen leads to the next one. The step is taken before
            // the dot test so that its continue cannot stall the loop.
            std::memcpy(&length, record + offsetof(struct dirent64, d_reclen), sizeof length);
            at += length;
            const std::string_view name(record + offsetof(struct dirent64, d_name));
            if (isDotEntry(name))
                continue;
            const auto type = static_cast<unsigned char>(record[offsetof(struct dirent64, d_type)]);
            read_.push_back(Entry{names_.store(name), headOf(name), kindOf(type)});
        }
    }
#else
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    // readdir returns null both at the end and on an error; errno, cleared beforehand, tells them
    // apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (isDotEntry(name))
            continue;
#ifdef DT_REG
        const unsigned char type = entry->d_type;
#else
        const unsigned char type = 0;
#endif
        read_.push_back(Entry{names_.store(name), headOf(name), kindOf(type)});
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    return complete;
#endif
}

// Returns nullptr both for a directory that is not there and for one that could not be read;
// isAbsent tells which. Only the first is remembered, as a null pointer in paths_, so after
// another failure the next call tries the disk again.
DirectoryCache::Listing* DirectoryCache::listing(std::string_view directory) {
    directory = withoutTrailingSeparators(directory);
    if (const auto known = paths_.find(directory); known != paths_.end())
        return known->second;
    const std::string path(directory.empty() ? "." : directory);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Only an answer is kept, never a failure.
        if (errno == ENOENT || errno == ENOTDIR)
            paths_.emplace(names_.store(directory), nullptr);
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return nullptr;
    }
    // One directory reached by two paths, through a link for instance, shares one listing, so a
    // change reported under either is seen under both.
    const Identity identity{static_cast<std::uint64_t>(status.st_dev),
                            static_cast<std::uint64_t>(status.st_ino)};
    Listing* listing = nullptr;
    if (const auto kept = listings_.find(identity); kept != listings_.end()) {
        ::close(fd);
        listing = &kept->second;
    } else {
        read_.clear();
        if (!readEntries(fd))
            return nullptr;
        // The entries are copied out, which leaves read_ its capacity for the next directory.
        listing = &listings_.try_emplace(identity, std::vector<Entry>(read_.begin(), read_.end()), names_)
                       .first->second;
    }
    paths_.emplace(names_.store(directory), listing);
    return listing;
}

// False also for a directory that listing was not asked about yet.
bool DirectoryCache::isAbsent(std::string_view directory) const {
    const auto known = paths_.find(withoutTrailingSeparators(directory));
    return known != paths_.end() && known->second == nullptr;
}

bool DirectoryCache::isRegularFile(std::string_view directory, Entry& entry) {
    if (entry.kind != Kind::unknown)
        return entry.kind == Kind::regularFile;
    // The answer for an entry of unknown kind holds for one generation. Any reported change may
    // alter what a link leads to, so change moves generation_ on and the next question goes to the
    // disk.
    if (entry.asked == generation_)
        return entry.regular;
    struct stat status {};
    const std::string path = joined(directory, entry.name);
    if (::stat(path.c_str(), &status) == 0) {
        entry.regular = S_ISREG(status.st_mode);
    } else if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
        entry.regular = false;  // a link that leads nowhere
    } else {
        // Other failures say nothing lasting about the entry, so the answer is not kept.
        return false;
    }
    entry.asked = generation_;
    return entry.regular;
}

DirectoryCache::Place* DirectoryCache::resolvedDirectory(std::string_view formed) {
    if (placeSlots_.empty())
        return nullptr;
    const std::uint64_t hash = TextHash{}(formed);
    const std::size_t mask = placeSlots_.size() - 1;
    for (std::size_t slot = hash & mask; placeSlots_[slot] != nullptr; slot = (slot + 1) & mask) {
        Placed& placed = *placeSlots_[slot];
        if (placed.hash != hash || !sameText(placed.formed, formed))
            continue;
        Place& place = placed.place;
        // A place whose directory could neither be listed nor found absent is tried again on each
        // lookup.
        if (place.listing == nullptr && !place.absent) {
            place.listing = listing(place.directory);
            place.absent = place.listing == nullptr && isAbsent(place.directory);
        }
        return &place;
    }
    return nullptr;
}

DirectoryCache::Place& DirectoryCache::keepResolvedDirectory(std::string_view formed, std::string directory) {
    const std::uint64_t hash = TextHash{}(formed);
    // No duplicate is looked for: call this only after resolvedDirectory has found nothing.
    // placeSlots_ holds addresses of elements of placed_, so placed_ must not move them as it
    // grows.
    Placed& placed = placed_.emplace_back(Placed{hash, names_.store(formed), {std::move(directory)}});
    if (2 * placed_.size() > placeSlots_.size()) {
        // The first place makes 64 slots; the 33rd, as 66 > 64, makes bit_ceil(132) = 256.
        placeSlots_.assign(std::bit_ceil(std::max<std::size_t>(64, 4 * placed_.size())), nullptr);
        for (Placed& each : placed_) putPlace(each);
    } else {
        putPlace(placed);
    }
    Place& place = placed.place;
    place.listing = listing(place.directory);
    place.absent = place.listing == nullptr && isAbsent(place.directory);
    return place;
}

void DirectoryCache::putPlace(Placed& placed) {
    const std::size_t mask = placeSlots_.size() - 1;
    std::size_t slot = placed.hash & mask;
    while (placeSlots_[slot] != nullptr) slot = (slot + 1) & mask;
    placeSlots_[slot] = &placed;
}

// Place pointers handed out before are invalid after this; the listings stay.
void DirectoryCache::forgetPlaces() {
    placed_.clear();
    placeSlots_.clear();
}

void DirectoryCache::change(std::string_view path,
                            const std::function<void(Listing&, std::string_view)>& apply) {
    ++generation_;
    // "CNAMES" gives the directory "", "/CNAMES" gives "/" and "dl/CNAMES" gives "dl", the forms
    // under which listing files its paths.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string_view directory = slash == std::string_view::npos ? std::string_view()
                                       : slash == 0                    ? path.substr(0, 1)
                                                                       : path.substr(0, slash);
    const auto known = paths_.find(withoutTrailingSeparators(directory));
    if (known == paths_.end()) {
        // Kept under another path, perhaps: nothing can be trusted.
        if (!listings_.empty())
            forgetAll();
        return;
    }
    if (known->second == nullptr)
        return;
    // A name that now takes or leaves the place of another one in the
    // letter-case rule can lead a kept directory elsewhere.
    if (known->second->hasCaseVariant(name))
        forgetPlaces();
    apply(*known->second, name);
}

void DirectoryCache::added(std::string_view path) {
    // Reported names are entered as regular files, without asking the disk.
    change(path, [](Listing& listing, std::string_view name) { listing.add(name, Kind::regularFile); });
}

void DirectoryCache::removed(std::string_view path) {
    change(path, [](Listing& listing, std::string_view name) { listing.remove(name); });
}

// All Listing, Entry and Place pointers and stored names become invalid here.
void DirectoryCache::forgetAll() {
    listings_.clear();
    paths_.clear();
    forgetPlaces();
    names_.clear();
    ++generation_;
}

}  // namespace vkfreq::platform
