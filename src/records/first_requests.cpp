#include "records/first_requests.h"

#include <algorithm>

#include "text/text.h"

namespace vkfreq {

using namespace request_list;

FirstRequests::Key::Key(std::string_view conference, std::string_view path) : size_(2 + path.size()) {
    std::memcpy(bytes_.data(), conference.data(), 2);
    std::memcpy(bytes_.data() + 2, path.data(), path.size());
}

FirstRequests::Key FirstRequests::Key::of(std::string_view record) {
    return Key(record.substr(kConferenceOffset, 2),
               trimmedRight(record.substr(kFullPathOffset, kFullPathWidth)));
}

void FirstRequests::add(std::string_view record) {
    ++count_;
    const Key key = Key::of(record);
    const std::uint64_t hash = key.hash();
    if (Request* request = find(key, hash)) {
        // A request looked up before its first record came.
        if (request->first == 0)
            request->first = static_cast<std::uint32_t>(count_);
        return;
    }
    if (key.isShort()) {
        if (shortRequests_ == shortRequestsKept_) {
            if (unkeptFrom_ == 0)
                unkeptFrom_ = count_;
            return;
        }
        ++shortRequests_;
    }
    keep(key, hash, count_);
}

void FirstRequests::reserve(std::size_t records) {
    // A list's length tells how many requests it holds, not how many of them
    // differ (a list of one request asked a million times keeps one): room is
    // taken for a usual list at once, and a longer one's grows as it comes.
    constexpr std::size_t kReservedAtMost = std::size_t{1} << 16;
    const std::size_t kept = std::min({records, shortRequestsKept_, kReservedAtMost});
    index_.reserve(kept);
    requests_.reserve(kept);
}

FirstRequests::Request* FirstRequests::find(const Key& key, std::uint64_t hash) {
    const std::string_view text = key.text();
    const std::uint32_t at = index_.find(
        hash, [&](std::uint32_t number) { return platform::sameText(requests_[number].key, text); });
    return at == platform::HashIndex::kNone ? nullptr : &requests_[at];
}

void FirstRequests::keep(const Key& key, std::uint64_t hash, std::int32_t first) {
    index_.insert(hash, static_cast<std::uint32_t>(requests_.size()));
    requests_.push_back(Request{keys_.store(key.text()), static_cast<std::uint32_t>(first)});
}

std::size_t FirstRequests::heldBytes() const {
    return requests_.capacity() * sizeof(Request) + index_.heldBytes() + keys_.heldBytes();
}

}  // namespace vkfreq
