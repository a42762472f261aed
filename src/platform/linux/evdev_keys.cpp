#include "platform/linux/evdev_keys.h"

#include <linux/input-event-codes.h>

#include <frameinput/keys.h>

namespace frameinput::platform::linux_keys {

namespace {

struct KeyPair {
    uint16_t evdev;
    uint8_t keyCode;
};

// Below KEY_KPDOT the evdev codes are the keyboard's set 1 scan codes, which DirectInput's codes
// are too; the pairs cover the rest. Keys that set 1 sends with an E0 prefix have 0x80 added.
constexpr KeyPair kPairs[] = {
    {KEY_102ND, INPUT_KEY_OEM_102},
    {KEY_F11, INPUT_KEY_F11},
    {KEY_F12, INPUT_KEY_F12},
    {KEY_RO, INPUT_KEY_ABNT_C1},
    {KEY_KATAKANAHIRAGANA, INPUT_KEY_KANA},
    {KEY_HENKAN, INPUT_KEY_CONVERT},
    {KEY_MUHENKAN, INPUT_KEY_NOCONVERT},
    {KEY_KPJPCOMMA, INPUT_KEY_NUMPADCOMMA},
    {KEY_KPENTER, INPUT_KEY_NUMPADENTER},
    {KEY_RIGHTCTRL, INPUT_KEY_RCONTROL},
    {KEY_KPSLASH, INPUT_KEY_DIVIDE},
    {KEY_SYSRQ, INPUT_KEY_SYSRQ},
    {KEY_RIGHTALT, INPUT_KEY_RMENU},
    {KEY_HOME, INPUT_KEY_HOME},
    {KEY_UP, INPUT_KEY_UP},
    {KEY_PAGEUP, INPUT_KEY_PRIOR},
    {KEY_LEFT, INPUT_KEY_LEFT},
    {KEY_RIGHT, INPUT_KEY_RIGHT},
    {KEY_END, INPUT_KEY_END},
    {KEY_DOWN, INPUT_KEY_DOWN},
    {KEY_PAGEDOWN, INPUT_KEY_NEXT},
    {KEY_INSERT, INPUT_KEY_INSERT},
    {KEY_DELETE, INPUT_KEY_DELETE},
    {KEY_MUTE, INPUT_KEY_MUTE},
    {KEY_VOLUMEDOWN, INPUT_KEY_VOLUMEDOWN},
    {KEY_VOLUMEUP, INPUT_KEY_VOLUMEUP},
    {KEY_POWER, INPUT_KEY_POWER},
    {KEY_KPEQUAL, INPUT_KEY_NUMPADEQUALS},
    {KEY_PAUSE, INPUT_KEY_PAUSE},
    {KEY_KPCOMMA, INPUT_KEY_NUMPADCOMMA},
    {KEY_YEN, INPUT_KEY_YEN},
    {KEY_LEFTMETA, INPUT_KEY_LWIN},
    {KEY_RIGHTMETA, INPUT_KEY_RWIN},
    {KEY_COMPOSE, INPUT_KEY_APPS},
    {KEY_STOP, INPUT_KEY_WEBSTOP},
    {KEY_CALC, INPUT_KEY_CALCULATOR},
    {KEY_SLEEP, INPUT_KEY_SLEEP},
    {KEY_WAKEUP, INPUT_KEY_WAKE},
    {KEY_MAIL, INPUT_KEY_MAIL},
    {KEY_BOOKMARKS, INPUT_KEY_WEBFAVORITES},
    {KEY_COMPUTER, INPUT_KEY_MYCOMPUTER},
    {KEY_BACK, INPUT_KEY_WEBBACK},
    {KEY_FORWARD, INPUT_KEY_WEBFORWARD},
    {KEY_NEXTSONG, INPUT_KEY_NEXTTRACK},
    {KEY_PLAYPAUSE, INPUT_KEY_PLAYPAUSE},
    {KEY_PREVIOUSSONG, INPUT_KEY_PREVTRACK},
    {KEY_STOPCD, INPUT_KEY_MEDIASTOP},
    {KEY_HOMEPAGE, INPUT_KEY_WEBHOME},
    {KEY_REFRESH, INPUT_KEY_WEBREFRESH},
    {KEY_F13, INPUT_KEY_F13},
    {KEY_F14, INPUT_KEY_F14},
    {KEY_F15, INPUT_KEY_F15},
    {KEY_SEARCH, INPUT_KEY_WEBSEARCH},
    {KEY_MEDIA, INPUT_KEY_MEDIASELECT},
};

constexpr uint32_t kTableSize = 256;

struct KeyTable {
    uint8_t codes[kTableSize];
};

constexpr KeyTable BuildTable() {
    KeyTable table{};
    for (uint32_t code = KEY_ESC; code <= KEY_KPDOT; ++code) {
        table.codes[code] = static_cast<uint8_t>(code);
    }
    for (const KeyPair &pair : kPairs) {
        table.codes[pair.evdev] = pair.keyCode;
    }
    return table;
}

constexpr KeyTable kTable = BuildTable();

static_assert(kTable.codes[KEY_A] == INPUT_KEY_A && kTable.codes[KEY_KPDOT] == INPUT_KEY_DECIMAL,
              "evdev codes below KEY_KPDOT are DirectInput's");

} // namespace

uint8_t EvdevToKeyCode(uint32_t evdevCode) {
    return evdevCode < kTableSize ? kTable.codes[evdevCode] : 0;
}

} // namespace frameinput::platform::linux_keys
