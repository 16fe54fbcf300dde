// `vkboard explain`: what vkfreq does with one request on this board, step
// by step, taken from vkfreq's own code as it runs (the observers intake and
// delivery report to), never from a second copy of its rules. Nothing is
// written: the code runs over a host that keeps its writes from the board.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/delivery_rehearsal.h"
#include "common/name_translation.h"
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

// What mode D does with the request: D's own walk over the list as it holds
// the request (the list as it is, or with the record U adds at its end),
// walked with rehearseDelivery as it is shown.
struct DeliveryTrace {
    std::string stopped;             // why D cannot be shown here; "" when it can
    std::int32_t recordNumber = 0;   // of the request in the list D walks
    bool added = false;              // the record U adds; else the list holds it already
    std::optional<Session> session;  // as D runs for the caller, at the level traced
    PlacedList list;
    // The caller's protocol is a batch one: the door runs D with /BATCH.
    bool batch = false;
    std::string protocolDescription;
};

// A file of the requested name that the search does not reach, and what
// makes a request reach it.
struct FoundElsewhere {
    std::string where;
    std::string change;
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
    std::string foundPath;                  // "" when nothing was found
    std::string hitLog;                     // where U logs index hits
    std::vector<FoundElsewhere> elsewhere;  // when nothing was found

    std::optional<AccessTrace> access;
    // The record of the caller's request list that holds this request (the
    // first for its conference and name), 0 for none; U judged it against
    // the records before it.
    std::int32_t listedAs = 0;
    RequestRecord listed;
    // The caller's list as U finds it, and its whole records.
    PlacedList list;
    std::int32_t listRecords = 0;
    std::string listState;  // what the request list holds for the duplicate test
    bool listKept = false;  // U keeps the list: its records take part
    std::int32_t duplicateOf = 0;

    RequestState state = RequestState::ignored;
    std::string stateMessage;
    std::string reportLine;  // "" when U writes none

    std::optional<DeliveryTrace> delivery;
};

// Runs intake's decisions for the request in the current directory (the
// board's), then delivery's walk over the list that holds it.
// `security`, when given, stands for the caller's level.
RequestTrace traceRequest(platform::Host& host, platform::ToolHost& tools, std::int16_t conference,
                          const std::string& name, std::optional<std::int16_t> security);

// Calls visit(number) for each record of the caller's list after record
// `trace.listedAs` that holds the request too.
void forEachLaterListing(platform::Host& board, const RequestTrace& trace,
                         const std::function<void(std::int32_t)>& visit);

}  // namespace vkfreq::tool
