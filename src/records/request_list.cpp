#include "records/request_list.h"

#include <algorithm>
#include <utility>

#include "platform/text_hash.h"
#include "session/session_context.h"
#include "text/text.h"

namespace vkfreq {

using namespace request_list;

namespace {

bool isPadding(char c) {
    return c == kBlank || c == kNul;
}

std::size_t requestHash(std::string_view conference, std::string_view path) {
    return static_cast<std::size_t>(
        platform::hashText(path) ^
        (static_cast<unsigned char>(conference[0]) * 257u + static_cast<unsigned char>(conference[1])));
}

std::string_view conferenceOf(std::string_view record) {
    return record.substr(kConferenceOffset, 2);
}
std::string_view pathOf(std::string_view record) {
    return trimmedRight(record.substr(kFullPathOffset, kFullPathWidth));
}

constexpr auto kHeaderLength = static_cast<std::int32_t>(kHeaderSize);
// The records a run is likely to append to a list of `records`, which the
// kept list has room for: a run's requests are mostly fewer than the list's
// records, and a short list gets a few dozen.
std::size_t roomForRequests(std::size_t records) {
    return std::max<std::size_t>(32, records / 2);
}

// The records a list of `length` bytes holds; a trailing piece is none.
std::int32_t wholeRecords(std::int32_t length) {
    if (length < kHeaderLength)
        return 0;
    return (length - kHeaderLength) / static_cast<std::int32_t>(kRecordSize);
}

}  // namespace

std::optional<std::string> readListHeader(OpenFile& file) {
    file.seekTo(0);
    std::string header = file.readBytes(kHeaderSize);
    if (header.size() < kHeaderSize && static_cast<std::size_t>(file.fileLength()) > header.size()) {
        return std::nullopt;
    }
    return header;
}

bool headerHeldBy(std::string_view header, std::string_view ownerName) {
    return header == fixedWidth(ownerName, kHeaderSize);
}

bool headerNamesUser(std::string_view header, std::string_view userName) {
    return trimRight(header) == trimRight(userName);
}

RequestRecord RequestRecord::decode(std::string_view bytes) {
    std::string padded;
    if (bytes.size() < kRecordSize) {
        padded.assign(bytes);
        padded.resize(kRecordSize, kNul);
        bytes = padded;
    }
    RequestRecord record;
    record.deliveryStatus =
        static_cast<DeliveryStatus>(static_cast<unsigned char>(bytes[kDeliveryStatusOffset]));
    record.state = static_cast<RequestState>(static_cast<unsigned char>(bytes[kStateOffset]));
    record.conference = unpackInt16(bytes.substr(kConferenceOffset, 2));
    record.fileName.assign(bytes.substr(kFileNameOffset, kFileNameWidth));
    record.fullPath.assign(bytes.substr(kFullPathOffset, kFullPathWidth));
    return record;
}

std::string RequestRecord::encode() const {
    // Made in place: intake encodes a record for every request.
    std::string bytes(kRecordSize, kBlank);
    bytes[kDeliveryStatusOffset] = static_cast<char>(deliveryStatus);
    bytes[kStateOffset] = static_cast<char>(state);
    const auto bits = static_cast<std::uint16_t>(conference);
    bytes[kConferenceOffset] = static_cast<char>(bits & 0xFFu);
    bytes[kConferenceOffset + 1] = static_cast<char>(bits >> 8);
    const std::string_view name = std::string_view(fileName).substr(0, kFileNameWidth);
    const std::string_view path = std::string_view(fullPath).substr(0, kFullPathWidth);
    bytes.replace(kFileNameOffset, name.size(), name);
    bytes.replace(kFullPathOffset, path.size(), path);
    return bytes;
}

std::optional<RequestList> RequestList::openForIntake(platform::Host& host, std::string_view ownerName) {
    // Not even opened: opening would create a list for nobody.
    if (!namesCaller(ownerName))
        return std::nullopt;
    OpenFile file(host, kRequestListFile, platform::OpenMode::update, false);
    if (!file.isOpen())
        return std::nullopt;
    std::optional<std::string> header = readListHeader(file);
    if (!header)
        return std::nullopt;
    if (headerHeldBy(*header, ownerName))
        return RequestList(std::move(file));
    // An empty file is started; one that names anybody else is emptied first,
    // so that the previous caller's records are gone.
    if (!header->empty() && !file.truncateTo(0))
        return std::nullopt;
    file.seekTo(0);
    if (!file.writeBlock(fixedWidth(ownerName, kHeaderSize)))
        return std::nullopt;
    return RequestList(std::move(file));
}

RequestList RequestList::openForWalk(platform::Host& host) {
    return RequestList(OpenFile(host, kRequestListFile, platform::OpenMode::update, false));
}

RequestList RequestList::openForReading(platform::Host& host) {
    return RequestList(OpenFile(host, kRequestListFile, platform::OpenMode::readOnly, true));
}

bool RequestList::isHeldBy(std::string_view ownerName) {
    std::optional<std::string> header = readListHeader(file_);
    return header && headerHeldBy(*header, ownerName);
}

ListOwner RequestList::owner(std::string_view userName) {
    if (!isOpen() || !namesCaller(userName))
        return ListOwner::nobody;
    std::optional<std::string> header = readListHeader(file_);
    if (!header)
        return ListOwner::nobody;
    return headerNamesUser(*header, userName) ? ListOwner::caller : ListOwner::otherCaller;
}

RequestList::Kept::Kept(std::string records) : records_(std::move(records)) {
    std::size_t size = 16;
    const auto whole = static_cast<std::size_t>(count());
    while (size < 2 * (whole + roomForRequests(whole))) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t k = 0; k < whole; ++k) index(k);
}

void RequestList::Kept::index(std::size_t record) {
    const std::string_view bytes = std::string_view(records_).substr(record * kRecordSize, kRecordSize);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = requestHash(conferenceOf(bytes), pathOf(bytes)) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(record + 1);
}

void RequestList::Kept::append(const std::string& record) {
    records_ += record;
    if (2 * static_cast<std::size_t>(count()) > slots_.size()) {
        *this = Kept(std::move(records_));
        return;
    }
    index(static_cast<std::size_t>(count()) - 1);
}

std::int32_t RequestList::Kept::first(std::string_view conference, std::string_view path) const {
    const std::size_t mask = slots_.size() - 1;
    std::uint32_t first = 0;
    for (std::size_t slot = requestHash(conference, path) & mask; slots_[slot] != 0;
         slot = (slot + 1) & mask) {
        const std::uint32_t number = slots_[slot];
        const std::string_view bytes =
            std::string_view(records_).substr((number - 1) * kRecordSize, kRecordSize);
        if ((first == 0 || number < first) && conferenceOf(bytes) == conference && pathOf(bytes) == path)
            first = number;
    }
    return static_cast<std::int32_t>(first);
}

RequestList::Kept* RequestList::kept() {
    if (kept_ || !isOpen())
        return kept_ ? &*kept_ : nullptr;
    // An open list holds its header, so a shorter length is one that could
    // not be had.
    const std::int32_t length = file_.fileLength();
    if (length < kHeaderLength)
        return nullptr;
    file_.seekTo(recordOffset(1));
    const std::size_t size = static_cast<std::size_t>(wholeRecords(length)) * kRecordSize;
    // Room for a run's requests too, so that appending seldom moves them.
    std::string records;
    records.reserve(size + roomForRequests(size / kRecordSize) * kRecordSize);
    if (!file_.appendExactly(records, size))
        return nullptr;
    kept_.emplace(std::move(records));
    return &*kept_;
}

std::int32_t RequestList::recordCount() {
    if (kept_)
        return kept_->count();
    return wholeRecords(file_.fileLength());
}

RequestRecord RequestList::readRecord(std::int32_t number) {
    if (number < 1)
        return RequestRecord::decode({});
    file_.seekTo(recordOffset(number));
    return RequestRecord::decode(file_.readBytes(kRecordSize));
}

std::vector<RequestRecord> RequestList::readAllRecords() {
    std::vector<RequestRecord> records;
    std::int32_t count = recordCount();
    if (count <= 0)
        return records;
    file_.seekTo(recordOffset(1));
    std::string bytes = file_.readBytes(static_cast<std::size_t>(count) * kRecordSize);
    std::size_t whole = bytes.size() / kRecordSize;
    records.reserve(whole);
    for (std::size_t k = 0; k < whole; ++k) {
        records.push_back(
            RequestRecord::decode(std::string_view(bytes).substr(k * kRecordSize, kRecordSize)));
    }
    return records;
}

std::vector<RequestRecord> RequestList::readRecordsUpToEnd() {
    std::vector<RequestRecord> records = readAllRecords();
    // No mode writes a status of Ctrl-Z's value: a record that begins with
    // one is where the list ends, as every text ends at a Ctrl-Z.
    auto end = std::find_if(
        records.begin() + (records.empty() ? 0 : 1), records.end(),
        [](const RequestRecord& record) { return static_cast<char>(record.deliveryStatus) == kEndOfText; });
    records.erase(end, records.end());
    return records;
}

// Written on the record grid rather than at the end of the file: a piece left
// by an earlier short write is overwritten instead of shifting every later
// record.
bool RequestList::appendRecord(const RequestRecord& record) {
    if (!isOpen())
        return false;
    const std::string bytes = record.encode();
    if (Kept* list = kept()) {
        file_.seekTo(recordOffset(list->count() + 1));
        if (!file_.writeBlock(bytes))
            return false;
        list->append(bytes);
        return true;
    }
    // The records could not be read: the place follows from the length. An
    // open list holds its header, so a shorter length is one that could not
    // be had: the grid place it gives would be the first record's.
    const std::int32_t length = file_.fileLength();
    if (length < kHeaderLength)
        return false;
    file_.seekTo(recordOffset(wholeRecords(length) + 1));
    return file_.writeBlock(bytes);
}

bool RequestList::rewriteRecord(std::int32_t number, const RequestRecord& record) {
    if (!isOpen() || number < 1)
        return false;
    // The record may name another request now: the kept ones are read again
    // when next needed.
    kept_.reset();
    file_.seekTo(recordOffset(number));
    return file_.writeBlock(record.encode());
}

std::int32_t RequestList::firstRequest(std::int16_t conference, std::string_view fullPath) {
    // A path that ends in padding, or that is too long to be stored whole,
    // equals no stored one.
    if (fullPath.size() > kFullPathWidth || (!fullPath.empty() && isPadding(fullPath.back())))
        return 0;
    // A list that cannot be read holds no record the run can match.
    Kept* list = kept();
    return list == nullptr ? 0 : list->first(packInt16(conference), fullPath);
}

std::int32_t findDuplicateRequest(RequestList& list, std::int16_t conference, std::string_view fullPath) {
    return list.firstRequest(conference, fullPath);
}

}  // namespace vkfreq
