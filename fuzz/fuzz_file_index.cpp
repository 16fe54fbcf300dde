// A file index of either kind and a requested name, through the index lookup.
//
// Input: one byte whose value modulo 13 is the length of the name (0 to 12),
// the name, and the rest as the index file (its byte 127 picks the kind).
#include <cstddef>
#include <cstdint>

#include "board_harness.h"
#include "intake/file_index.h"
#include "support/recording_host.h"
#include "text/text.h"

namespace vkfreq::fuzz {
namespace {

HarnessHost& indexHost() {
    return hostInEmptyDirectory("file-index");
}

constexpr std::string_view kIndexFile = "INDEX.IDX";
constexpr std::size_t kLongestName = 12;

// A binary search over every count the header's kind can hold takes one
// probe per bit of the count (16 or 32, and one); twice that would mean the
// search no longer halves its range.
int mostProbes(const file_index::Layout& layout) {
    return static_cast<int>(2 * (8 * layout.countWidth + 1));
}

// The directories the index holds for the key: a hit must be one of them.
// A letter table that does not fit the names sends the search anywhere from
// entry 0 (a range that empties below entry 1) to past the name count, so
// every entry the file holds counts.
std::set<std::string> directoriesFor(std::string_view index, std::string_view key) {
    using namespace file_index;
    const Layout& layout = layoutOf(index);
    std::set<std::string> directories;
    const std::int64_t nameCount = countAt(index, kNameCountOffset, layout);
    for (std::int64_t number = 0;; ++number) {
        const auto entry = static_cast<std::size_t>(layout.nameEntryOffset(number));
        if (entry + layout.nameEntrySize > index.size())
            break;
        if (index.substr(entry, kKeyWidth) != key)
            continue;
        const std::int64_t path = pathNumberOf(index.substr(entry, layout.nameEntrySize), layout);
        const std::int64_t pathEntry = layout.pathEntryOffset(nameCount, path);
        if (path >= 0 && pathEntry < static_cast<std::int64_t>(index.size()))
            directories.insert(cutAtNul(index.substr(static_cast<std::size_t>(pathEntry), kPathEntrySize)));
    }
    return directories;
}

}  // namespace
}  // namespace vkfreq::fuzz

using namespace vkfreq;
using namespace vkfreq::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    keepPathsAbsolute(argc, argv);
    indexHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto [requested, index] = splitByLengthByte(data, size, kLongestName);
    const std::string name = upperCase(requested);
    kit::writeKitFile(indexHost(), kIndexFile, index);

    testing::RecordingHost host(indexHost());
    const std::optional<std::string> directory = lookupInIndex(host, kIndexFile, name);

    requireAllFilesClosed(host);
    require(host.count(testing::Operation::Kind::write) == 0 &&
                host.count(testing::Operation::Kind::truncation) == 0,
            "a lookup writes nothing");
    // One header read, which also gives the kind, however the index is laid out.
    require(host.count(testing::Operation::Kind::read) <= 2 + mostProbes(file_index::layoutOf(index)),
            "a lookup reads the header once, a few entries and one path");
    if (directory) {
        require(!directory->empty() && directory->size() <= file_index::kPathEntrySize &&
                    directory->find(kNul) == std::string::npos,
                "a directory is a path entry cut at its first NUL");
        require(directoriesFor(index, indexKey(name)).count(*directory) == 1,
                "a hit is the directory of an entry that holds the name's key");
    }
    return 0;
}
