// A conference's download path list: a text file of lines, each a download
// directory (ending with its own separator) or, marked with "%", a file
// index; empty lines are skipped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "text/textio.h"

namespace vkfreq {

inline constexpr char kIndexLineMark = '%';

// The lines of one download path list, and its directory lines held as
// prefixes of the host that tests names in them.
class PathList {
public:
    const std::vector<std::string_view>& lines() const { return lines_; }
    // The numbers `host` holds directory line `k` and the directory lines
    // right after it under (see Host::holdPrefix), up to `most` of them and
    // up to the next line that is not a directory: a name is tested in them
    // one after the other. Held at the first test; none for a list that is
    // not kept, whose lines are tested as full names.
    std::span<const int> heldRun(platform::Host& host, std::size_t k, std::size_t most) {
        if (heldBy_ != &host || k >= held_.size() || held_[k] < 0)
            holdRun(host, k);
        if (k >= held_.size())
            return {};
        return std::span<const int>(held_).subspan(k, std::min<std::size_t>(most, runEnd_[k] - k));
    }

private:
    friend class PathListLines;
    void cut(std::string text, bool kept);
    void holdRun(platform::Host& host, std::size_t k);

    std::string text_;
    std::vector<std::string_view> lines_;  // in text_
    // For each line of a kept list: the number its directory is held
    // under, -1 until held; and where the run of directory lines it lies in
    // ends. Both empty for a list not kept.
    std::vector<int> held_;
    std::vector<std::uint32_t> runEnd_;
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
