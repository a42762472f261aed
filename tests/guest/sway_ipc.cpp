#include "sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace frameinput::testing {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr size_t kHeaderSize = 14;
constexpr uint32_t kSubscribe = 2;
constexpr uint32_t kBindingEvent = 0x80000005;

} // namespace

CSwayIpc::~CSwayIpc() {
    if (m_socket >= 0) {
        close(m_socket);
    }
}

bool CSwayIpc::Connect(const std::string &swaySocket) {
    m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", swaySocket.c_str());
    return m_socket >= 0 &&
           connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

bool CSwayIpc::Send(uint32_t type, const std::string &payload) {
    std::string message(kMagic);
    const uint32_t header[2] = {static_cast<uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char *>(header), sizeof header);
    message += payload;
    return send(m_socket, message.data(), message.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(message.size());
}

bool CSwayIpc::Receive(uint32_t *type, std::string *payload, int timeoutMilliseconds) {
    std::string message;
    size_t expected = kHeaderSize;
    pollfd readable = {m_socket, POLLIN, 0};
    while (message.size() < expected) {
        if (poll(&readable, 1, timeoutMilliseconds) != 1) {
            return false;
        }
        char buffer[4096];
        const ssize_t length =
            recv(m_socket, buffer, std::min(sizeof buffer, expected - message.size()), 0);
        if (length <= 0) {
            return false;
        }
        message.append(buffer, static_cast<size_t>(length));
        if (message.size() == kHeaderSize && expected == kHeaderSize) {
            uint32_t header[2];
            std::memcpy(header, message.data() + 6, sizeof header);
            expected = kHeaderSize + header[0];
            *type = header[1];
        }
    }
    *payload = message.substr(kHeaderSize);
    return true;
}

std::string CSwayIpc::Ask(uint32_t type, const std::string &payload) {
    uint32_t replyType = 0;
    std::string reply;
    return Send(type, payload) && Receive(&replyType, &reply, 10000) ? reply : std::string();
}

bool CSwayIpc::SubscribeToBindings() {
    return Ask(kSubscribe, "[\"binding\"]").find("true") != std::string::npos;
}

bool CSwayIpc::WaitForBinding(const std::string &command, int timeoutMilliseconds) {
    uint32_t type = 0;
    std::string payload;
    while (Receive(&type, &payload, timeoutMilliseconds)) {
        if (type == kBindingEvent && payload.find(command) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace frameinput::testing
