// Prefixes held for Host::fileExistsIn by a host that takes every name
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
    // Calls test(joined) with the prefix held under `prefix` followed by
    // `name`; false for a number never given.
    template <class Test>
    bool test(int prefix, std::string_view name, Test&& test) {
        if (prefix < 0 || static_cast<std::size_t>(prefix) >= prefixes_.size())
            return false;
        joined_.assign(prefixes_[static_cast<std::size_t>(prefix)]).append(name);
        return test(std::string_view(joined_));
    }

    // The position of the first of `prefixes` that test() finds `name` in,
    // as above; prefixes.size() when none.
    template <class Test>
    std::size_t firstHolding(std::span<const int> prefixes, std::string_view name, Test&& test) {
        for (std::size_t at = 0; at < prefixes.size(); ++at) {
            if (this->test(prefixes[at], name, test))
                return at;
        }
        return prefixes.size();
    }

private:
    std::vector<std::string> prefixes_;
    std::string joined_;
};

}  // namespace vkfreq::platform
