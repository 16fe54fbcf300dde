/*
 * Rejects text that would not survive a round trip through a text file, by throwing
 * std::invalid_argument with the caller's name for the field. The field check builds on the line
 * check.
 */
#include "kit/text_fields.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vkfreq::kit {

void requireLineText(std::string_view text, std::string_view what) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and accented
    // letters would count as control characters.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
        throw std::invalid_argument(std::string(what) + " holds a control character: \"" + std::string(text) +
                                    "\"");
    }
}

void requireFieldText(std::string_view text, std::string_view what) {
    requireLineText(text, what);
    if (text.find(',') != std::string_view::npos) {
        throw std::invalid_argument(std::string(what) + " holds a comma: \"" + std::string(text) + "\"");
    }
    // An empty field is allowed, and front() must not be called on one.
    if (!text.empty() && (text.front() == ' ' || text.front() == '"')) {
        throw std::invalid_argument(std::string(what) + " starts with a blank or a quote: \"" +
                                    std::string(text) + "\"");
    }
}

}  // namespace vkfreq::kit
