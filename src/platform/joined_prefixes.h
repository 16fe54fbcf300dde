// Prefixes held for Host::firstPrefixHolding by a host that takes every name
// whole: a name tested in a prefix is the prefix and the name joined, and
// goes through the host's own fileExists as any other name does.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vkfreq::platform {

class JoinedPrefixes {
public:
    int hold(std::string_view prefix) {
        prefixes_.emplace_back(prefix);
        return static_cast<int>(prefixes_.size() - 1);
    }
    // The position of the first of `prefixes` for which test(joined) holds,
    // with the prefix held under that number followed by `name`;
    // prefixes.size() when none. A number never given holds nothing.
    template <class Test>
    std::size_t firstHolding(std::span<const int> prefixes, std::string_view name, Test&& test) {
        for (std::size_t at = 0; at < prefixes.size(); ++at) {
            const auto prefix = static_cast<std::size_t>(prefixes[at]);
            if (prefix >= prefixes_.size())
                continue;
            joined_.assign(prefixes_[prefix]).append(name);
            if (test(std::string_view(joined_)))
                return at;
        }
        return prefixes.size();
    }

private:
    std::vector<std::string> prefixes_;
    std::string joined_;
};

}  // namespace vkfreq::platform
