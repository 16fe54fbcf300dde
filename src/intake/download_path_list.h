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

// The download path lists a run has read, each cut into its lines once: the
// list of a conference is searched for every request made in it. A list is
// known by its file's identity as the host tells it, so one that has changed
// since is read and cut again; a list whose file the host cannot tell apart,
// or whose read failed, is never kept.
class PathListLines {
public:
    // The lines of the list open in `list`, as readLine cuts them; none when
    // it cannot be read.
    const std::vector<std::string_view>& linesOf(OpenFile& list);

private:
    struct Cut {
        std::string text;
        std::vector<std::string_view> lines;  // in text
    };
    static void cut(Cut& into, std::string text);

    std::map<platform::FileIdentity, Cut> kept_;
    Cut unkept_;
};

}  // namespace vkfreq
