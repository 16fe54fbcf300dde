// Finding a requested file in the download areas of its conference: the
// conference's download path list names directories and, on lines that begin
// with "%", file indexes; the first that yields an existing file wins.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "intake/conference_file.h"
#include "intake/intake_observer.h"
#include "platform/host.h"
#include "session/textio.h"

namespace vkfreq {

inline constexpr char kIndexLineMark = '%';
// The index hit log is this name followed by the node's text.
inline constexpr std::string_view kIndexHitLogPrefix = "VK-FREQ.";

enum class SearchOutcome { downloadPathNotAvailable, fileNotFound, found };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::fileNotFound;
    std::string directory;  // as the list or the index writes it
    std::string fullPath;   // the directory followed directly by the name
};

// A name that could reach outside the directory it is joined to, or that
// holds bytes no file name has, never yields a file.
bool isSearchableName(std::string_view upperCaseName);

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

// Searches conference `conference` (in range) for the upper-case name. Every
// directory an index yields is logged, with whether the file exists there.
SearchResult findRequestedFile(platform::Host& host, ConferenceFile& conferences, PathListLines& pathLists,
                               std::int32_t conference, std::string_view upperCaseName,
                               std::string_view userName, std::string_view nodeText,
                               IntakeObserver& observer = IntakeObserver::none());

}  // namespace vkfreq
