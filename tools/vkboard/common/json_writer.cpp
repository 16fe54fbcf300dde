/*
 * Writes JSON straight to the stream as the calls come, with no check of their order. Keys, values
 * and opening brackets pass through separate(), which decides on the comma from the innermost open
 * container, so each begin needs its end and each key one value.
 */
#include "common/json_writer.h"

#include <cstdio>

namespace vkfreq::tool {

void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasItems_.empty()) {
        if (hasItems_.back())
            out_ << ',';
        hasItems_.back() = true;
    }
}

void JsonWriter::open(char bracket) {
    // Before the push, so that the comma counts in the enclosing container.
    separate();
    out_ << bracket;
    hasItems_.push_back(false);
}

void JsonWriter::close(char bracket) {
    hasItems_.pop_back();
    out_ << bracket;
}

void JsonWriter::key(std::string_view name) {
    separate();
    writeString(name);
    out_ << ':';
    afterKey_ = true;
}

void JsonWriter::value(std::string_view text) {
    separate();
    writeString(text);
}

void JsonWriter::value(long long number) {
    separate();
    out_ << number;
}

void JsonWriter::value(bool flag) {
    separate();
    out_ << (flag ? "true" : "false");
}

void JsonWriter::writeString(std::string_view text) {
    out_ << '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out_ << '\\' << c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out_ << escaped;
        } else {
            out_ << c;
        }
    }
    out_ << '"';
}

}  // namespace vkfreq::tool
