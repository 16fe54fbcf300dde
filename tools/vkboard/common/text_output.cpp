#include "common/text_output.h"

namespace vkfreq::tool {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

}  // namespace

void appendShown(std::string& out, char byte) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 32 && value <= 126) {
        out += byte;
        return;
    }
    out += "\\x";
    out += kHexDigits[value >> 4];
    out += kHexDigits[value & 0xF];
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) appendShown(result, c);
    return result + '"';
}

std::string counted(std::int64_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string linePlace(int line) {
    return "line " + std::to_string(line);
}

std::string offsetPlace(std::int64_t offset) {
    return "offset " + std::to_string(offset);
}

}  // namespace vkfreq::tool
