#include "intake/download_path_search.h"

#include <algorithm>
#include <optional>

#include "intake/file_index.h"
#include "session/text.h"
#include "session/textio.h"

namespace vkfreq {
namespace {

constexpr std::string_view kUnsafeNameBytes = ":\\/*?";

void logIndexHit(platform::Host& host, std::string_view nodeText, std::string_view userName,
                 std::string_view fullPath, bool exists) {
    OpenFile log(host, std::string(kIndexHitLogPrefix) + std::string(nodeText), platform::OpenMode::append,
                 false);
    // One write, whole or not at all: a piece would run into the next line.
    log.writeWholeLine(LineText().zoned(userName).zoned(lineSafe(fullPath)).number(exists ? -1 : 0).str());
}

}  // namespace

bool isSearchableName(std::string_view upperCaseName) {
    return std::none_of(upperCaseName.begin(), upperCaseName.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 || kUnsafeNameBytes.find(c) != std::string_view::npos;
    });
}

SearchResult findRequestedFile(platform::Host& host, ConferenceFile& conferences, std::int32_t conference,
                               std::string_view upperCaseName, std::string_view userName,
                               std::string_view nodeText, IntakeObserver& observer) {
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
    auto existsIn = [&](std::string_view fullPath) { return searchable && host.fileExists(fullPath); };

    OpenFile list(host, pathList, platform::OpenMode::readOnly, true);
    for (int lineNumber = 1; !list.atEnd(); ++lineNumber) {
        std::string line = list.readLine();
        std::string directory;
        bool fromIndex = !line.empty() && line.front() == kIndexLineMark;
        if (fromIndex) {
            std::optional<std::string> hit =
                lookupInIndex(host, std::string_view(line).substr(1), upperCaseName, lineNumber, observer);
            if (!hit)
                continue;
            directory = std::move(*hit);
        } else {
            if (line.empty())
                continue;
            directory = std::move(line);
        }
        std::string fullPath = directory + std::string(upperCaseName);
        bool exists = existsIn(fullPath);
        if (fromIndex)
            logIndexHit(host, nodeText, userName, fullPath, exists);
        observer.directoryTried(lineNumber, directory, fullPath, exists);
        if (exists) {
            result.outcome = SearchOutcome::found;
            result.fullPath = std::move(fullPath);
            result.directory = std::move(directory);
            return result;
        }
    }
    return result;
}

}  // namespace vkfreq
