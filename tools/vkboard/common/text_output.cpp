#include "common/text_output.h"

#include <algorithm>

namespace vkfreq::tool {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool isPlainWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("._-/:+=,@").find(c) != std::string_view::npos;
}

// Within double quotes a POSIX shell still reads $, ` and \ before them and
// before ", and the command interpreter reads % and !.
bool fitsDoubleQuotes(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte < 32 || byte > 126 || std::string_view("\"$`%!").find(text[k]) != std::string_view::npos)
            return false;
        if (text[k] == '\\' && (k + 1 == text.size() || text[k + 1] == '\\'))
            return false;
    }
    return true;
}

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

std::string shown(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) appendShown(result, c);
    return result;
}

std::string quoted(std::string_view text) {
    return '"' + shown(text) + '"';
}

void writeShown(std::ostream& out, std::string_view report) {
    std::string line;
    for (char c : report) {
        if (c == '\n')
            line += c;
        else
            appendShown(line, c);
    }
    out << line;
}

std::string counted(std::int64_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string numberRuns(const std::vector<std::int64_t>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (!text.empty())
            text += ", ";
        text += std::to_string(numbers[i]);
        if (j > i)
            text += "-" + std::to_string(numbers[j]);
        i = j + 1;
    }
    return text;
}

std::string linePlace(int line) {
    return "line " + std::to_string(line);
}

std::string offsetPlace(std::int64_t offset) {
    return "offset " + std::to_string(offset);
}

std::string commandWord(std::string_view argument) {
    if (!argument.empty() && std::all_of(argument.begin(), argument.end(), isPlainWordByte))
        return std::string(argument);
    if (fitsDoubleQuotes(argument))
        return '"' + std::string(argument) + '"';
    std::string word = "'";
    for (char c : argument) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

}  // namespace vkfreq::tool
