#include "intake/download_path_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "intake/file_index.h"
#include "intake/index_hit_log.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {
namespace {

constexpr std::string_view kUnsafeNameBytes = ":\\/*?";

}  // namespace

bool isSearchableName(std::string_view upperCaseName) {
    return std::none_of(upperCaseName.begin(), upperCaseName.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 || kUnsafeNameBytes.find(c) != std::string_view::npos;
    });
}

SearchResult findRequestedFile(platform::Host& host, ConferenceFile& conferences, PathListLines& pathLists,
                               std::int32_t conference, std::string_view upperCaseName,
                               std::string_view userName, std::string_view nodeText,
                               IntakeObserver& observer) {
    SearchResult result;
    std::string pathList = conferences.pathListName(conference);
    bool listExists = host.fileExists(pathList);
    observer.pathListNamed(pathList, listExists);
    if (!listExists) {
        result.outcome = SearchOutcome::downloadPathNotAvailable;
        return result;
    }
    // An unsafe name still walks the list, so that its index hits are logged;
    // no existence test is made for it.
    bool searchable = isSearchableName(upperCaseName);
    // A full path is put together in one buffer, where one is needed.
    std::string fullPath;
    auto formFullPath = [&](std::string_view directory) {
        fullPath.resize(directory.size() + upperCaseName.size());
        std::memcpy(fullPath.data(), directory.data(), directory.size());
        std::memcpy(fullPath.data() + directory.size(), upperCaseName.data(), upperCaseName.size());
    };

    // The list is read whole and cut as readLine cuts it: a list that cannot
    // be read yields no line.
    OpenFile list(host, pathList, platform::OpenMode::readOnly, true);
    PathList& lines = pathLists.listOf(list);
    list.close();
    const std::vector<std::string_view>& all = lines.lines();
    const bool watching = observer.watchesTries();
    std::optional<std::string> hit;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const std::string_view line = all[k];
        if (line.empty())
            continue;
        std::string_view directory = line;
        bool exists = false;
        if (line.front() == kIndexLineMark) {
            hit = lookupInIndex(host, line.substr(1), upperCaseName, static_cast<int>(k) + 1, observer);
            if (!hit)
                continue;
            directory = *hit;
            formFullPath(directory);
            exists = searchable && host.fileExists(fullPath);
            logIndexHit(host, nodeText, userName, fullPath, exists);
        } else {
            if (searchable) {
                // The directory lines are tested request after request, each
                // held once: a run of them is tested in one call, and only
                // the name is new. An observer of the tries sees them one by
                // one.
                const std::span<const int> run = lines.heldRun(host, k, watching ? 1 : all.size());
                if (run.empty()) {
                    formFullPath(directory);
                    exists = host.fileExists(fullPath);
                } else {
                    const std::size_t first = host.firstPrefixHolding(run, upperCaseName);
                    exists = first < run.size();
                    k += exists ? first : run.size() - 1;
                    directory = all[k];
                }
            }
            // Most lines hold no such file, and an observer that ignores the
            // tries needs no full path for them.
            if (!exists && !watching)
                continue;
            formFullPath(directory);
        }
        observer.directoryTried(static_cast<int>(k) + 1, directory, fullPath, exists);
        if (exists) {
            result.outcome = SearchOutcome::found;
            result.directory = std::string(directory);
            result.fullPath = std::move(fullPath);
            return result;
        }
    }
    return result;
}

}  // namespace vkfreq
