#include "records/first_requests.h"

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
    if (Request* request = find(key)) {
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
    keep(key, count_);
}

FirstRequests::Request* FirstRequests::find(const Key& key) {
    const std::string_view text = key.text();
    const std::uint32_t at = index_.find(platform::hashText(text), [&](std::uint32_t number) {
        return platform::sameText(requests_[number].key, text);
    });
    return at == platform::HashIndex::kNone ? nullptr : &requests_[at];
}

void FirstRequests::keep(const Key& key, std::int32_t first) {
    index_.insert(platform::hashText(key.text()), static_cast<std::uint32_t>(requests_.size()));
    requests_.push_back(Request{keys_.store(key.text()), static_cast<std::uint32_t>(first)});
}

std::size_t FirstRequests::heldBytes() const {
    return requests_.capacity() * sizeof(Request) + index_.heldBytes() + keys_.heldBytes();
}

}  // namespace vkfreq
