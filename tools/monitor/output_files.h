// The files a run reads and writes, checked and opened before the run starts, so that a path that
// cannot be had stops the monitor at once, with the system's reason, rather than after a long
// session.
#pragma once

#include <cstdio>
#include <string>

#include "options.h"

namespace frameinput::monitor {

// A file the run will write.
class COutputFile {
public:
    COutputFile() = default;
    COutputFile(const COutputFile &) = delete;
    COutputFile &operator=(const COutputFile &) = delete;
    ~COutputFile();

    bool Open(const std::string &path, std::string &error);
    bool IsOpen() const { return m_file != nullptr; }
    // Writes the whole text and closes the file; false with a reason naming the path.
    bool WriteAndClose(const std::string &text, std::string &error);

private:
    std::string m_path;
    std::FILE *m_file = nullptr;
};

struct OutputFiles {
    COutputFile record;
    COutputFile timeline;
};

// The recording to replay can be read and is not the one to record. False with the exit status
// and the line that says why.
bool CheckReplayPaths(const Options &options, int &status, std::string &error);

// Opens what --record and --timeline name; false with the reason.
bool OpenOutputFiles(const Options &options, OutputFiles &files, std::string &error);

} // namespace frameinput::monitor
