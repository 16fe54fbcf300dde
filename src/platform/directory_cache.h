// The layer of directories that keeps, for the rest of the run, what it read
// of the directories names are looked up in: each directory is read once,
// straight from the system, into a table of its entries by their whole names
// without letter case, with the kind of file each entry is, and the place
// each directory part of a formed name leads to is kept too. A name looked up
// again, for the next request or the next record, asks the disk nothing.
//
// The run's own creates and removals go into the kept entries at once; when
// a child process has run, or a directory was made, everything is forgotten,
// since either may have changed any directory. A directory that cannot be
// read now is not kept, and asked of the disk as the other layer asks it;
// one that does not exist is kept as such (the run makes none but through
// makeDirectory). Directories are kept by their identity on the disk, so two
// paths to one directory see the same entries.
#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"
#include "platform/hash_index.h"
#include "platform/text_hash.h"
#include "platform/text_store.h"

namespace vkfreq::platform {

class DirectoryCache final : public Directories {
public:
    DirectoryCache();
    ~DirectoryCache() override;
    DirectoryCache(const DirectoryCache&) = delete;
    DirectoryCache& operator=(const DirectoryCache&) = delete;

    Place* keptPlace(std::string_view formed) override;
    Place& keepPlace(std::string_view formed, std::string directory) override;
    std::string stepInto(const std::string& directory, std::string_view component) override;
    EntryFound find(Place& place, const Component& component) override;
    EntryFound regularFile(Place& place, const Component& component) override;
    bool holdsRegularFile(Place& place, const Component& component) override;
    std::optional<bool> keptRegularFile(std::string_view formed, const Component& component) override;
    bool isRegularFile(Place& place, std::string_view entry) override;
    std::optional<std::vector<std::string>> entries(Place& place) override;
    void changed(DirectoryChange change, std::string_view path) override;

    enum class Kind : std::uint8_t {
        regularFile,
        other,    // a directory, device, socket or pipe
        unknown,  // a symbolic link, or an entry the directory did not type
        removed,  // the run removed it: no lookup finds it
    };
    struct Entry {
        std::string_view name;  // in the cache's store of names
        Kind kind = Kind::unknown;
        // The file number the directory listed; 0 for an entry the run made.
        std::uint64_t number = 0;
        // What the disk said of an unknown entry, while `asked` is the
        // cache's generation: a change the run makes may retarget a link.
        bool regular = false;
        std::uint64_t asked = 0;
    };

    // The entries of one directory as it lists them, found by the
    // letter-case rule through a table of their whole names without case.
    class Listing {
    public:
        // The entries as the directory lists them, their names in `names`.
        Listing(std::vector<Entry> entries, TextStore& names);

        // The entry of exactly that name, else the first in byte order that
        // equals it but for the case of ASCII letters; nullptr when none.
        // Valid until the listing changes.
        Entry* find(const Component& component) {
            Entry* found = nullptr;
            variantsOf(component.text, component.foldedHash, [&](Entry& entry) {
                // The name itself, else the first variant in byte order.
                if (found == nullptr || (found->name != component.text &&
                                         (entry.name == component.text || entry.name < found->name)))
                    found = &entry;
            });
            return found;
        }
        // False when no entry can equal the component but for letter case.
        bool mayHold(const Component& component) const { return byName_.mayHold(component.foldedHash); }
        // Every entry, in byte order of names.
        std::vector<Entry*> inNameOrder();
        // True when an entry other than `name` equals it but for letter case.
        bool hasCaseVariant(const Component& name);
        void add(const Component& name, Kind kind);
        void remove(const Component& name);

    private:
        // Calls visit(entry) for each entry not removed whose name equals
        // `name` but for letter case.
        template <class Visit>
        void variantsOf(std::string_view name, std::uint64_t foldedHash, Visit&& visit) {
            byName_.forEach(foldedHash, [&](std::uint32_t position) {
                Entry& entry = entries_[position];
                if (entry.kind != Kind::removed && sameFoldedText(entry.name, name))
                    visit(entry);
            });
        }

        std::vector<Entry> entries_;
        HashIndex byName_;
        TextStore* names_;
    };

private:
    // A listing, and the directory it was read from: the file number the
    // directory lists for itself, and the path it was first read at.
    struct KeptListing {
        Listing listing;
        std::uint64_t number = 0;
        std::string_view path;  // in names_
        // Its device, asked for only when another path leads to a
        // directory of the same number.
        std::optional<std::uint64_t> device;
    };
    // A directory path the run asked for, and its listing; nullptr where no
    // directory is.
    struct KnownPath {
        std::string_view path;  // in names_
        Listing* listing = nullptr;
    };
    struct KeptPlace : Place {
        std::string_view formed;  // in names_
        Listing* listing = nullptr;
        bool absent = false;  // no directory is there
    };

    // The listing of the directory at host path `directory`, read when first
    // asked for; nullptr when no directory is there, or when it cannot be
    // read now.
    Listing* listing(std::string_view directory);
    // The path's entry among the paths asked for; nullptr when not asked yet.
    KnownPath* known(std::string_view directory);
    KeptPlace* placeKeptFor(std::string_view formed) {
        const std::uint32_t at = placeIndex_.find(hashText(formed), [&](std::uint32_t number) {
            return sameText(places_[number]->formed, formed);
        });
        return at == HashIndex::kNone ? nullptr : places_[at].get();
    }
    Listing* listingOf(KeptPlace& place) {
        if (place.listing == nullptr && !place.absent)
            lookUpListing(place);
        return place.listing;
    }
    void lookUpListing(KeptPlace& place);
    // holdsRegularFile where the kept listing may hold the name, or none is
    // kept.
    [[gnu::noinline]] bool holdsRegularFileFound(KeptPlace& place, const Component& component);
    // True when `entry` of the directory at `directory` is a regular file,
    // also through a symbolic link.
    bool isRegular(std::string_view directory, Entry& entry);
    // Reads the entries of the directory open on `fd` into `read_`, and the
    // file number it lists for itself (its "." entry) into `number`, and
    // closes it; false when it cannot be read whole.
    bool readEntries(int fd, std::optional<std::uint64_t>& number);
    // The kept listing of the directory of file number `number` at `path`,
    // read before under another path; nullptr when there is none.
    Listing* keptUnderAnotherPath(std::uint64_t number, std::string_view path);
    void forgetPlaces();
    void forgetAll();

    // For the directories that cannot be kept now.
    std::unique_ptr<Directories> disk_;
    TextStore names_;
    // Found by file number: two paths to one directory see the same
    // entries. Listings never move: places and paths point to them.
    std::deque<KeptListing> listings_;
    HashIndex listingIndex_;
    std::vector<KnownPath> paths_;
    HashIndex pathIndex_;
    // Places never move: the translation holds on to them during a lookup.
    std::vector<std::unique_ptr<KeptPlace>> places_;
    HashIndex placeIndex_;
    // The entries of the directory being read, and room to read it in and
    // to name it to the system.
    std::vector<Entry> read_;
    std::string openedPath_;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t generation_ = 1;
};

}  // namespace vkfreq::platform
