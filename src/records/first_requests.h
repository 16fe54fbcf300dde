// The duplicate rule's memory of a request list: for each request
// (conference and trimmed path) the number of its first record, one entry
// however many records hold it, so that a request asked again and again, or
// a list of thousands of copies of one, costs one lookup a test.
//
// A found file's path holds its directory, so only requests for files the
// board holds have paths longer than a name: those are all kept, and there
// are no more of them than the board holds files in its conferences. A path
// no longer than a name is also what a request that found nothing stores,
// and of those a caller can send any number: past a budget they are not
// kept, and a duplicate test for such a path (which only a board whose
// directories have names of a few letters can make) reads the records from
// where the budget was reached, once for each path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/hash_index.h"
#include "platform/text_hash.h"
#include "platform/text_store.h"
#include "records/request_list.h"

namespace vkfreq {

class FirstRequests {
public:
    explicit FirstRequests(std::size_t shortRequestsKept = request_list::kShortRequestsKept)
        : shortRequestsKept_(shortRequestsKept) {}

    // Records taken so far: the next one is number count() + 1.
    std::int32_t count() const { return count_; }
    // Takes the next record, its 128 bytes as the list holds them.
    void add(std::string_view record);
    // Room for the requests of a list of `records` records, taken before
    // they are added.
    void reserve(std::size_t records);

    // The number of the first record taken that holds the conference (its
    // two bytes as a record holds them) and the path; 0 for none.
    // `scan(from, visit)` calls visit(bytes, number) for the records from
    // number `from` on, as RequestList::forEachWholeRecord does, and is false
    // when they could not be read.
    template <class Scan>
    std::int32_t first(std::string_view conference, std::string_view path, Scan&& scan) {
        const Key key(conference, path);
        const std::uint64_t hash = key.hash();
        if (const Request* request = find(key, hash))
            return static_cast<std::int32_t>(request->first);
        if (unkeptFrom_ == 0 || !key.isShort())
            return 0;
        std::int32_t found = 0;
        const bool read = scan(unkeptFrom_, [&](std::string_view record, std::int32_t number) {
            if (Key::of(record).text() != key.text())
                return true;
            found = number;
            return false;
        });
        if (!read)
            return 0;
        // Kept now: a request that a board can find is asked again.
        keep(key, hash, found);
        return found;
    }

    // The bytes the memory takes.
    std::size_t heldBytes() const;

private:
    // The conference's two bytes, then the path: the text a request is kept by.
    class Key {
    public:
        Key(std::string_view conference, std::string_view path);
        static Key of(std::string_view record);
        std::string_view text() const { return std::string_view(bytes_.data(), size_); }
        std::uint64_t hash() const { return platform::hashText(text()); }
        bool isShort() const { return size_ <= 2 + request_list::kFileNameWidth; }

    private:
        std::array<char, 2 + request_list::kFullPathWidth> bytes_;
        std::size_t size_;
    };
    struct Request {
        std::string_view key;  // in keys_
        std::uint32_t first;   // 0 while no record holds it
    };

    // `hash` is the key's: a record's key is hashed once.
    Request* find(const Key& key, std::uint64_t hash);
    void keep(const Key& key, std::uint64_t hash, std::int32_t first);

    std::size_t shortRequestsKept_;
    std::int32_t count_ = 0;
    std::vector<Request> requests_;
    platform::HashIndex index_;
    platform::TextStore keys_;
    std::size_t shortRequests_ = 0;
    // The first record whose request was not kept; 0 while every one is.
    std::int32_t unkeptFrom_ = 0;
};

}  // namespace vkfreq
