#include "library.h"

#include <dlfcn.h>

#include <sstream>

namespace frameinput::monitor {

bool CLoadedLibrary::Open(const std::string &paths, std::string &error) {
    std::istringstream list(paths);
    std::string path;
    while (std::getline(list, path, ':')) {
        if (path.empty()) {
            continue;
        }
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr) {
            m_path = path;
            return true;
        }
        const char *reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
    }
    return false;
}

void *CLoadedLibrary::Symbol(const char *name, std::string &error) const {
    void *symbol = m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
    if (symbol == nullptr) {
        error = m_path + " has no " + name;
    }
    return symbol;
}

CreateInputSystemFunction CLoadedLibrary::CreateInputSystem(std::string &error) const {
    return reinterpret_cast<CreateInputSystemFunction>(Symbol("CreateInputSystem", error));
}

} // namespace frameinput::monitor
