// The request list VK-FREQS.LST: the caller's name, then one 128-byte record
// per request. It carries the requests from intake to delivery to completion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "text/text.h"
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

// The requests of paths no longer than a name that intake keeps in memory
// (see FirstRequests).
inline constexpr std::size_t kShortRequestsKept = std::size_t{1} << 18;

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
    // The same over this record, in the room its texts already have: a walk
    // decodes record after record into one.
    void decodeFrom(std::string_view bytes);
    // The 128 bytes: texts left-aligned, cut or filled with blanks.
    std::string encode() const;
};

class FirstRequests;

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
    // a running mode; it may not be open. A tool asks the duplicate rule of
    // the records intake refused as duplicates, which intake asked it of
    // too, so its memory of requests keeps what intake's keeps.
    static RequestList openForReading(platform::Host& host);
    ~RequestList();
    RequestList(RequestList&& other) noexcept;
    RequestList& operator=(RequestList&& other) noexcept;

    // For delivery and completion: the header and the caller's name compared
    // after trimming both on the right. A blank name owns no list: nobody.
    ListOwner owner(std::string_view userName);
    // For intake: true when the header is exactly `ownerName` filled to 25
    // characters; intake empties a list that holds any other header.
    bool isHeldBy(std::string_view ownerName);

    std::int32_t recordCount();
    // Record `number` (from 1).
    RequestRecord readRecord(std::int32_t number);
    // Calls visit(record, number) for the records a walk of delivery or
    // completion visits, in list order, until it returns false: the whole
    // records up to the list's end, which is the end of the file or a record
    // that begins with a Ctrl-Z. The first record is taken before the end
    // test, so it counts whatever its first byte. Records are read a block
    // at a time, so a list of any length takes a block of memory; a read that
    // fails or comes short ends the walk after the records it gave.
    template <class Visit>
    void walk(Visit&& visit) {
        RequestRecord record;
        forEachWalkedRecord([&](std::string_view bytes, std::int32_t number) {
            record.decodeFrom(bytes);
            return visit(std::as_const(record), number);
        });
    }
    // The same for the records of the walk whose delivery status is
    // `status`; the others are passed undecoded.
    template <class Visit>
    void walk(DeliveryStatus status, Visit&& visit) {
        RequestRecord record;
        forEachWalkedRecord([&](std::string_view bytes, std::int32_t number) {
            if (bytes[request_list::kDeliveryStatusOffset] != static_cast<char>(status))
                return true;
            record.decodeFrom(bytes);
            return visit(std::as_const(record), number);
        });
    }
    // Writes the record on its place after the last whole record.
    bool appendRecord(const RequestRecord& record);
    bool rewriteRecord(std::int32_t number, const RequestRecord& record);
    // The number (from 1) of the first whole record that holds the conference
    // and, after trimRight of its stored path, exactly `fullPath`; 0 for none.
    std::int32_t firstRequest(std::int16_t conference, std::string_view fullPath);

    bool isOpen() const { return file_.isOpen(); }
    void close() { file_.close(); }

    // Calls visit(bytes, number) for each whole record from number `first`
    // on, the 128 bytes as the list holds them, until it returns false; false
    // when a read failed or came short before the last record.
    template <class Visit>
    bool forEachWholeRecord(std::int32_t first, Visit&& visit) {
        return forEachWholeRecord(first, recordCount(), visit);
    }
    // The same up to record `last`.
    template <class Visit>
    bool forEachWholeRecord(std::int32_t first, std::int32_t last, Visit&& visit) {
        Block block;
        for (std::int32_t number = first; number <= last;) {
            const bool whole = readBlock(number, last, block);
            for (std::size_t at = 0; at < block.bytes.size(); at += request_list::kRecordSize, ++number) {
                if (!visit(block.bytes.substr(at, request_list::kRecordSize), number))
                    return true;
            }
            if (!whole)
                return false;
        }
        return true;
    }

private:
    // The bytes of each record a walk visits, up to the list's end.
    template <class Visit>
    void forEachWalkedRecord(Visit&& visit) {
        forEachWholeRecord(1, [&](std::string_view bytes, std::int32_t number) {
            // No mode writes a status of Ctrl-Z's value.
            if (number > 1 && bytes[request_list::kDeliveryStatusOffset] == kEndOfText)
                return false;
            return visit(bytes, number);
        });
    }
    explicit RequestList(OpenFile file);
    // Room for a block of records, left unzeroed: every byte is read before
    // it is looked at.
    struct Block {
        std::unique_ptr<char[]> room;
        std::size_t size = 0;
        std::string_view bytes;  // the whole records read
    };
    // Reads the whole records from `first` up to `last`, as many as a block
    // holds; true when it read every record it asked for.
    bool readBlock(std::int32_t first, std::int32_t last, Block& block);
    // What intake keeps of the list, read when first needed; nullptr while
    // the list cannot be read whole (a failed read is never kept). No other
    // process changes a list that is open without sharing, so its requests
    // change only with this run's own appends.
    FirstRequests* kept();

    OpenFile file_;
    std::unique_ptr<FirstRequests> kept_;
};

// The duplicate rule of intake: the number (from 1) of the first record
// already in the list that holds the same conference and path, 0 when none
// does.
std::int32_t findDuplicateRequest(RequestList& list, std::int16_t conference, std::string_view fullPath);

}  // namespace vkfreq
