/*
 * Carries TCP over blocking POSIX sockets. A listener is bound and listening once open() returns
 * it, and its accept() then yields streams; connectTcp makes the same kind of stream from the
 * other end. Both receive and accept ask poll first, so the blocking call is made only when
 * something is ready. A descriptor is handed to an object on success and closed on the spot when a
 * later setup step fails.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/tcp_socket.h"

namespace vkfreq::platform {
namespace {

std::optional<sockaddr_in> socketAddressOf(const TcpAddress& address) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(address.port);
    // inet_pton takes numeric addresses only, so a host name such as "localhost" is refused here,
    // not looked up.
    if (::inet_pton(AF_INET, address.host.c_str(), &socketAddress.sin_addr) != 1)
        return std::nullopt;
    return socketAddress;
}

std::string textOf(const sockaddr_in& socketAddress) {
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &socketAddress.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(socketAddress.sin_port));
}

// True when the descriptor has something to read (or has ended) within `wait`.
bool readable(int handle, std::chrono::milliseconds wait) {
    pollfd watched{handle, POLLIN, 0};
    int ready = 0;
    // A caught signal ends poll with EINTR, which says nothing about the descriptor, so it is
    // asked again.
    while ((ready = ::poll(&watched, 1, static_cast<int>(wait.count()))) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

}  // namespace

void TcpStream::close() {
    if (handle_ != kNone)
        ::close(static_cast<int>(handle_));
    // Makes a second close, such as the destructor's, do nothing: by then the number may belong to
    // another open descriptor.
    handle_ = kNone;
}

std::ptrdiff_t TcpStream::receive(char* buffer, std::size_t size, std::chrono::milliseconds wait) {
    if (handle_ == kNone)
        return -1;
    if (!readable(static_cast<int>(handle_), wait))
        return 0;
    ssize_t got = 0;
    while ((got = ::recv(static_cast<int>(handle_), buffer, size, 0)) < 0 && errno == EINTR) {
    }
    // recv gives 0 when the peer has ended the connection; that becomes -1 because 0 already means
    // nothing came in time. `size` must be above 0, or the result would read as an end too.
    return got > 0 ? got : -1;
}

bool TcpStream::sendAll(std::string_view bytes) {
    while (handle_ != kNone && !bytes.empty()) {
        // MSG_NOSIGNAL turns the SIGPIPE of a broken connection into an error return. A call may
        // take only part of the bytes: if 400 of 1000 are taken, the next round offers the other
        // 600.
        const ssize_t sent = ::send(static_cast<int>(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    // With nothing to send, the answer is just whether the stream is open.
    return handle_ != kNone;
}

std::optional<TcpListener> TcpListener::open(const TcpAddress& address, std::string& error) {
    const std::optional<sockaddr_in> socketAddress = socketAddressOf(address);
    if (!socketAddress) {
        error = "not an IPv4 address: " + address.host;
        return std::nullopt;
    }
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // A bridge started again at once finds its port still held by the
    // connections of the one before, which are closing.
    const int yes = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in bound = *socketAddress;
    socklen_t length = sizeof bound;
    // The chain stops at the first step that fails. getsockname comes last, since for port 0 the
    // number is known only after bind has chosen one.
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&*socketAddress), sizeof *socketAddress) != 0 ||
        ::listen(handle, SOMAXCONN) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        // Read before ::close, which may change errno.
        error = std::strerror(errno);
        ::close(handle);
        return std::nullopt;
    }
    return TcpListener(handle, ntohs(bound.sin_port));
}

TcpListener::~TcpListener() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

std::optional<TcpStream> TcpListener::accept(std::chrono::milliseconds wait) {
    // Without this, accept4 on a blocking descriptor would wait for as long as no connection
    // comes.
    if (!readable(static_cast<int>(handle_), wait))
        return std::nullopt;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int handle =
        ::accept4(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    return TcpStream(handle, textOf(peer));
}

std::optional<TcpStream> connectTcp(const TcpAddress& address) {
    const std::optional<sockaddr_in> socketAddress = socketAddressOf(address);
    if (!socketAddress)
        return std::nullopt;
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return std::nullopt;
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&*socketAddress), sizeof *socketAddress) != 0) {
        ::close(handle);
        return std::nullopt;
    }
    return TcpStream(handle, textOf(*socketAddress));
}

}  // namespace vkfreq::platform
