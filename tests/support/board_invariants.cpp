/*
 * Compares raw images of the board's files before and after a run and puts what differs into
 * words. The request list checks rest on one grid, a header of kHeaderSize bytes followed by
 * records of kRecordSize, which splitList cuts and offTheRecordGrid and statusChanges reuse.
 * Records are compared as bytes and decoded only to be handed to the caller. The functions keep no
 * state and work on the views they are given, so they can be called in any order.
 */
#include "support/board_invariants.h"

#include <algorithm>

#include "delivery/attachment_lists.h"
#include "kit/users_sys_writer.h"
#include "text/text.h"

namespace vkfreq::testing {

using namespace request_list;

// For a list shorter than its header, the header takes what there is, and both the records and
// tornBytes stay empty. With 128-byte records, 300 bytes after the header give two records and 44
// torn bytes.
ListImage splitList(std::string_view bytes) {
    ListImage list;
    list.header = bytes.substr(0, std::min(bytes.size(), kHeaderSize));
    std::size_t at = kHeaderSize;
    for (; at + kRecordSize <= bytes.size(); at += kRecordSize)
        list.records.emplace_back(bytes.substr(at, kRecordSize));
    list.tornBytes = bytes.size() > at ? bytes.size() - at : 0;
    return list;
}

std::vector<RequestRecord> decodeRecords(const ListImage& list) {
    std::vector<RequestRecord> records;
    for (const std::string& bytes : list.records) records.push_back(RequestRecord::decode(bytes));
    return records;
}

std::optional<std::string> offTheRecordGrid(std::string_view list) {
    const ListImage image = splitList(list);
    if (image.header.size() < kHeaderSize)
        return "the request list is shorter than its header";
    if (image.tornBytes > 0)
        return "a piece of " + std::to_string(image.tornBytes) + " bytes trails the request list's records";
    return std::nullopt;
}

bool holdsRecordsOf(std::string_view list, std::string_view earlier) {
    if (list.size() < earlier.size() || list.substr(0, kHeaderSize) != earlier.substr(0, kHeaderSize))
        return false;
    // Leaves out the first byte of each record, the one that may differ. Since at is below the
    // size of the earlier list, at + 1 is at most its end and substr does not throw. Records that
    // the list has beyond the earlier ones are not looked at.
    for (std::size_t at = kHeaderSize; at < earlier.size(); at += kRecordSize) {
        if (list.substr(at + 1, kRecordSize - 1) != earlier.substr(at + 1, kRecordSize - 1))
            return false;
    }
    return true;
}

WalkChanges statusChanges(std::string_view before, std::string_view after) {
    WalkChanges walk;
    if (after.size() != before.size()) {
        // Without equal lengths the two record vectors could differ in size, and the loop below
        // indexes both with the same k.
        walk.problems.push_back("the request list changed its length");
        return walk;
    }
    if (after.substr(0, kHeaderSize) != before.substr(0, kHeaderSize))
        walk.problems.push_back("the list's header changed");
    const ListImage was = splitList(before);
    const ListImage is = splitList(after);
    for (std::size_t k = 0; k < is.records.size(); ++k) {
        if (is.records[k] == was.records[k])
            continue;
        // A record that also differs after its status byte is reported as a problem and does not
        // appear among the changes.
        if (is.records[k].substr(kDeliveryStatusOffset + 1) !=
            was.records[k].substr(kDeliveryStatusOffset + 1)) {
            walk.problems.push_back("record " + std::to_string(k + 1) +
                                    " changed beyond its delivery status");
            continue;
        }
        walk.changes.push_back(
            {k + 1, RequestRecord::decode(was.records[k]), RequestRecord::decode(is.records[k])});
    }
    return walk;
}

std::optional<std::string> changedOutsideUsersSysFields(std::string_view before, std::string_view after) {
    if (after.size() != before.size())
        return "USERS.SYS changed its length";
    // Stops at the first stray byte, so the message names the lowest offset.
    for (std::size_t offset = 0; offset < before.size(); ++offset) {
        if (!kit::isUsersSysField(offset) && after[offset] != before[offset])
            return "USERS.SYS changed outside its fields, at offset " + std::to_string(offset);
    }
    return std::nullopt;
}

std::vector<std::string> packetCopyProblems(
    const std::map<std::string, std::string, std::less<>>& written, const std::vector<RequestRecord>& records,
    const std::function<const std::string*(std::string_view storedPath)>& downloadFile) {
    std::vector<std::string> problems;
    for (const auto& file : written) {
        const std::string& name = file.first;
        if (name == kAttachedListFile || name == kSessionTextFile)
            continue;
        // Names must match exactly, letter case included, once the blanks around the record's name
        // are trimmed. When several deliverable records share a name, the first one supplies the
        // source path.
        auto record = std::find_if(records.begin(), records.end(), [&](const RequestRecord& candidate) {
            const bool deliverable =
                candidate.state == RequestState::accepted || candidate.state == RequestState::acceptedFree;
            return deliverable && trimBoth(candidate.fileName) == name;
        });
        if (record == records.end()) {
            problems.push_back(name + " is a copy of no deliverable request");
            continue;
        }
        const std::string* source = downloadFile(trimBoth(record->fullPath));
        // A source that cannot be found counts as a partial copy too, since there is nothing to
        // prove the copy whole.
        if (source == nullptr || *source != file.second)
            problems.push_back(name + " is a partial copy");
    }
    return problems;
}

}  // namespace vkfreq::testing
