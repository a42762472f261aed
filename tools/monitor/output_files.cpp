#include "output_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace frameinput::monitor {

namespace {

// Whether two paths name one existing file.
bool SameFile(const std::string &first, const std::string &second) {
    struct stat a {};
    struct stat b {};
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace

COutputFile::~COutputFile() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool COutputFile::Open(const std::string &path, std::string &error) {
    m_path = path;
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool COutputFile::WriteAndClose(const std::string &text, std::string &error) {
    std::FILE *file = m_file;
    m_file = nullptr;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + m_path + ": " + std::strerror(written ? errno : writeError);
        return false;
    }
    return true;
}

bool CheckReplayPaths(const Options &options, int &status, std::string &error) {
    if (options.replay.empty()) {
        return true;
    }
    // The library's loader says only that it cannot open the file; the system knows why.
    std::FILE *recording = std::fopen(options.replay.c_str(), "rb");
    if (recording == nullptr) {
        status = kExitFailure;
        error = "cannot open " + options.replay + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(recording);
    if (!options.record.empty() && SameFile(options.replay, options.record)) {
        status = kExitUsage;
        error = "--record " + options.record + " would overwrite the recording being replayed";
        return false;
    }
    return true;
}

bool OpenOutputFiles(const Options &options, OutputFiles &files, std::string &error) {
    return (options.record.empty() || files.record.Open(options.record, error)) &&
           (options.timeline.empty() || files.timeline.Open(options.timeline, error));
}

} // namespace frameinput::monitor
