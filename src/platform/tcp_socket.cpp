/*
 * Holds the parts of the TCP classes that are the same on each system: passing a handle from one
 * object to another, and parsing an address. A handle has one owner at a time, as a move leaves -1
 * behind in the object it came from.
 */
#include "platform/tcp_socket.h"

#include <charconv>

namespace vkfreq::platform {
namespace {

// A decimal number of 1 to 5 digits, no sign, no blanks, at most `largest`.
std::optional<unsigned> decimal(std::string_view text, unsigned largest) {
    // The limit counts leading zeros too: "00080" is read as 80, "000080" is refused.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > largest)
        return std::nullopt;
    return value;
}

}  // namespace

TcpStream::~TcpStream() {
    close();
}

TcpStream::TcpStream(TcpStream&& other) noexcept : handle_(other.handle_), peer_(std::move(other.peer_)) {
    other.handle_ = kNone;
}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        // The connection held so far is closed first; overwriting its handle would leak it.
        close();
        handle_ = other.handle_;
        peer_ = std::move(other.peer_);
        other.handle_ = kNone;
    }
    return *this;
}

TcpListener::TcpListener(TcpListener&& other) noexcept : handle_(other.handle_), port_(other.port_) {
    other.handle_ = -1;
}

std::optional<TcpAddress> parseTcpAddress(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::optional<unsigned> port = decimal(text.substr(colon + 1), 65535);
    std::string_view host = text.substr(0, colon);
    if (!port)
        return std::nullopt;
    std::string_view rest = host;
    for (int part = 0; part < 4; ++part) {
        // The first three parts must each end in a dot and the fourth takes all that is left, so
        // "1.2.3.4.5" fails when "4.5" is read as a number.
        const std::size_t dot = part < 3 ? rest.find('.') : rest.size();
        if (dot == std::string_view::npos || dot > 3 || !decimal(rest.substr(0, dot), 255))
            return std::nullopt;
        rest = part < 3 ? rest.substr(dot + 1) : std::string_view();
    }
    return TcpAddress{std::string(host), static_cast<std::uint16_t>(*port)};
}

}  // namespace vkfreq::platform
