#include "platform/scripted/replay_parser.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// Checked as printf formats where the compiler's printf is the C library's (not so with mingw's
// Microsoft-flavoured default, which knows no %zu).
#if defined(__GNUC__) && !defined(_WIN32)
#define FRAMEINPUT_PRINTF_FORMAT __attribute__((format(printf, 2, 3)))
#else
#define FRAMEINPUT_PRINTF_FORMAT
#endif

namespace frameinput::platform::scripted {

namespace {

constexpr size_t kMaxTokens = 16;

// A view of one piece of the text; never owns or terminates it.
struct Token {
    const char *begin;
    size_t size;
};

bool IsWord(const Token &token, const char *word) {
    return std::strlen(word) == token.size && std::memcmp(token.begin, word, token.size) == 0;
}

class CRecordingParser {
public:
    CRecordingParser(const char *text, size_t size, Recording &recording,
                     FiScriptedReplayError &error)
        : m_text(text), m_size(size), m_recording(recording), m_error(error) {}

    bool Run();

private:
    enum class Section { Version, Counter, Frames, Ended };

    bool Fail(const char *format, ...) FRAMEINPUT_PRINTF_FORMAT;
    bool SplitLine(const char *line, size_t length);
    bool ParseLine();
    bool ParseVersion();
    bool ParseCounter();
    bool ParseFrame();
    bool ParseEnd();
    bool ParseDeviceLine(FiScriptedDevice device);
    bool ParseKeyboardState(RecordedCall &call);
    bool ParseMouseState(RecordedCall &call);

    bool ParseDecimal(const Token &token, int64_t minimum, int64_t maximum, const char *what,
                      int64_t &value);
    bool ParseHexByte(const Token &token, const char *what, uint8_t &value);
    bool ParseResult(const Token &token, HRESULT &value);

    const char *m_text;
    size_t m_size;
    Recording &m_recording;
    FiScriptedReplayError &m_error;

    size_t m_line = 0;
    Section m_section = Section::Version;
    Token m_tokens[kMaxTokens] = {};
    size_t m_tokenCount = 0;
    // What the frame in progress holds so far, to refuse a second read or too many acquires.
    bool m_frameHasRead[3] = {};
    int m_frameAcquires[3] = {};
};

bool CRecordingParser::Fail(const char *format, ...) {
    m_error.line = m_line;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(m_error.message, sizeof m_error.message, format, arguments);
    va_end(arguments);
    return false;
}

bool CRecordingParser::Run() {
    if (m_size > kMaxRecordingSize) {
        return Fail("the recording is larger than %zu bytes", kMaxRecordingSize);
    }
    size_t offset = 0;
    while (offset < m_size) {
        ++m_line;
        const void *newline = std::memchr(m_text + offset, '\n', m_size - offset);
        const size_t end = newline != nullptr
                               ? static_cast<size_t>(static_cast<const char *>(newline) - m_text)
                               : m_size;
        size_t length = end - offset;
        if (length > 0 && m_text[offset + length - 1] == '\r') {
            --length;
        }
        if (length > kMaxRecordingLine) {
            return Fail("line longer than %zu bytes", kMaxRecordingLine);
        }
        if (!SplitLine(m_text + offset, length) || !ParseLine()) {
            return false;
        }
        offset = end + 1;
    }
    switch (m_section) {
    case Section::Version:
        m_line = 0;
        return Fail("the recording is empty");
    case Section::Counter:
        return Fail("the recording ends before its counter line");
    case Section::Frames:
        return Fail("the recording ends without its end line (truncated?)");
    case Section::Ended:
        break;
    }
    return true;
}

bool CRecordingParser::SplitLine(const char *line, size_t length) {
    m_tokenCount = 0;
    size_t index = 0;
    while (index < length) {
        const unsigned char byte = static_cast<unsigned char>(line[index]);
        if (byte == ' ' || byte == '\t') {
            ++index;
            continue;
        }
        if (byte < 0x20 || byte > 0x7E) {
            return Fail("unexpected byte 0x%02X in column %zu", byte, index + 1);
        }
        if (byte == '#' && m_tokenCount == 0) {
            return true; // a comment: the rest of the line is not looked at
        }
        if (m_tokenCount == kMaxTokens) {
            return Fail("too many fields (at most %zu)", kMaxTokens);
        }
        const size_t start = index;
        while (index < length && line[index] != ' ' && line[index] != '\t') {
            const unsigned char inner = static_cast<unsigned char>(line[index]);
            if (inner < 0x20 || inner > 0x7E) {
                return Fail("unexpected byte 0x%02X in column %zu", inner, index + 1);
            }
            ++index;
        }
        m_tokens[m_tokenCount++] = Token{line + start, index - start};
    }
    return true;
}

bool CRecordingParser::ParseLine() {
    if (m_section == Section::Version) {
        return ParseVersion();
    }
    if (m_tokenCount == 0) {
        return true;
    }
    if (m_section == Section::Ended) {
        return Fail("text after the end line");
    }
    if (m_section == Section::Counter) {
        return ParseCounter();
    }
    const Token &word = m_tokens[0];
    if (IsWord(word, "frame")) {
        return ParseFrame();
    }
    if (IsWord(word, "end")) {
        return ParseEnd();
    }
    if (IsWord(word, "keyboard") || IsWord(word, "mouse")) {
        if (m_recording.intervals.empty()) {
            return Fail("a device line before the first frame line");
        }
        return ParseDeviceLine(IsWord(word, "keyboard") ? FI_DEVICE_KEYBOARD : FI_DEVICE_MOUSE);
    }
    return Fail("unknown line '%.*s'", static_cast<int>(word.size < 32 ? word.size : 32),
                word.begin);
}

bool CRecordingParser::ParseVersion() {
    if (m_tokenCount != 2 || !IsWord(m_tokens[0], kRecordingName)) {
        return Fail("not a frameinput recording: the first line must be '%s %d'", kRecordingName,
                    kRecordingVersion);
    }
    int64_t version = 0;
    if (!ParseDecimal(m_tokens[1], 0, 1000000, "version", version)) {
        return false;
    }
    if (version != kRecordingVersion) {
        return Fail("unsupported version %lld (this build reads version %d)",
                    static_cast<long long>(version), kRecordingVersion);
    }
    m_section = Section::Counter;
    return true;
}

bool CRecordingParser::ParseCounter() {
    if (m_tokenCount != 2 || !IsWord(m_tokens[0], "counter")) {
        return Fail("expected 'counter %d' after the version line", FI_SCRIPTED_COUNTER_FREQUENCY);
    }
    int64_t frequency = 0;
    if (!ParseDecimal(m_tokens[1], 1, INT64_MAX, "counter frequency", frequency)) {
        return false;
    }
    if (frequency != FI_SCRIPTED_COUNTER_FREQUENCY) {
        return Fail("counter frequency %lld differs from the virtual counter's %d",
                    static_cast<long long>(frequency), FI_SCRIPTED_COUNTER_FREQUENCY);
    }
    m_section = Section::Frames;
    return true;
}

bool CRecordingParser::ParseFrame() {
    if (m_tokenCount != 2) {
        return Fail("a frame line is 'frame <interval in counts>'");
    }
    if (m_recording.intervals.size() == kMaxRecordingFrames) {
        return Fail("more than %zu frames", kMaxRecordingFrames);
    }
    int64_t interval = 0;
    if (!ParseDecimal(m_tokens[1], 0, kMaxFrameInterval, "frame interval", interval)) {
        return false;
    }
    m_recording.intervals.push_back(interval);
    m_recording.firstCall.push_back(m_recording.calls.size());
    std::memset(m_frameHasRead, 0, sizeof m_frameHasRead);
    std::memset(m_frameAcquires, 0, sizeof m_frameAcquires);
    return true;
}

bool CRecordingParser::ParseEnd() {
    if (m_tokenCount != 2) {
        return Fail("the end line is 'end <number of frames>'");
    }
    int64_t frames = 0;
    if (!ParseDecimal(m_tokens[1], 0, static_cast<int64_t>(kMaxRecordingFrames), "frame count",
                      frames)) {
        return false;
    }
    if (static_cast<size_t>(frames) != m_recording.intervals.size()) {
        return Fail("the end line counts %lld frames but %zu were read",
                    static_cast<long long>(frames), m_recording.intervals.size());
    }
    m_recording.firstCall.push_back(m_recording.calls.size());
    m_section = Section::Ended;
    return true;
}

bool CRecordingParser::ParseDeviceLine(FiScriptedDevice device) {
    const char *name = device == FI_DEVICE_KEYBOARD ? "keyboard" : "mouse";
    if (m_tokenCount < 3) {
        return Fail("a %s line is '%s acquire <result>' or '%s read <result> ...'", name, name,
                    name);
    }
    RecordedCall call = {};
    call.device = device;
    if (!ParseResult(m_tokens[2], call.result)) {
        return false;
    }
    if (IsWord(m_tokens[1], "acquire")) {
        if (m_tokenCount != 3) {
            return Fail("an acquire line holds only its result");
        }
        if (m_frameAcquires[device] == kMaxAcquiresPerFrame) {
            return Fail("more than %d %s acquires in one frame", kMaxAcquiresPerFrame, name);
        }
        ++m_frameAcquires[device];
        call.kind = RecordedCall::Kind::Acquire;
    } else if (IsWord(m_tokens[1], "read")) {
        if (m_frameHasRead[device]) {
            return Fail("a second %s read in one frame", name);
        }
        m_frameHasRead[device] = true;
        call.kind = RecordedCall::Kind::Read;
        if (call.result < 0) {
            if (m_tokenCount != 3) {
                return Fail("a failed read returns no state");
            }
        } else if (device == FI_DEVICE_KEYBOARD ? !ParseKeyboardState(call)
                                                : !ParseMouseState(call)) {
            return false;
        }
    } else {
        return Fail("a %s line is 'acquire' or 'read'", name);
    }
    m_recording.calls.push_back(call);
    return true;
}

bool CRecordingParser::ParseKeyboardState(RecordedCall &call) {
    int previous = -1;
    for (size_t index = 3; index < m_tokenCount; ++index) {
        uint8_t code = 0;
        if (!ParseHexByte(m_tokens[index], "key code", code)) {
            return false;
        }
        if (code <= previous) {
            return Fail("key codes are listed in ascending order, each once (%02X after %02X)",
                        code, previous);
        }
        previous = code;
        call.downKeys[code / 8] |= static_cast<uint8_t>(1u << (code % 8));
    }
    return true;
}

bool CRecordingParser::ParseMouseState(RecordedCall &call) {
    if (m_tokenCount != 10) {
        return Fail("a successful mouse read is 'mouse read <result> <x> <y> <wheel> "
                    "<button 0> <button 1> <button 2> <button 3>'");
    }
    static const char *const axes[3] = {"x motion", "y motion", "wheel motion"};
    for (int axis = 0; axis < 3; ++axis) {
        int64_t value = 0;
        if (!ParseDecimal(m_tokens[3 + axis], INT32_MIN, INT32_MAX, axes[axis], value)) {
            return false;
        }
        call.motion[axis] = static_cast<int32_t>(value);
    }
    for (int button = 0; button < 4; ++button) {
        if (!ParseHexByte(m_tokens[6 + button], "button byte", call.buttons[button])) {
            return false;
        }
    }
    return true;
}

// A number has one spelling, the one the writer gives it: decimal digits with no leading zero, a
// minus only before a number other than 0, no plus. A well-formed negative number where the
// field takes none is named as such.
bool CRecordingParser::ParseDecimal(const Token &token, int64_t minimum, int64_t maximum,
                                    const char *what, int64_t &value) {
    const int shown = static_cast<int>(token.size < 32 ? token.size : 32);
    const bool negative = token.size > 0 && token.begin[0] == '-';
    const size_t first = negative ? 1 : 0;
    if (first == token.size) {
        return Fail("%s '%.*s' is not a number", what, shown, token.begin);
    }
    for (size_t index = first; index < token.size; ++index) {
        if (token.begin[index] < '0' || token.begin[index] > '9') {
            return Fail("%s '%.*s' is not a number", what, shown, token.begin);
        }
    }
    if (token.begin[first] == '0' && (token.size - first > 1 || negative)) {
        return Fail("%s '%.*s' has the wrong format (no leading zeros, no sign on 0)", what, shown,
                    token.begin);
    }
    // Accumulated as a negative number, which holds INT64_MIN as well.
    int64_t magnitude = 0;
    for (size_t index = first; index < token.size; ++index) {
        const int digit = token.begin[index] - '0';
        if (magnitude < (INT64_MIN + digit) / 10) {
            return Fail("%s out of range", what);
        }
        magnitude = magnitude * 10 - digit;
    }
    if (!negative && magnitude == INT64_MIN) {
        return Fail("%s out of range", what);
    }
    const int64_t parsed = negative ? magnitude : -magnitude;
    if (parsed < minimum) {
        return Fail(minimum == 0 ? "%s is negative" : "%s out of range", what);
    }
    if (parsed > maximum) {
        return Fail("%s out of range", what);
    }
    value = parsed;
    return true;
}

int HexDigit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

// Exactly two hexadecimal digits, in either case: every byte has a spelling in range, so a
// longer or shorter one is a fault of form, whatever its value.
bool CRecordingParser::ParseHexByte(const Token &token, const char *what, uint8_t &value) {
    const int shown = static_cast<int>(token.size < 32 ? token.size : 32);
    for (size_t index = 0; index < token.size; ++index) {
        if (HexDigit(token.begin[index]) < 0) {
            return Fail("%s '%.*s' is not a hexadecimal byte", what, shown, token.begin);
        }
    }
    if (token.size != 2) {
        return Fail("%s '%.*s' has the wrong format (two hexadecimal digits, 00 to FF)", what,
                    shown, token.begin);
    }
    value = static_cast<uint8_t>(HexDigit(token.begin[0]) * 16 + HexDigit(token.begin[1]));
    return true;
}

bool CRecordingParser::ParseResult(const Token &token, HRESULT &value) {
    if (IsWord(token, "ok")) {
        value = S_OK;
        return true;
    }
    if (token.size < 3 || token.size > 10 || token.begin[0] != '0' || token.begin[1] != 'x') {
        return Fail("a result is 'ok' or 0x followed by up to eight hexadecimal digits");
    }
    uint32_t parsed = 0;
    for (size_t index = 2; index < token.size; ++index) {
        const int digit = HexDigit(token.begin[index]);
        if (digit < 0) {
            return Fail("a result is 'ok' or 0x followed by up to eight hexadecimal digits");
        }
        parsed = parsed * 16 + static_cast<uint32_t>(digit);
    }
    std::memcpy(&value, &parsed, sizeof value);
    return true;
}

} // namespace

bool ParseRecording(const char *text, size_t size, Recording &recording,
                    FiScriptedReplayError &error) noexcept {
    recording = Recording{};
    error.line = 0;
    error.message[0] = '\0';
    if (text == nullptr && size != 0) {
        std::snprintf(error.message, sizeof error.message, "no text given");
        return false;
    }
    try {
        CRecordingParser parser(text, size, recording, error);
        if (parser.Run()) {
            return true;
        }
    } catch (const std::bad_alloc &) {
        std::snprintf(error.message, sizeof error.message, "out of memory");
    }
    recording = Recording{};
    return false;
}

} // namespace frameinput::platform::scripted
