// The memory form of the door interface across the serial line: the door's
// blocks lie in the DOS side's memory, which vkfreq on the host cannot read.
// The bridge fetches exactly the bytes vkfreq's start-up and modes read there
// (the words and strings the program takes from the interface, every link
// and text they lead to) and hands them to vkfreq as the memory image that
// VKFREQ_DOOR_MEMORY names: each fetched byte at its address, every other 0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_frame.h"
#include "platform/host.h"

namespace vkfreq::tool::bridge {

// Reads the ranges from the DOS side: their bytes in order, or nullopt when
// the line failed.
using MemoryReader = std::function<std::optional<std::string>(const std::vector<MemoryRange>&)>;

// What the bridge fetches for one call at most; a door interface that leads
// further is refused.
inline constexpr std::size_t kMaxFetchedMemory = 512 * 1024;

struct FetchedMemory {
    std::string image;  // from address 0 to the last byte fetched
    std::size_t bytesFetched = 0;
    int exchanges = 0;
};

// The image for a door interface whose word table lies at `segment`;
// nullopt when the line failed or the interface leads past the limit.
// `host` serves the program's own reader of the interface (nothing else is
// asked of it).
std::optional<FetchedMemory> fetchDoorMemory(platform::Host& host, std::uint16_t segment,
                                             const MemoryReader& read);

}  // namespace vkfreq::tool::bridge
