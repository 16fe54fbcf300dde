// Readable names of the request list's codes, for tables and JSON.
#pragma once

#include <string>

#include "records/request_list.h"

namespace vkfreq::tool {

// "accepted", "fileNotFound", ...; "unknown" for a code no mode writes.
std::string stateName(RequestState state);
std::string deliveryStatusName(DeliveryStatus status);

}  // namespace vkfreq::tool
