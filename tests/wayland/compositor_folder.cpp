#include "compositor_folder.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace frameinput::testing {

namespace {

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

} // namespace

bool FindInPath(const char *program, std::string *path) {
    const char *folders = std::getenv("PATH");
    std::stringstream list(folders != nullptr ? folders : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(list, folder, ':')) {
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            if (path != nullptr) {
                *path = candidate;
            }
            return true;
        }
    }
    return false;
}

std::string LogTail(const std::string &path, size_t lines) {
    std::ifstream log(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(log, line);) {
        all.push_back(line);
    }
    std::string tail;
    for (size_t index = all.size() > lines ? all.size() - lines : 0; index < all.size(); ++index) {
        tail += "\n  " + all[index];
    }
    return tail;
}

void RedirectOutput(const std::string &path) {
    const int log = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int quiet = open("/dev/null", O_RDONLY);
    if (quiet >= 0) {
        dup2(quiet, STDIN_FILENO);
    }
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
    }
}

void RemoveFolder(const std::string &folder) {
    nftw(folder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

} // namespace frameinput::testing
