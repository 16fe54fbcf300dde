// A request list read whole, and its table for the sysop.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "records/request_list.h"
#include "platform/host.h"

namespace vkfreq::tool {

struct RequestListContents {
    std::string owner;
    std::vector<RequestRecord> records;
    std::size_t trailingBytes = 0;  // a piece shorter than a record after the last one
};

// Opens the list shared and read-only, so a running mode is not disturbed.
// Throws CommandError when it cannot be opened.
RequestListContents readRequestList(platform::Host& host, const std::string& name);

void printRequestTable(std::ostream& out, const RequestListContents& list);

// Shows a text file's lines, each behind `indent`, with CR LF ends dropped
// and bytes below 32 shown as ^X, so the sysop sees what the file holds.
void showLines(std::ostream& out, std::string_view text, std::string_view indent = "    ");

}  // namespace vkfreq::tool
