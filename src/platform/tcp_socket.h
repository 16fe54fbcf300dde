// TCP over IPv4: the listening end of a small service and its connections,
// and the connecting end that its tests use.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vkfreq::platform {

// An IPv4 address in dotted form and a port: "127.0.0.1:5000".
struct TcpAddress {
    std::string host;
    std::uint16_t port = 0;
};
// nullopt unless the text is four decimal numbers of 0 to 255 separated by
// dots, a colon and a port of 0 to 65535.
std::optional<TcpAddress> parseTcpAddress(std::string_view text);

class TcpStream {
public:
    TcpStream() = default;
    ~TcpStream();
    TcpStream(TcpStream&& other) noexcept;
    TcpStream& operator=(TcpStream&& other) noexcept;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // What has arrived, at most `size` bytes, waiting at most `wait` for the
    // first: the count read, 0 when nothing came in time, -1 when the peer
    // closed the connection or it failed.
    std::ptrdiff_t receive(char* buffer, std::size_t size, std::chrono::milliseconds wait);
    // False when the connection is gone; a reader that went away never
    // raises a signal.
    bool sendAll(std::string_view bytes);
    // The other end as "address:port".
    const std::string& peer() const { return peer_; }
    bool isOpen() const { return handle_ != kNone; }

private:
    friend class TcpListener;
    friend std::optional<TcpStream> connectTcp(const TcpAddress& address);
    static constexpr std::intptr_t kNone = -1;
    TcpStream(std::intptr_t handle, std::string peer) : handle_(handle), peer_(std::move(peer)) {}
    void close();

    std::intptr_t handle_ = kNone;
    std::string peer_;
};

class TcpListener {
public:
    // Listens on the address; nullopt with the system's reason in `error`.
    // Port 0 takes a free port, which port() then tells.
    static std::optional<TcpListener> open(const TcpAddress& address, std::string& error);
    ~TcpListener();
    TcpListener(TcpListener&& other) noexcept;
    TcpListener& operator=(TcpListener&&) = delete;
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // The next connection, waiting at most `wait`; nullopt when none came.
    std::optional<TcpStream> accept(std::chrono::milliseconds wait);
    std::uint16_t port() const { return port_; }

private:
    TcpListener(std::intptr_t handle, std::uint16_t port) : handle_(handle), port_(port) {}

    std::intptr_t handle_ = -1;
    std::uint16_t port_ = 0;
};

// A connection to the address; nullopt when none can be made.
std::optional<TcpStream> connectTcp(const TcpAddress& address);

}  // namespace vkfreq::platform
