#include "records/request_list.h"

#include <algorithm>
#include <utility>

#include "records/first_requests.h"
#include "session/session_context.h"
#include "text/text.h"

namespace vkfreq {

using namespace request_list;

namespace {

bool isPadding(char c) {
    return c == kBlank || c == kNul;
}

constexpr auto kHeaderLength = static_cast<std::int32_t>(kHeaderSize);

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
    RequestRecord record;
    record.decodeFrom(bytes);
    return record;
}

void RequestRecord::decodeFrom(std::string_view bytes) {
    std::string padded;
    if (bytes.size() < kRecordSize) {
        padded.assign(bytes);
        padded.resize(kRecordSize, kNul);
        bytes = padded;
    }
    deliveryStatus = static_cast<DeliveryStatus>(static_cast<unsigned char>(bytes[kDeliveryStatusOffset]));
    state = static_cast<RequestState>(static_cast<unsigned char>(bytes[kStateOffset]));
    conference = unpackInt16(bytes.substr(kConferenceOffset, 2));
    fileName.assign(bytes.substr(kFileNameOffset, kFileNameWidth));
    fullPath.assign(bytes.substr(kFullPathOffset, kFullPathWidth));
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

RequestList::RequestList(OpenFile file) : file_(std::move(file)) {}
RequestList::~RequestList() = default;
RequestList::RequestList(RequestList&&) noexcept = default;
RequestList& RequestList::operator=(RequestList&&) noexcept = default;

bool RequestList::readBlock(std::int32_t first, std::int32_t last, Block& block) {
    // 64 KiB a read: a long list costs few reads and little memory.
    constexpr std::int32_t kBlockRecords = 512;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min(kBlockRecords, last - first + 1)) * kRecordSize;
    if (wanted > block.size) {
        block.room = std::make_unique_for_overwrite<char[]>(wanted);
        block.size = wanted;
    }
    file_.seekTo(recordOffset(first));
    const std::size_t got = file_.readBlock(block.room.get(), wanted);
    block.bytes = std::string_view(block.room.get(), got - got % kRecordSize);
    return got == wanted;
}

FirstRequests* RequestList::kept() {
    if (kept_ || !isOpen())
        return kept_.get();
    // An open list holds its header, so a shorter length is one that could
    // not be had.
    const std::int32_t length = file_.fileLength();
    if (length < kHeaderLength)
        return nullptr;
    auto kept = std::make_unique<FirstRequests>();
    kept->reserve(static_cast<std::size_t>(wholeRecords(length)));
    if (!forEachWholeRecord(1, wholeRecords(length), [&](std::string_view record, std::int32_t) {
            kept->add(record);
            return true;
        })) {
        return nullptr;
    }
    kept_ = std::move(kept);
    return kept_.get();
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

// Written on the record grid rather than at the end of the file: a piece left
// by an earlier short write is overwritten instead of shifting every later
// record.
bool RequestList::appendRecord(const RequestRecord& record) {
    if (!isOpen())
        return false;
    const std::string bytes = record.encode();
    if (FirstRequests* list = kept()) {
        file_.seekTo(recordOffset(list->count() + 1));
        if (!file_.writeBlock(bytes))
            return false;
        list->add(bytes);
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
    FirstRequests* list = kept();
    if (list == nullptr)
        return 0;
    return list->first(packInt16(conference), fullPath,
                       [&](std::int32_t from, auto visit) { return forEachWholeRecord(from, visit); });
}

std::int32_t findDuplicateRequest(RequestList& list, std::int16_t conference, std::string_view fullPath) {
    return list.firstRequest(conference, fullPath);
}

}  // namespace vkfreq
