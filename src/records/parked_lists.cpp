#include "records/parked_lists.h"

#include <algorithm>
#include <cstdint>

#include "session/node_file.h"
#include "text/text.h"

namespace vkfreq {

using namespace request_list;

namespace {

constexpr std::string_view kSlotPrefix = ".P";
constexpr std::size_t kHashDigits = 8;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// Records read at once when a list is searched for one that waits.
constexpr std::size_t kRecordsPerRead = 256;

// 32-bit FNV-1a: the same on every system and build, as names on a disk
// that several nodes share must be.
std::uint32_t headerHash(std::string_view header) {
    std::uint32_t hash = 2166136261u;
    for (char c : header) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

std::string hashDigits(std::string_view header) {
    std::string digits(kHashDigits, '0');
    std::uint32_t hash = headerHash(header);
    for (std::size_t k = kHashDigits; k-- > 0; hash >>= 4) digits[k] = kHexDigits[hash & 0xFu];
    return digits;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// True unless every whole record of the list is known to wait for nothing: a
// list that cannot be read whole is kept.
bool holdsWaitingRequest(OpenFile& list, std::string_view header) {
    if (header.size() < kHeaderSize)
        return false;
    // The file holds the header read from it: a shorter length is one that
    // could not be had.
    const std::int64_t length = list.fileLength();
    if (length < static_cast<std::int64_t>(kHeaderSize))
        return true;
    std::int64_t offset = recordOffset(1);
    while (offset + static_cast<std::int64_t>(kRecordSize) <= length) {
        const auto records =
            std::min<std::int64_t>(static_cast<std::int64_t>(kRecordsPerRead),
                                   (length - offset) / static_cast<std::int64_t>(kRecordSize));
        list.seekTo(offset);
        std::string bytes;
        if (!list.appendExactly(bytes, static_cast<std::size_t>(records) * kRecordSize))
            return true;
        for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
            const auto state =
                static_cast<RequestState>(static_cast<unsigned char>(bytes[at + kStateOffset]));
            const auto status =
                static_cast<DeliveryStatus>(static_cast<unsigned char>(bytes[at + kDeliveryStatusOffset]));
            if (parked_list::waitsForCaller(state, status))
                return true;
        }
        offset += records * static_cast<std::int64_t>(kRecordSize);
    }
    return false;
}

}  // namespace

namespace parked_list {

std::string fileName(std::string_view header, int slot) {
    return hashDigits(header) + std::string(kSlotPrefix) + static_cast<char>('0' + slot / 10) +
           static_cast<char>('0' + slot % 10);
}

std::string filePattern(std::string_view header) {
    return hashDigits(header) + std::string(kSlotPrefix) + "*";
}

bool isParkedName(std::string_view name) {
    constexpr std::size_t kLength = kHashDigits + 4;
    if (name.size() != kLength || !std::all_of(name.begin(), name.begin() + kHashDigits, isHexDigit))
        return false;
    const std::string suffix = upperCase(name.substr(kHashDigits));
    if (!suffix.starts_with(kSlotPrefix) || !isDigit(suffix[2]) || !isDigit(suffix[3]))
        return false;
    return (suffix[2] - '0') * 10 + (suffix[3] - '0') < kSlots;
}

bool waitsForCaller(RequestState state, DeliveryStatus status) {
    const bool accepted = state == RequestState::accepted || state == RequestState::acceptedFree;
    return accepted && (status == DeliveryStatus::pending || status == DeliveryStatus::included);
}

}  // namespace parked_list

std::string parkDirectoryNamed(std::string_view value) {
    std::string directory(value);
    // A name is joined to it as it stands: without a separator at its end,
    // the lists would be files beside the directory.
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/' && directory.back() != ':')
        directory += '\\';
    return directory;
}

std::string parkDirectory(platform::Host& host) {
    return parkDirectoryNamed(host.environmentValue(kParkVariable));
}

ParkedLists::ParkedLists(platform::Host& host, const SessionContext& context)
    : host_(host), ownerName_(ownerName(context)), userName_(context.userName) {
    if (namesCaller(context.userName))
        directory_ = parkDirectory(host);
}

bool ParkedLists::mayHoldCallersList() {
    return !directory_.empty() && host_.fileExists(directory_ + parked_list::filePattern(ownerName_));
}

bool ParkedLists::takeBackCallersList(OwnerRule rule) {
    if (directory_.empty())
        return true;
    switch (setAsideOtherCallersList(rule, true)) {
        case NodeList::callers:
        case NodeList::left:
            return true;
        case NodeList::none:
        case NodeList::setAside:
            break;
    }
    return bringBack();
}

void ParkedLists::parkOtherCallersList() {
    if (!directory_.empty())
        setAsideOtherCallersList(OwnerRule::trimmed, false);
}

ParkedLists::NodeList ParkedLists::setAsideOtherCallersList(OwnerRule rule, bool removeUnwaited) {
    // A list that exists but cannot be held (another run has it, or it is
    // refused for now) names nobody, and is left alone.
    if (!host_.fileExists(kRequestListFile))
        return NodeList::none;
    OpenFile list(host_, kRequestListFile, platform::OpenMode::movable, false);
    if (!list.isOpen())
        return NodeList::left;
    const std::optional<std::string> header = readListHeader(list);
    if (!header)
        return NodeList::left;
    const bool callers =
        rule == OwnerRule::exact ? headerHeldBy(*header, ownerName_) : headerNamesUser(*header, userName_);
    if (callers)
        return NodeList::callers;
    if (holdsWaitingRequest(list, *header))
        return park(list, *header) ? NodeList::setAside : NodeList::left;
    if (!removeUnwaited)
        return NodeList::left;
    // The mode would empty it or delete it; removed while it is held, so the
    // caller's own can take its name.
    list.closeAndRemove();
    return NodeList::setAside;
}

bool ParkedLists::park(OpenFile& list, std::string_view header) {
    for (int slot = 0; slot < parked_list::kSlots; ++slot) {
        const std::string name = directory_ + parked_list::fileName(header, slot);
        if (list.moveTo(name))
            return true;
        // The name is another list's: the next one. Any other failure, such as
        // a park that cannot be written, ends the try.
        if (!host_.fileExists(name))
            return false;
    }
    return false;
}

bool ParkedLists::bringBack() {
    if (!mayHoldCallersList())
        return false;
    // Of the caller's lists (left on two nodes at once, each was parked), the
    // one written least recently: the other came back last time.
    OpenFile chosen;
    for (int slot = 0; slot < parked_list::kSlots; ++slot) {
        const std::string name = directory_ + parked_list::fileName(ownerName_, slot);
        if (!host_.fileExists(name))
            continue;
        // In use: another node is bringing it back.
        OpenFile candidate(host_, name, platform::OpenMode::movable, false);
        if (!candidate.isOpen())
            continue;
        const std::optional<std::string> header = readListHeader(candidate);
        if (!header || !headerHeldBy(*header, ownerName_))
            continue;
        const std::optional<platform::FileIdentity> was = chosen.identity();
        const std::optional<platform::FileIdentity> is = candidate.identity();
        if (!chosen.isOpen() || (was && is && is->modified < was->modified))
            chosen = std::move(candidate);
    }
    return chosen.moveTo(kRequestListFile);
}

}  // namespace vkfreq
