// A small streaming JSON writer: enough for vkboard's machine-readable output.
// Texts are the board's bytes; bytes that are not ASCII are written as \u00XX
// (their code page value), so the output is always valid UTF-8.
#pragma once

#include <ostream>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vkfreq::tool {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view name);
    void value(std::string_view text);
    void value(long long number);
    void value(bool flag);
    template <typename T>
    void field(std::string_view name, const T& content) {
        key(name);
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            value(static_cast<long long>(content));
        } else {
            value(content);
        }
    }

private:
    void open(char bracket);
    void close(char bracket);
    void separate();
    void writeString(std::string_view text);

    std::ostream& out_;
    std::vector<bool> hasItems_;  // per open container
    bool afterKey_ = false;
};

}  // namespace vkfreq::tool
