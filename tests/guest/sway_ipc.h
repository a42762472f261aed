// sway's IPC as the guest's Wayland fixture needs it beside CSwayCompositor::Command: the input
// devices sway lists, and the binding events that tell the fixture its barrier's key arrived.
#pragma once

#include <cstdint>
#include <string>

namespace frameinput::testing {

class CSwayIpc {
public:
    CSwayIpc() = default;
    ~CSwayIpc();
    CSwayIpc(const CSwayIpc &) = delete;
    CSwayIpc &operator=(const CSwayIpc &) = delete;

    bool Connect(const std::string &swaySocket);
    // The reply to one message (GET_INPUTS is 100), or empty where none came.
    std::string Ask(uint32_t type, const std::string &payload);
    // Subscribes to binding events, after which the connection carries only those.
    bool SubscribeToBindings();
    // Waits until a binding whose command contains `command` has run; false after
    // `timeoutMilliseconds` or where sway went away.
    bool WaitForBinding(const std::string &command, int timeoutMilliseconds);

private:
    bool Send(uint32_t type, const std::string &payload);
    // One message: its type and payload; false where the connection ended or stayed quiet.
    bool Receive(uint32_t *type, std::string *payload, int timeoutMilliseconds);

    int m_socket = -1;
};

} // namespace frameinput::testing
