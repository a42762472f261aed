#include "core/object.h"

#include <cstring>

namespace frameinput {

void CopyName(char (&name)[kNameSize], const char *text) {
    if (text == nullptr) {
        name[0] = '\0';
        return;
    }
    const std::size_t length = std::strlen(text);
    if (length < kNameSize) {
        std::memcpy(name, text, length + 1);
        return;
    }
    // Cut after byte 31 whatever the encoding; the last byte stays the terminator.
    std::memset(name, 0, kNameSize);
    std::memcpy(name, text, kNameSize - 1);
}

void ReadName(const char (&name)[kNameSize], char *buffer) {
    if (buffer == nullptr) {
        return;
    }
    std::memcpy(buffer, name, std::strlen(name) + 1);
}

} // namespace frameinput
