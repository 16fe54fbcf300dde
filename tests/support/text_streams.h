// What a program printed through the C++ text streams, read back as the text
// it wrote: Windows' text streams end each line with "\r\n".
#pragma once

#include <string>

namespace vkfreq::testing {

std::string writtenText(std::string printed);

}  // namespace vkfreq::testing
