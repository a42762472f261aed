// The library, loaded at run time as a host that ships without it would load it: the monitor
// links neither frameinput::frameinput nor frameinput::scripted, since both export
// CreateInputSystem, and picks one when it knows whether it replays or reads live input.
#pragma once

#include <string>

#include "session.h"

namespace frameinput::monitor {

class CLoadedLibrary {
public:
    CLoadedLibrary() = default;
    CLoadedLibrary(const CLoadedLibrary &) = delete;
    CLoadedLibrary &operator=(const CLoadedLibrary &) = delete;
    // The library stays loaded for the life of the process: objects and callbacks of its may be
    // in use until the very end, and unloading at exit gains nothing.
    ~CLoadedLibrary() = default;

    // Tries each of the colon-separated paths in turn (a path with no slash goes through the
    // loader's search); false with the reason for the last one.
    bool Open(const std::string &paths, std::string &error);
    void *Symbol(const char *name, std::string &error) const;
    CreateInputSystemFunction CreateInputSystem(std::string &error) const;

private:
    void *m_handle = nullptr;
    std::string m_path;
};

} // namespace frameinput::monitor
