// A conference's download path list: a text file of lines, each a download
// directory (ending with its own separator) or, marked with "%", a file
// index; empty lines are skipped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "text/textio.h"

namespace vkfreq {

inline constexpr char kIndexLineMark = '%';

// The lines of one download path list, and the directory lines held as
// prefixes of the host that tests names in them.
class PathList {
public:
    const std::vector<std::string_view>& lines() const { return lines_; }
    // The number line `k` is held under by `host` (see Host::holdPrefix),
    // held at its first test; -1 for a list that is not kept, whose lines
    // are tested as full names.
    int heldPrefix(platform::Host& host, std::size_t k) {
        if (heldBy_ == &host && k < held_.size() && held_[k] >= 0)
            return held_[k];
        return holdPrefix(host, k);
    }

private:
    friend class PathListLines;
    void cut(std::string text, bool kept);
    int holdPrefix(platform::Host& host, std::size_t k);

    std::string text_;
    std::vector<std::string_view> lines_;  // in text_
    std::vector<int> held_;                // -1 until held; empty for a list not kept
    platform::Host* heldBy_ = nullptr;
};

// The download path lists a run has read, each cut into its lines once: the
// list of a conference is searched for every request made in it. A list is
// known by its file's identity as the host tells it, so one that has changed
// since is read and cut again; a list whose file the host cannot tell apart,
// or whose read failed, is never kept.
class PathListLines {
public:
    // The list open in `list`, its lines as readLine cuts them; none when it
    // cannot be read.
    PathList& listOf(OpenFile& list);

private:
    std::map<platform::FileIdentity, PathList> kept_;
    PathList unkept_;
};

}  // namespace vkfreq
