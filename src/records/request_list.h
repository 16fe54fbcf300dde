// The request list VK-FREQS.LST: the caller's name, then one 128-byte record
// per request. It carries the requests from intake to delivery to completion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "text/textio.h"

namespace vkfreq {

inline constexpr std::string_view kRequestListFile = "VK-FREQS.LST";

namespace request_list {
inline constexpr std::size_t kHeaderSize = 25;
inline constexpr std::size_t kRecordSize = 128;
inline constexpr std::size_t kDeliveryStatusOffset = 0;
inline constexpr std::size_t kStateOffset = 1;
inline constexpr std::size_t kConferenceOffset = 2;
inline constexpr std::size_t kFileNameOffset = 4;
inline constexpr std::size_t kFileNameWidth = 12;
inline constexpr std::size_t kFullPathOffset = 16;
inline constexpr std::size_t kFullPathWidth = 112;

constexpr std::int64_t recordOffset(std::int32_t number) {  // number counts from 1
    return static_cast<std::int64_t>(kHeaderSize) + static_cast<std::int64_t>(kRecordSize) * (number - 1);
}
}  // namespace request_list

// Set once by intake. Other values may stand in a file; they are kept as read.
enum class RequestState : std::uint8_t {
    ignored = 0,
    conferenceOutOfRange = 1,
    downloadPathNotAvailable = 2,
    fileNotFound = 3,
    insufficientSecurity = 4,
    duplicateRequest = 5,
    acceptedFree = 254,
    accepted = 255,
};

// Intake accepted the request: delivery delivers its file whenever the file is
// still there.
constexpr bool isDeliverable(RequestState state) {
    return state == RequestState::accepted || state == RequestState::acceptedFree;
}
// The file counts against the caller's byte allowance: delivery keeps it
// within what is left and completion adds its size to the caller's counters.
// A free one (acceptedFree) does neither.
constexpr bool isCharged(RequestState state) {
    return state == RequestState::accepted;
}

enum class DeliveryStatus : std::uint8_t {
    pending = 0,
    included = 1,
    completed = 2,
    refused = 255,
};

struct RequestRecord {
    DeliveryStatus deliveryStatus = DeliveryStatus::refused;
    RequestState state = RequestState::ignored;
    std::int16_t conference = 0;
    std::string fileName;  // 12 characters as stored, blank padded
    std::string fullPath;  // 112 characters as stored, blank padded

    // Decodes 128 bytes (missing ones count as NUL).
    static RequestRecord decode(std::string_view bytes);
    // The 128 bytes: texts left-aligned, cut or filled with blanks.
    std::string encode() const;
};

// Whose list it is, as read from its header.
enum class ListOwner { caller, otherCaller, nobody };

// The header as the open list holds it, or nullopt when bytes it holds could
// not be read: a passing fault must never pass for another caller's list.
std::optional<std::string> readListHeader(OpenFile& file);
// Intake's rule: the header is exactly `ownerName` filled to 25 characters.
bool headerHeldBy(std::string_view header, std::string_view ownerName);
// The rule of delivery and completion: the header and the caller's name
// are equal after trimming both on the right.
bool headerNamesUser(std::string_view header, std::string_view userName);

class RequestList {
public:
    // Opens the list for intake (created when missing). An empty file gets
    // `ownerName` as header; a file whose header differs is emptied and
    // restarted. nullopt when the list cannot be opened or its header cannot
    // be read: it then names nobody and must be left alone. A blank
    // `ownerName` names no caller: nullopt, and the list is not opened.
    static std::optional<RequestList> openForIntake(platform::Host& host, std::string_view ownerName);
    // Opens the list for delivery and completion, without touching it.
    static RequestList openForWalk(platform::Host& host);
    // Opens the list read-only and shared, for a tool that must not disturb
    // a running mode; it may not be open.
    static RequestList openForReading(platform::Host& host);

    // For delivery and completion: the header and the caller's name compared
    // after trimming both on the right. A blank name owns no list: nobody.
    ListOwner owner(std::string_view userName);
    // For intake: true when the header is exactly `ownerName` filled to 25
    // characters; intake empties a list that holds any other header.
    bool isHeldBy(std::string_view ownerName);

    std::int32_t recordCount();
    // Record `number` (from 1).
    RequestRecord readRecord(std::int32_t number);
    // Every whole record, read in one operation.
    std::vector<RequestRecord> readAllRecords();
    // The records a walk of delivery or completion visits, read in one
    // operation: the whole records up to the list's end, which is the end of
    // the file or a record that begins with a Ctrl-Z. The first record is
    // taken before the end test, so it counts whatever its first byte.
    std::vector<RequestRecord> readRecordsUpToEnd();
    // Writes the record on its place after the last whole record.
    bool appendRecord(const RequestRecord& record);
    bool rewriteRecord(std::int32_t number, const RequestRecord& record);
    // The number (from 1) of the first whole record that holds the conference
    // and, after trimRight of its stored path, exactly `fullPath`; 0 for none.
    std::int32_t firstRequest(std::int16_t conference, std::string_view fullPath);

    bool isOpen() const { return file_.isOpen(); }
    void close() { file_.close(); }

private:
    // What the run keeps of the list once it has read it: no other process
    // changes a list that is open without sharing, so the records change only
    // with this run's own appends.
    class Kept {
    public:
        explicit Kept(std::string records);
        std::int32_t count() const {
            return static_cast<std::int32_t>(records_.size() / request_list::kRecordSize);
        }
        void append(const std::string& record);
        // The number of the first record that holds the conference's two
        // bytes and the path; 0 for none.
        std::int32_t first(std::string_view conference, std::string_view path) const;

    private:
        void index(std::size_t record);

        std::string records_;  // the whole records, as the list holds them
        // Open addressing by the hash of each record's request: record
        // number + 1, 0 for a free slot; at most half full.
        std::vector<std::uint32_t> slots_;
    };

    explicit RequestList(OpenFile file) : file_(std::move(file)) {}
    // The kept records, read when first needed; nullptr while the list cannot
    // be read whole (a failed read is never kept).
    Kept* kept();

    OpenFile file_;
    std::optional<Kept> kept_;
};

// The duplicate rule of intake: the number (from 1) of the first record
// already in the list that holds the same conference and path, 0 when none
// does.
std::int32_t findDuplicateRequest(RequestList& list, std::int16_t conference, std::string_view fullPath);

}  // namespace vkfreq
