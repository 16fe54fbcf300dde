/*
 * Carries TCP over Winsock. open() and connectTcp start the library before they make a socket; the
 * other methods work on sockets that came from these two, so they do not check again. Handles are
 * kept as intptr_t, where INVALID_SOCKET becomes -1, the value that marks an empty stream or
 * listener. WSAPoll does the waiting ahead of recv and accept, and a socket whose setup fails is
 * closed before the function returns.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "platform/tcp_socket.h"

namespace vkfreq::platform {
namespace {

// Winsock wants to be started once before the first socket; it stays started
// until the process ends.
bool winsockStarted() {
    // A static local is initialised once even when several threads arrive together. A failed start
    // is kept as well, so later calls return false without trying again.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

std::optional<sockaddr_in> socketAddressOf(const TcpAddress& address) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(address.port);
    if (::inet_pton(AF_INET, address.host.c_str(), &socketAddress.sin_addr) != 1)
        return std::nullopt;
    return socketAddress;
}

std::string textOf(const sockaddr_in& socketAddress) {
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &socketAddress.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(socketAddress.sin_port));
}

SOCKET socketOf(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

// WSAPoll gives 0 on a timeout and a negative value on an error; both come back as false.
bool readable(SOCKET handle, std::chrono::milliseconds wait) {
    WSAPOLLFD watched{handle, POLLRDNORM, 0};
    return ::WSAPoll(&watched, 1, static_cast<INT>(wait.count())) > 0;
}

// The text for a Winsock error code, without the line break that system messages end in. The
// buffer starts as zeros, so when the system has no text the message is empty and code 12345 gives
// "error 12345". Inserts are ignored because no arguments are passed to fill them.
std::string systemMessage(int code) {
    char text[256] = {};
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    std::string message(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

void TcpStream::close() {
    if (handle_ != kNone)
        ::closesocket(socketOf(handle_));
    // Makes a later close do nothing; the same handle value may by then stand for another socket.
    handle_ = kNone;
}

std::ptrdiff_t TcpStream::receive(char* buffer, std::size_t size, std::chrono::milliseconds wait) {
    if (handle_ == kNone)
        return -1;
    if (!readable(socketOf(handle_), wait))
        return 0;
    // Winsock takes the length as an int, so the size is capped before the cast. A larger buffer
    // is just filled in part, and the caller gets the rest with its next receive.
    const int got =
        ::recv(socketOf(handle_), buffer, static_cast<int>(std::min<std::size_t>(size, 65536)), 0);
    // The peer's end (0) and a failure both become -1, as 0 is taken by the case that nothing came
    // in time.
    return got > 0 ? got : -1;
}

bool TcpStream::sendAll(std::string_view bytes) {
    while (handle_ != kNone && !bytes.empty()) {
        // Capped for the same int length: 100000 bytes are offered whole but passed as 65536 and
        // then 34464, if each call takes all it is given. A smaller count only adds rounds.
        const int sent = ::send(socketOf(handle_), bytes.data(),
                                static_cast<int>(std::min<std::size_t>(bytes.size(), 65536)), 0);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return handle_ != kNone;
}

std::optional<TcpListener> TcpListener::open(const TcpAddress& address, std::string& error) {
    if (!winsockStarted()) {
        error = "Winsock cannot be started";
        return std::nullopt;
    }
    const std::optional<sockaddr_in> socketAddress = socketAddressOf(address);
    if (!socketAddress) {
        error = "not an IPv4 address: " + address.host;
        return std::nullopt;
    }
    // Not inheritable from the start, so a child process cannot keep the port in use after the
    // listener is closed.
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) {
        error = systemMessage(::WSAGetLastError());
        return std::nullopt;
    }
    // Without it another program could bind the same port beside the bridge
    // and take its connections.
    const BOOL yes = TRUE;
    ::setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in bound = *socketAddress;
    int length = sizeof bound;
    // Each step needs the one before it, and the first failure skips the rest. `bound` is
    // overwritten by getsockname, which gives the real port when 0 was asked for.
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&*socketAddress), sizeof *socketAddress) != 0 ||
        ::listen(handle, SOMAXCONN) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        // The error code is taken before closesocket, which may replace it.
        error = systemMessage(::WSAGetLastError());
        ::closesocket(handle);
        return std::nullopt;
    }
    return TcpListener(static_cast<std::intptr_t>(handle), ntohs(bound.sin_port));
}

TcpListener::~TcpListener() {
    // A listener that was moved from holds -1 and closes nothing.
    if (handle_ != -1)
        ::closesocket(socketOf(handle_));
}

std::optional<TcpStream> TcpListener::accept(std::chrono::milliseconds wait) {
    // Keeps the wait bounded: accept on a blocking socket would not return until a connection
    // came.
    if (!readable(socketOf(handle_), wait))
        return std::nullopt;
    sockaddr_in peer{};
    int length = sizeof peer;
    const SOCKET handle = ::accept(socketOf(handle_), reinterpret_cast<sockaddr*>(&peer), &length);
    if (handle == INVALID_SOCKET)
        return std::nullopt;
    // A child that inherited it would hold the connection open after the
    // bridge closed it.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
    return TcpStream(static_cast<std::intptr_t>(handle), textOf(peer));
}

std::optional<TcpStream> connectTcp(const TcpAddress& address) {
    // A process that only connects has opened no listener, so Winsock may not be running yet.
    if (!winsockStarted())
        return std::nullopt;
    const std::optional<sockaddr_in> socketAddress = socketAddressOf(address);
    if (!socketAddress)
        return std::nullopt;
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET)
        return std::nullopt;
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&*socketAddress), sizeof *socketAddress) != 0) {
        ::closesocket(handle);
        return std::nullopt;
    }
    // The peer's text is the address that was asked for, in the form accept() gives its streams.
    return TcpStream(static_cast<std::intptr_t>(handle), textOf(*socketAddress));
}

}  // namespace vkfreq::platform
