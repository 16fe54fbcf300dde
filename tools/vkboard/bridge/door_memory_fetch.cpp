#include "bridge/door_memory_fetch.h"

#include <algorithm>
#include <array>

#include "platform/forwarding_host.h"
#include "session/door_interface.h"
#include "text/text.h"

namespace vkfreq::tool::bridge {
namespace {

// The words and strings vkfreq reads; protocol k's strings follow from
// string 372 (its letter minus 64).
constexpr int kHighestWord =
    std::max({kStringTableSegmentWord, door::kNodeNumberWord, door::kUserSecurityWord,
              door::kTransferRateWord, door::kMinutesLeftWord});
constexpr std::array<int, 7> kStrings = {door::kDoorHomeDirString,   door::kPacketWorkDirString,
                                         door::kEstimateLowerString, door::kEstimateUpperString,
                                         door::kCallerNameString,    door::kProtocolLetterString,
                                         door::kBbsIdString};
constexpr int kProtocolLetterBase = 64;
// An 8086 reaches no byte past FFFF:FFFF.
constexpr std::uint32_t kReach = 0xFFFFu * kParagraphSize + 0xFFFF;
// Each range stays within one segment of the DOS side.
constexpr std::uint32_t kLargestRange = 0x8000;

// The image as fetched so far; bytes not fetched are 0, as in the image
// vkfreq will read.
class MemoryImage {
public:
    // Notes the bytes at [address, address + count) that are not yet
    // fetched and that the DOS side can reach.
    void want(std::uint64_t address, std::uint64_t count) {
        // Past its reach the DOS side has nothing to send; within it every
        // address fits a size of any system.
        const std::uint64_t reachEnd = std::uint64_t{kReach} + 1;
        if (address >= reachEnd)
            return;
        const auto end = static_cast<std::size_t>(std::min(address + count, reachEnd));
        for (auto at = static_cast<std::size_t>(address); at < end;) {
            if (at < fetched_.size() && fetched_[at]) {
                ++at;
                continue;
            }
            std::size_t stop = at;
            while (stop < end && stop - at < kLargestRange && !(stop < fetched_.size() && fetched_[stop]))
                ++stop;
            wanted_.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(stop - at)});
            markFetched(at, stop);
            at = stop;
        }
    }
    // Fetches what was wanted; false when the line failed or the limit is
    // passed.
    bool fetchWanted(const MemoryReader& read, FetchedMemory& result) {
        while (!wanted_.empty()) {
            std::vector<MemoryRange> ranges;
            std::vector<std::uint32_t> addresses;
            std::size_t total = 0;
            while (!wanted_.empty() && ranges.size() < frame::kMaxRanges &&
                   total + wanted_.front().count <= frame::kMaxMemoryAnswer) {
                const Piece piece = wanted_.front();
                wanted_.erase(wanted_.begin());
                const auto segment =
                    static_cast<std::uint16_t>(std::min<std::uint32_t>(piece.address / 16, 0xFFFF));
                ranges.push_back({segment, static_cast<std::uint16_t>(piece.address - segment * 16u),
                                  static_cast<std::uint16_t>(piece.count)});
                addresses.push_back(piece.address);
                total += piece.count;
            }
            result.bytesFetched += total;
            ++result.exchanges;
            if (result.bytesFetched > kMaxFetchedMemory)
                return false;
            const std::optional<std::string> bytes = read(ranges);
            if (!bytes || bytes->size() != total)
                return false;
            std::size_t from = 0;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                const std::size_t end = addresses[i] + std::size_t{ranges[i].count};
                if (image_.size() < end)
                    image_.resize(end, '\0');
                image_.replace(addresses[i], ranges[i].count, *bytes, from, ranges[i].count);
                from += ranges[i].count;
            }
        }
        return true;
    }
    bool nothingWanted() const { return wanted_.empty(); }
    const std::string& bytes() const { return image_; }

private:
    struct Piece {
        std::uint32_t address;
        std::uint32_t count;
    };
    void markFetched(std::size_t from, std::size_t to) {
        if (fetched_.size() < to)
            fetched_.resize(to, false);
        std::fill(fetched_.begin() + static_cast<std::ptrdiff_t>(from),
                  fetched_.begin() + static_cast<std::ptrdiff_t>(to), true);
    }

    std::string image_;
    std::vector<bool> fetched_;
    std::vector<Piece> wanted_;
};

// Serves the image to the program's reader of the interface.
class ImageHost : public platform::ForwardingHost {
public:
    ImageHost(platform::Host& inner, const std::string& image) : ForwardingHost(inner), image_(image) {}
    std::optional<std::string> readDoorMemory(std::uint32_t address, std::size_t count) override {
        return address < image_.size() ? image_.substr(address, count) : std::string();
    }

private:
    const std::string& image_;
};

std::uint64_t addressOf(std::uint16_t segment, std::uint64_t offset) {
    return std::uint64_t{segment} * kParagraphSize + offset;
}

// Notes every byte that the walks of the strings vkfreq reads take, as far
// as the image fetched so far leads them.
void wantStrings(platform::Host& host, std::uint16_t segment, MemoryImage& image) {
    ImageHost imageHost(host, image.bytes());
    const std::optional<DoorInterface> door = DoorInterface::locateInterfaceInMemory(imageHost, segment);
    if (!door)
        return;
    const std::uint16_t table = door->fetchWord(kStringTableSegmentWord);
    std::vector<int> strings(kStrings.begin(), kStrings.end());
    const int protocol = firstCharCode(door->fetchString(door::kProtocolLetterString)) - kProtocolLetterBase;
    strings.push_back(door::protocolDescriptionString(protocol));
    strings.push_back(door::protocolLogVariableString(protocol));
    for (const int index : strings) {
        if (index < 0)
            continue;
        for (const int entry : door->walkLinks(index).entries) {
            image.want(
                addressOf(table, std::uint64_t{StringEntry::kSize} * static_cast<std::uint64_t>(entry)),
                StringEntry::kSize);
            const StringEntry stored = door->stringEntry(entry);
            if (stored.length > 0)
                image.want(addressOf(stored.segment == 0 ? table : stored.segment, stored.offset),
                           static_cast<std::uint64_t>(stored.length));
        }
    }
}

}  // namespace

std::optional<FetchedMemory> fetchDoorMemory(platform::Host& host, std::uint16_t segment,
                                             const MemoryReader& read) {
    FetchedMemory result;
    MemoryImage image;
    image.want(addressOf(segment, 0), 2 * kHighestWord);
    // Each round fetches what the walks reach with the bytes fetched before;
    // once a round wants nothing new, every byte the walks read is the DOS
    // side's own, so vkfreq's walks over the image go the same way.
    do {
        if (!image.fetchWanted(read, result))
            return std::nullopt;
        wantStrings(host, segment, image);
    } while (!image.nothingWanted());
    result.image = image.bytes();
    return result;
}

}  // namespace vkfreq::tool::bridge
