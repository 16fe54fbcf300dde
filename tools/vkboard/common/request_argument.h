// A request as the sysop writes it on the command line: CONF:NAME.
#pragma once

#include <string>

#include "kit/request_file_writer.h"

namespace vkfreq::tool {

// The conference ends at the first colon; the name, taken as written, may
// hold others. CommandError for a conference that is no 16-bit number.
kit::RequestFileEntry parseRequestArgument(const std::string& operand);

}  // namespace vkfreq::tool
