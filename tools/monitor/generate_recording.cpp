// Writes the bundled recording (see bundled_scenario.h).
//
// Usage: frameinput-generate-recording OUTPUT
#include <cstdio>
#include <string>

#include "bundled_scenario.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string text = frameinput::monitor::GenerateBundledRecording();
    std::FILE *file = text.empty() ? nullptr : std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write the recording to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
