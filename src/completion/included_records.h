// The records a delivery included, by their stored paths, for the lines of a
// batch protocol's log: each line books the first record in list order whose
// path the line holds, and that record is booked by no later line. The list
// is walked once, and a line is matched by looking up each piece of it that
// is as long as some included path, so a log of any length costs a lookup
// for each of its bytes and path lengths, never a walk of the list a line.
#pragma once

#include <bitset>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hash_index.h"
#include "platform/text_store.h"
#include "records/request_list.h"

namespace vkfreq {

class IncludedRecords {
public:
    // The records of the list marked included, as its walk visits them.
    explicit IncludedRecords(RequestList& list);

    // The first included record not yet booked whose path (after trimRight)
    // `line` holds, as findText finds it; 0 for none.
    std::int32_t firstNamedIn(std::string_view line) const;
    // Record `number` as the walk read it: one firstNamedIn gave.
    RequestRecord record(std::int32_t number) const;
    // The record is booked: no line books it again.
    void booked(std::int32_t number);

private:
    struct Path {
        std::string_view text;              // in texts_
        std::vector<std::int32_t> numbers;  // in list order
        std::size_t next = 0;               // the first of them not booked
    };
    const Path* pathOf(std::string_view text) const;
    // Where record `number` stands among the included ones.
    std::size_t placeOf(std::int32_t number) const;

    std::vector<Path> paths_;
    platform::HashIndex index_;
    platform::TextStore texts_;
    std::set<std::size_t> lengths_;  // of the paths, each once
    // The bytes a path begins with: a piece of a line that begins otherwise
    // is no path, and most pieces are passed by their first byte.
    std::bitset<256> firstBytes_;
    // The included records in list order: their numbers, paths and bytes.
    std::vector<std::int32_t> numbers_;
    std::vector<std::uint32_t> pathsOf_;
    std::string bytes_;
};

}  // namespace vkfreq
