/*
 * Turns each "\r\n" back into "\n".
 */
#include "support/text_streams.h"

namespace vkfreq::testing {

std::string writtenText(std::string printed) {
    std::string text;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        // Other '\r' bytes stay: "a\r\r\n" becomes "a\r\n".
        if (printed[i] != '\r' || i + 1 == printed.size() || printed[i + 1] != '\n')
            text += printed[i];
    }
    return text;
}

}  // namespace vkfreq::testing
