// What a mode must leave of the board's records, whatever failed on its way
// or whatever the caller sent: the fault runs check these after every failing
// operation, the fuzz targets after every input. Each check names what broke,
// or gives nothing when the invariant holds.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/request_list.h"

namespace vkfreq::testing {

// The request list's bytes taken apart on its grid.
struct ListImage {
    std::string header;                // fewer bytes when the list is shorter
    std::vector<std::string> records;  // the whole 128-byte records
    std::size_t tornBytes = 0;         // a trailing piece shorter than a record
};
ListImage splitList(std::string_view bytes);
std::vector<RequestRecord> decodeRecords(const ListImage& list);

// The list is a whole header and whole records, and nothing else.
std::optional<std::string> offTheRecordGrid(std::string_view list);

// The list `list` holds the records of `earlier` in front, under the same
// header, changed at most in their delivery status: what a list may become
// while it moves between a node and the park and the modes work on it.
bool holdsRecordsOf(std::string_view list, std::string_view earlier);

// A walk of delivery or completion changes a record's delivery status and
// nothing else: the list keeps its length and its header.
struct StatusChange {
    std::size_t number;  // from 1
    RequestRecord before;
    RequestRecord after;
};
struct WalkChanges {
    std::vector<StatusChange> changes;
    std::vector<std::string> problems;
};
WalkChanges statusChanges(std::string_view before, std::string_view after);

// USERS.SYS keeps its length, and no byte outside its four fields changes.
std::optional<std::string> changedOutsideUsersSysFields(std::string_view before, std::string_view after);

// No partial copy in the packet work directory: every file a run wrote there
// (`written`, by name), but the door's two lists, is byte for byte the file
// of a deliverable request of its name. `downloadFile` gives the bytes of the
// file a stored path names, or nullptr.
std::vector<std::string> packetCopyProblems(
    const std::map<std::string, std::string, std::less<>>& written, const std::vector<RequestRecord>& records,
    const std::function<const std::string*(std::string_view storedPath)>& downloadFile);

}  // namespace vkfreq::testing
