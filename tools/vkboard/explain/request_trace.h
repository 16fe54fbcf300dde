// `vkboard explain`: what vkfreq does with one request on this board, step
// by step, taken from vkfreq's own code as it runs (the observer that intake
// reports to, and the functions delivery decides by), never from a second
// copy of its rules. Nothing is written: the code runs over a host that
// only reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/name_translation.h"
#include "delivery/packet_copy.h"
#include "platform/host.h"
#include "platform/tool_host.h"
#include "records/request_list.h"

namespace vkfreq::tool {

struct IndexProbe {
    std::int64_t entry = 0;
    std::string key;
    int order = 0;  // below 0: the entry sorts before the name's key
};

// One line of the download path list that the search consulted.
struct SearchStep {
    int line = 0;
    // A line that names a file index: the index, and what its lookup did.
    std::string indexFile;  // "" for a directory line
    NameTranslation indexHost;
    bool indexOpened = false;
    std::string indexKey;
    int bucket = -1;  // -1: no header read
    std::int64_t low = 0;
    std::int64_t high = 0;
    std::vector<IndexProbe> probes;
    std::optional<std::int64_t> pathNumber;  // the matching entry's
    std::string indexDirectory;
    // The directory tried (the line, or what the index gave) and the file there.
    bool tried = false;
    std::string directory;
    std::string fullPath;
    NameTranslation fullPathHost;
    bool exists = false;
};

struct AccessTrace {
    std::string file;        // the download security file; "" when PCBOARD.DAT names none
    bool loaded = false;     // it exists, so its entries apply
    std::string unreadable;  // why vkfreq cannot read it, when it exists but cannot
    std::size_t entryCount = 0;
    std::size_t entryNumber = 0;  // the entry that decided; 0 when none names the directory
    int entryLine = 0;
    std::string directory;
    std::string pattern;
    bool patternMatches = false;
    std::int16_t minLevel = 0;
    std::string levelText;
    bool free = false;
    bool allowed = true;
    bool freeFile = false;  // the outcome's mark
};

struct DeliveryTrace {
    // Why mode D would not get to the file; "" when it would.
    std::string stopped;
    std::int32_t measuredSize = -1;  // -1: it cannot be measured
    std::string levelTable;
    int levelLine = 0;
    std::int16_t level = 0;
    std::int32_t limitKb = 0;
    std::int64_t byteLimit = 0;
    std::int32_t downloadBytes = 0;
    std::int64_t bytesLeft = 0;  // at the start of the walk
    bool charged = true;
    bool passes = true;
    std::int64_t bytesLeftAfter = 0;
    std::int32_t earlierRecords = 0;  // records before it in the list, which D handles first
    // Batch: when the door's protocol is a batch one and the door passes /BATCH.
    bool batchProtocol = false;
    std::string protocolDescription;
    std::int32_t estimateSeconds = 0;
    std::int32_t secondsLeft = 0;  // at the start of the walk
    bool inTime = false;
    // Packet: the copy into the packet work directory.
    std::string destination;
    // Named like a list of the packet work directory: no copy is made.
    bool overAList = false;
    CopyPlan copy;
    bool destinationExists = false;
};

struct RequestTrace {
    std::int16_t conference = 0;
    std::string name;        // as requested
    std::string searchedAs;  // upper case

    // The caller, as vkfreq's start-up finds it, unless --security overrides the level.
    bool sessionStarted = false;
    std::string sessionMissing;  // why vkfreq would not start here
    std::string callerName;
    std::int16_t security = 0;
    bool securityGiven = false;

    // Why intake would not judge the request; "" when it does.
    std::string intakeStopped;
    std::string conferenceFile;
    std::int16_t recordSize = 0;
    std::int32_t conferenceCount = 0;
    std::int64_t recordOffset = 0;
    bool searched = false;
    std::string pathList;
    NameTranslation pathListHost;
    bool pathListExists = false;
    std::vector<SearchStep> steps;
    std::string foundPath;  // "" when nothing was found
    std::string hitLog;     // where U logs index hits

    std::optional<AccessTrace> access;
    std::string listState;  // what the request list holds for the duplicate test
    bool listKept = false;  // U keeps the list: its records take part
    std::int32_t duplicateOf = 0;

    RequestState state = RequestState::ignored;
    std::string stateMessage;
    std::string reportLine;  // "" when U writes none

    std::optional<DeliveryTrace> delivery;
};

// Runs intake's decisions for the request in the current directory (the
// board's), then asks delivery what it would do with a found file.
// `security`, when given, stands for the caller's level.
RequestTrace traceRequest(platform::Host& host, platform::ToolHost& tools, std::int16_t conference,
                          const std::string& name, std::optional<std::int16_t> security);

}  // namespace vkfreq::tool
