// A desktop's compositor of the test's own, headless: in a private folder that is its runtime
// folder and home, on a session bus of its own, started and stopped by the test process. What
// differs between desktops is the command line and the names it is ready by.
#pragma once

#include <string>
#include <vector>

#include "compositor_folder.h"
#include "session_bus.h"

namespace frameinput::testing {

class CDesktopCompositor : public CServerProcess {
public:
    ~CDesktopCompositor();

    // Starts it and waits until it owns its bus name and its Wayland socket exists; false, with
    // the reason, if it cannot.
    bool Start(std::string *reason);
    // SIGTERM and waits for it to be gone (SIGKILL if it lingers), then the bus; nothing left on
    // disk after. (Kill leaves the bus and the folder until Stop or the destructor.)
    void Stop();

    // The absolute path of its Wayland socket.
    const std::string &Socket() const { return m_socket; }
    const std::string &BusAddress() const { return m_bus.Address(); }

protected:
    // `name` names it in messages; `busName` is owned once it is up; `socketName` is its Wayland
    // socket's in the runtime folder.
    CDesktopCompositor(const char *name, const char *busName, const char *socketName);

    // The command that runs it, given its private folder, and what it needs in its environment
    // beyond the folders and the bus; false, with the reason, if it cannot be run here.
    virtual bool Command(const std::string &folder, std::vector<std::string> *arguments,
                         std::vector<std::string> *environment, std::string *reason) = 0;

private:
    bool WaitUntilReady(std::string *reason);
    void RemovePrivateFolder();

    const char *m_name;
    const char *m_busName;
    const char *m_socketName;
    std::string m_folder;
    std::string m_socket;
    CSessionBusDaemon m_bus;
};

} // namespace frameinput::testing
