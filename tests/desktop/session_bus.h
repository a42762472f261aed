// A D-Bus session of the test's own: a bus daemon in a private folder, and a client connection
// to it that waits for names to be owned and calls methods.
#pragma once

#include <string>

#include "../support/server_process.h"

struct sd_bus;

namespace frameinput::testing {

// The bus daemon, a child of the test process listening on a socket in `folder`.
class CSessionBusDaemon : public CServerProcess {
public:
    CSessionBusDaemon() = default;
    ~CSessionBusDaemon() { Stop(); }

    // Starts it and waits until it has printed its address; false, with the reason, if it cannot.
    bool Start(const std::string &folder, std::string *reason);
    void Stop();

    // DBUS_SESSION_BUS_ADDRESS for its clients.
    const std::string &Address() const { return m_address; }

private:
    std::string m_address;
};

// One connection to a bus, kept for the life of this object.
class CBusConnection {
public:
    CBusConnection() = default;
    ~CBusConnection();
    CBusConnection(const CBusConnection &) = delete;
    CBusConnection &operator=(const CBusConnection &) = delete;

    bool Open(const std::string &address, std::string *reason);
    sd_bus *Bus() const { return m_bus; }

    // Waits until `name` has an owner, watching the bus's own signal, for at most
    // `timeoutMilliseconds`, or until `stopDescriptor` (a pid descriptor, or -1) becomes readable.
    bool WaitForName(const char *name, int stopDescriptor, int timeoutMilliseconds);

private:
    sd_bus *m_bus = nullptr;
};

} // namespace frameinput::testing
