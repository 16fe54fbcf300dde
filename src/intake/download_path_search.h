// Finding a requested file in the download areas of its conference: the
// conference's download path list names directories and, on lines that begin
// with "%", file indexes; the first that yields an existing file wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "intake/conference_file.h"
#include "intake/download_path_list.h"
#include "intake/intake_observer.h"
#include "platform/host.h"
#include "text/textio.h"

namespace vkfreq {

enum class SearchOutcome { downloadPathNotAvailable, fileNotFound, found };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::fileNotFound;
    std::string directory;  // as the list or the index writes it
    std::string fullPath;   // the directory followed directly by the name
};

// A name that could reach outside the directory it is joined to, or that
// holds bytes no file name has, never yields a file.
bool isSearchableName(std::string_view upperCaseName);

// Searches conference `conference` (in range) for the upper-case name. Every
// directory an index yields is logged, with whether the file exists there.
SearchResult findRequestedFile(platform::Host& host, ConferenceFile& conferences, PathListLines& pathLists,
                               std::int32_t conference, std::string_view upperCaseName,
                               std::string_view userName, std::string_view nodeText,
                               IntakeObserver& observer = IntakeObserver::none());

}  // namespace vkfreq
