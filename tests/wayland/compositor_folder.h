// What every compositor a test runs needs around its process: finding the program, its output
// in a log and the log's tail for a failure's reason, and its private folder removed with all it
// left there.
#pragma once

#include <string>

namespace frameinput::testing {

// Whether `program` is an executable in PATH; its path in `path` where it is.
bool FindInPath(const char *program, std::string *path = nullptr);

// The last lines of the log at `path`, each on a line of its own indented, for a reason.
std::string LogTail(const std::string &path, size_t lines);

// In a child about to exec a compositor: no input, and its output to the log at `path`.
void RedirectOutput(const std::string &path);

// Removes `folder` and everything in it, not following links.
void RemoveFolder(const std::string &folder);

} // namespace frameinput::testing
