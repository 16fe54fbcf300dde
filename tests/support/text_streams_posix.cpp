/*
 * Returns the text unchanged, since POSIX text streams translate no line ends.
 */
#include "support/text_streams.h"

namespace vkfreq::testing {

std::string writtenText(std::string printed) {
    return printed;
}

}  // namespace vkfreq::testing
