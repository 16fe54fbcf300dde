// A request list read whole, and its table for the sysop.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/delivery_rehearsal.h"
#include "platform/host.h"
#include "records/request_list.h"

namespace vkfreq::tool {

struct RequestListContents {
    std::string bytes;  // the whole file
    std::string owner;
    std::vector<RequestRecord> records;
    // For each record, the number (from 1) of the first record that holds
    // its conference and path: the duplicate rule's answer for it (read for
    // a table only).
    std::vector<std::int32_t> firstOfItsRequest;
    std::size_t trailingBytes = 0;  // a piece shorter than a record after the last one
    std::size_t length = 0;         // of the whole file
};

// Opens the list shared and read-only, so a running mode is not disturbed.
// Throws CommandError when it cannot be opened.
RequestListContents readRequestList(platform::ToolHost& tools, const std::string& name);
// The same read for its table: with the duplicate rule's answer for each
// record, which a refused duplicate's reason names.
RequestListContents readRequestTable(platform::Host& host, platform::ToolHost& tools,
                                     const std::string& name);

// Why the bytes read are no request list (a 25-byte header that is a
// caller's name, then 128-byte records of the codes the modes write); ""
// when they are one.
std::string whyNotARequestList(const RequestListContents& list);

// Which rule refused record `number` (from 1), as far as the list itself
// tells it, else where `vkboard explain` tells more; "" for an accepted one.
std::string refusalRule(const RequestListContents& list, std::size_t number);

// Why record `number` (from 1) stands as it does: the refusal rule of a
// refused one, D's message and reason for a pending one (from `delivery`,
// when D's walk ran); "" for a delivered one.
std::string recordReason(const RequestListContents& list, const DeliveryRehearsal* delivery,
                         std::size_t number);

void printRequestTable(std::ostream& out, const RequestListContents& list, const DeliveryRehearsal* delivery);

// Shows a text file's lines, each behind `indent`, with CR LF ends dropped
// and each byte as appendShown shows it, so the sysop sees what the file
// holds.
void showLines(std::ostream& out, std::string_view text, std::string_view indent = "    ");

}  // namespace vkfreq::tool
