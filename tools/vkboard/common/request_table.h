// A request list as the tools show it: read a block at a time, however long
// it is, and its table for the sysop a row at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "common/delivery_rehearsal.h"
#include "common/rehearsal_host.h"
#include "platform/host.h"
#include "platform/tool_host.h"
#include "records/request_list.h"
#include "text/textio.h"

namespace vkfreq::tool {

// What one read of a request list from its start to its end tells.
struct RequestListScan {
    std::string owner;  // the header, or as much of it as the file holds
    std::int64_t length = 0;
    std::int32_t records = 0;       // whole records
    std::size_t trailingBytes = 0;  // a piece shorter than a record after the last one
    std::size_t waiting = 0;        // accepted requests not booked yet
    std::size_t pathWidth = 0;      // of the longest path as the table shows it
    // Why the bytes are no request list (a 25-byte header that is a caller's
    // name, then 128-byte records of the codes the modes write); "" when they
    // are one.
    std::string notAList;
};

// Reads the list, opened shared and read-only so that a running mode is not
// disturbed. Throws CommandError when it cannot be opened or read.
RequestListScan scanRequestList(platform::Host& host, platform::ToolHost& tools, const std::string& name);

// Calls visit(bytes, number) for each whole record of the open list from
// number `first` on, read a block at a time to the end of the file, until
// it returns false. The bytes after the last whole record, or nullopt when a
// read failed.
std::optional<std::size_t> forEachListRecord(
    OpenFile& list, std::int32_t first, const std::function<bool(std::string_view, std::int32_t)>& visit);

// The duplicate rule's answer for the records of a list that it refused:
// the first record of the same request, from intake's own memory of the
// list, which is read when the first such record asks.
class ListDuplicates {
public:
    ListDuplicates(platform::Host& host, platform::ToolHost& tools, const std::string& name,
                   const RequestListScan& scan);
    // The number (from 1) of the first record holding the record's
    // conference and path; 0 for none.
    std::int32_t firstOf(const RequestRecord& record);

private:
    RehearsalHost host_;  // where the list stands for intake's
    std::optional<RequestList> list_;
};

// Which rule refused record `number` (from 1), as far as the list itself
// tells it, else where `vkboard explain` tells more; "" for an accepted one.
std::string refusalRule(const RequestRecord& record, std::size_t number, ListDuplicates& duplicates);

// Why record `number` stands as it does: the refusal rule of a refused one,
// D's message and reason for a pending one that D's walk reached (as
// `delivery` handled it, for `reason`); "" for a delivered one.
std::string recordReason(const RequestRecord& record, std::size_t number, ListDuplicates& duplicates,
                         const RecordDelivery* delivery, const std::string& reason);

// The table, printed as its rows come.
class RequestTable {
public:
    // Prints the owner and the heading.
    RequestTable(std::ostream& out, const RequestListScan& scan);
    void row(std::size_t number, const RequestRecord& record, const std::string& why);
    // What follows the last row.
    void finish();

private:
    std::ostream& out_;
    const RequestListScan& scan_;
    std::size_t pathWidth_;
};

// The list `name` as a table, without D's walk.
void printRequestTable(std::ostream& out, platform::Host& host, platform::ToolHost& tools,
                       const std::string& name);

// Shows a text file's lines, each behind `indent`, with CR LF ends dropped
// and each byte as appendShown shows it, so the sysop sees what the file
// holds.
void showLines(std::ostream& out, std::string_view text, std::string_view indent = "    ");

}  // namespace vkfreq::tool
