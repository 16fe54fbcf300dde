/*
 * Turns bytes, numbers and command arguments into text that a terminal or a shell can take.
 * appendShown alone decides how a byte looks, and the other display functions go through it;
 * ShownStream gathers output in a fixed buffer and hands each piece to writeShown. commandWord
 * stands apart: it adds quoting but keeps the argument's bytes as they are, so its result may
 * still hold control bytes.
 */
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
    // Through unsigned char, since a byte above 127 may be negative as a char and would give an
    // index outside kHexDigits. ESC, 27, becomes \x1B: 27 >> 4 is 1 and 27 & 15 is 11.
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

ShownStream::Buffer::Buffer(std::ostream& target) : target_(target) {
    setp(room_, room_ + sizeof room_);
}

ShownStream::Buffer::int_type ShownStream::Buffer::overflow(int_type c) {
    sync();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ShownStream::Buffer::sync() {
    writeShown(target_, std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
    setp(room_, room_ + sizeof room_);
    return target_ ? 0 : -1;
}

// buffer_ does not exist yet when the base is built, so the stream starts without one; rdbuf then
// attaches it and clears the bad state that a null buffer sets.
ShownStream::ShownStream(std::ostream& target) : std::ostream(nullptr), buffer_(target) {
    rdbuf(&buffer_);
}

ShownStream::~ShownStream() {
    buffer_.pubsync();
}

std::string counted(std::int64_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

void NumberRuns::add(std::int64_t number) {
    if (!runs_.empty() && runs_.back().second + 1 == number)
        runs_.back().second = number;
    else
        runs_.emplace_back(number, number);
    ++count_;
}

std::string NumberRuns::text() const {
    std::string text;
    for (const auto& [first, last] : runs_) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(first);
        if (last > first)
            text += "-" + std::to_string(last);
    }
    return text;
}

std::string numberRuns(const std::vector<std::int64_t>& numbers) {
    NumberRuns runs;
    for (std::int64_t number : numbers) runs.add(number);
    return runs.text();
}

std::string linePlace(int line) {
    return "line " + std::to_string(line);
}

std::string offsetPlace(std::int64_t offset) {
    return "offset " + std::to_string(offset);
}

std::string commandWord(std::string_view argument) {
    // all_of holds for an empty argument, so emptiness is tested first. An empty argument goes on
    // to become a pair of double quotes instead of vanishing from the command.
    if (!argument.empty() && std::all_of(argument.begin(), argument.end(), isPlainWordByte))
        return std::string(argument);
    if (fitsDoubleQuotes(argument))
        return '"' + std::string(argument) + '"';
    std::string word = "'";
    for (char c : argument) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

}  // namespace vkfreq::tool
