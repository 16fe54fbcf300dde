// What a run keeps of the directories it looks names up in, on POSIX
// systems, where the letter-case rule needs a directory's entries: each
// directory is read once into a table of its entries, found by their names
// without letter case, with the kind of file each entry is. A name looked up
// again, for the next request or the next record, asks the disk nothing.
//
// The run's own creates and removals go into the kept entries at once; when
// a child process has run, or a directory was made, everything is forgotten,
// since either may have changed any directory. A directory that cannot be
// read now is not kept; one that does not exist is (the run makes none but
// through makeDirectory). Directories are kept by their identity on the
// disk, so two paths to one directory see the same entries.
#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vkfreq::platform {

class DirectoryCache {
public:
    enum class Kind : std::uint8_t {
        regularFile,
        other,    // a directory, device, socket or pipe
        unknown,  // a symbolic link, or an entry the directory did not type
        removed,  // the run removed it: no lookup finds it
    };
    struct Entry {
        std::string_view name;  // in the cache's store of names
        // The first 8 bytes of the name with ASCII letters in upper case:
        // most names differ in them, so most lookups compare this number only.
        std::uint64_t head = 0;
        Kind kind = Kind::unknown;
        // What the disk said of an unknown entry, while `asked` is the
        // cache's generation: a change the run makes may retarget a link.
        bool regular = false;
        std::uint64_t asked = 0;
    };

    // The names the cache holds, in blocks that never move: a name stored
    // stays where it is until the cache forgets everything.
    class NameStore {
    public:
        std::string_view store(std::string_view name);
        void clear();

    private:
        std::vector<std::unique_ptr<char[]>> blocks_;
        std::size_t left_ = 0;
    };

    // The entries of one directory as it lists them, found by the letter-case
    // rule through a table keyed by their heads.
    class Listing {
    public:
        // The entries as the directory lists them, their names in `names`.
        Listing(std::vector<Entry> entries, NameStore& names);

        // The entry of exactly that name, else the first in byte order that
        // equals it but for the case of ASCII letters; nullptr when none.
        // Valid until the listing changes.
        Entry* find(std::string_view component);
        // Every entry, in byte order of names.
        std::vector<Entry*> inNameOrder();
        // True when an entry other than `name` equals it but for letter case.
        bool hasCaseVariant(std::string_view name);
        void add(std::string_view name, Kind kind);
        void remove(std::string_view name);

    private:
        void index();
        // Calls `visit` for each entry that equals `name` but for letter case.
        template <class Visit>
        void forCaseVariants(std::string_view name, Visit visit);

        std::vector<Entry> entries_;
        // Open addressing: an entry's position + 1 in the first free slot from
        // where its head hashes to; 0 marks a free slot. At most half full.
        std::vector<std::uint32_t> slots_;
        NameStore* names_;
    };

    // The listing of the directory at host path `directory` ("" for the
    // current one), read when first asked for. nullptr when no directory is
    // there, or when it cannot be read now.
    Listing* listing(std::string_view directory);
    // True when an earlier listing found that no directory is there.
    bool isAbsent(std::string_view directory) const;
    // True when `entry` of the directory at `directory` is a regular file,
    // also through a symbolic link.
    bool isRegularFile(std::string_view directory, Entry& entry);

    // Where the directory part of a formed name ("C:\DL\", "dl/main/") leads.
    struct Place {
        std::string directory;       // the host directory
        Listing* listing = nullptr;  // its listing, while kept
        bool absent = false;         // no directory is there
    };
    // The place kept for a directory part, its listing read if it can be
    // now; nullptr when the part was not resolved yet.
    Place* resolvedDirectory(std::string_view formed);
    Place& keepResolvedDirectory(std::string_view formed, std::string directory);

    // The run created or removed the file at host path `path`.
    void added(std::string_view path);
    void removed(std::string_view path);
    // Anything kept may be wrong now.
    void forgetAll();

private:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        auto operator<=>(const Identity&) const = default;
    };
    // Eight bytes at a time: a directory part is hashed for every lookup.
    struct TextHash {
        std::size_t operator()(std::string_view text) const;
    };

    void change(std::string_view path, const std::function<void(Listing&, std::string_view)>& apply);
    struct Placed;
    void putPlace(Placed& placed);
    void forgetPlaces();

    // Reads the entries of the directory open on `fd` into `read_`; false
    // when it cannot be read whole.
    bool readEntries(int fd);

    NameStore names_;
    std::map<Identity, Listing> listings_;
    // A directory path (in names_) to its listing; nullptr where no
    // directory is.
    std::unordered_map<std::string_view, Listing*, TextHash> paths_;
    // The places kept by the directory parts that lead to them, found through
    // an open-addressed table of their hashes: every existence test looks one
    // up. Place records never move, so pointers to them stay valid.
    struct Placed {
        std::uint64_t hash;
        std::string_view formed;  // in names_
        Place place;
    };
    std::deque<Placed> placed_;
    std::vector<Placed*> placeSlots_;  // nullptr for a free slot
    // The entries of the directory being read, and room to read it in.
    std::vector<Entry> read_;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t generation_ = 1;
};

}  // namespace vkfreq::platform
