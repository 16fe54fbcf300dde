/*
 * Builds a lookup of the included records by path in one walk, then answers for each log line
 * which unbooked record it names. The constructor makes one Path per distinct text and fills
 * numbers_, pathsOf_ and bytes_ in step, so one place indexes all three. A caller gets a number
 * from firstNamedIn, reads it with record, and calls booked once the booking succeeded; until then
 * the same number is offered again.
 */
#include "completion/included_records.h"

#include <algorithm>

#include "platform/text_hash.h"
#include "text/text.h"

namespace vkfreq {

IncludedRecords::IncludedRecords(RequestList& list) {
    list.walk(DeliveryStatus::included, [&](const RequestRecord& record, std::int32_t number) {
        const std::string_view path = trimmedRight(record.fullPath);
        const std::uint64_t hash = platform::hashText(path);
        std::uint32_t at =
            index_.find(hash, [&](std::uint32_t candidate) { return paths_[candidate].text == path; });
        if (at == platform::HashIndex::kNone) {
            at = static_cast<std::uint32_t>(paths_.size());
            paths_.push_back(Path{texts_.store(path), {}, 0});
            index_.insert(hash, at);
            lengths_.insert(path.size());
            if (!path.empty())
                firstBytes_.set(static_cast<unsigned char>(path.front()));
        }
        paths_[at].numbers.push_back(number);
        numbers_.push_back(number);
        pathsOf_.push_back(at);
        bytes_ += record.encode();
        return true;
    });
}

const IncludedRecords::Path* IncludedRecords::pathOf(std::string_view text) const {
    const std::uint32_t at = index_.find(
        platform::hashText(text), [&](std::uint32_t candidate) { return paths_[candidate].text == text; });
    return at == platform::HashIndex::kNone ? nullptr : &paths_[at];
}

std::int32_t IncludedRecords::firstNamedIn(std::string_view line) const {
    // findText finds nothing in an empty line, not even an empty path.
    if (line.empty())
        return 0;
    std::int32_t first = 0;
    for (const std::size_t length : lengths_) {
        // The set runs in ascending order, so every later length is too long as well.
        if (length > line.size())
            break;
        // An empty path stands at every place of the line: one look is enough.
        const std::size_t last = length == 0 ? 0 : line.size() - length;
        for (std::size_t at = 0; at <= last; ++at) {
            if (length > 0 && !firstBytes_.test(static_cast<unsigned char>(line[at])))
                continue;
            const Path* path = pathOf(line.substr(at, length));
            // With all its records booked, next is one past the end of numbers and must not be
            // read.
            if (path == nullptr || path->next == path->numbers.size())
                continue;
            // The lowest record number wins, not the leftmost path: a line holding the paths of
            // records 5 and 2 gives 2.
            const std::int32_t number = path->numbers[path->next];
            if (first == 0 || number < first)
                first = number;
        }
    }
    return first;
}

std::size_t IncludedRecords::placeOf(std::int32_t number) const {
    // The binary search needs numbers_ ascending and `number` among them: in 2, 5, 9, record 5 has
    // place 1.
    return static_cast<std::size_t>(std::lower_bound(numbers_.begin(), numbers_.end(), number) -
                                    numbers_.begin());
}

RequestRecord IncludedRecords::record(std::int32_t number) const {
    return RequestRecord::decode(std::string_view(bytes_).substr(placeOf(number) * request_list::kRecordSize,
                                                                 request_list::kRecordSize));
}

void IncludedRecords::booked(std::int32_t number) {
    // The record booked is the first not booked of its path.
    Path& path = paths_[pathsOf_[placeOf(number)]];
    // For a path requested by records 3 and 7, booking 3 makes 7 the next one offered.
    ++path.next;
}

}  // namespace vkfreq
