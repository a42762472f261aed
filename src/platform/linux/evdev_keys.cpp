#include "platform/linux/evdev_keys.h"

#include <linux/input-event-codes.h>

namespace frameinput::platform::evdev {

namespace {

struct KeyPair {
    uint16_t evdev;
    uint8_t keyCode;
};

// Below KEY_KPDOT the evdev codes are the keyboard's set 1 scan codes, which DirectInput's codes
// are too; the pairs cover the rest. Keys that set 1 sends with an E0 prefix have 0x80 added.
constexpr KeyPair kPairs[] = {
    {KEY_102ND, 0x56},            // DIK_OEM_102
    {KEY_F11, 0x57},              //
    {KEY_F12, 0x58},              //
    {KEY_RO, 0x73},               // DIK_ABNT_C1
    {KEY_KATAKANAHIRAGANA, 0x70}, // DIK_KANA
    {KEY_HENKAN, 0x79},           // DIK_CONVERT
    {KEY_MUHENKAN, 0x7B},         // DIK_NOCONVERT
    {KEY_KPJPCOMMA, 0xB3},        // DIK_NUMPADCOMMA
    {KEY_KPENTER, 0x9C},          // DIK_NUMPADENTER
    {KEY_RIGHTCTRL, 0x9D},        // DIK_RCONTROL
    {KEY_KPSLASH, 0xB5},          // DIK_DIVIDE
    {KEY_SYSRQ, 0xB7},            // DIK_SYSRQ
    {KEY_RIGHTALT, 0xB8},         // DIK_RMENU
    {KEY_HOME, 0xC7},             //
    {KEY_UP, 0xC8},               //
    {KEY_PAGEUP, 0xC9},           // DIK_PRIOR
    {KEY_LEFT, 0xCB},             //
    {KEY_RIGHT, 0xCD},            //
    {KEY_END, 0xCF},              //
    {KEY_DOWN, 0xD0},             //
    {KEY_PAGEDOWN, 0xD1},         // DIK_NEXT
    {KEY_INSERT, 0xD2},           //
    {KEY_DELETE, 0xD3},           //
    {KEY_MUTE, 0xA0},             //
    {KEY_VOLUMEDOWN, 0xAE},       //
    {KEY_VOLUMEUP, 0xB0},         //
    {KEY_POWER, 0xDE},            //
    {KEY_KPEQUAL, 0x8D},          // DIK_NUMPADEQUALS
    {KEY_PAUSE, 0xC5},            //
    {KEY_KPCOMMA, 0xB3},          // DIK_NUMPADCOMMA
    {KEY_YEN, 0x7D},              //
    {KEY_LEFTMETA, 0xDB},         // DIK_LWIN
    {KEY_RIGHTMETA, 0xDC},        // DIK_RWIN
    {KEY_COMPOSE, 0xDD},          // DIK_APPS
    {KEY_STOP, 0xE8},             // DIK_WEBSTOP
    {KEY_CALC, 0xA1},             // DIK_CALCULATOR
    {KEY_SLEEP, 0xDF},            //
    {KEY_WAKEUP, 0xE3},           //
    {KEY_MAIL, 0xEC},             //
    {KEY_BOOKMARKS, 0xE6},        // DIK_WEBFAVORITES
    {KEY_COMPUTER, 0xEB},         // DIK_MYCOMPUTER
    {KEY_BACK, 0xEA},             // DIK_WEBBACK
    {KEY_FORWARD, 0xE9},          // DIK_WEBFORWARD
    {KEY_NEXTSONG, 0x99},         // DIK_NEXTTRACK
    {KEY_PLAYPAUSE, 0xA2},        //
    {KEY_PREVIOUSSONG, 0x90},     // DIK_PREVTRACK
    {KEY_STOPCD, 0xA4},           // DIK_MEDIASTOP
    {KEY_HOMEPAGE, 0xB2},         // DIK_WEBHOME
    {KEY_REFRESH, 0xE7},          // DIK_WEBREFRESH
    {KEY_F13, 0x64},              //
    {KEY_F14, 0x65},              //
    {KEY_F15, 0x66},              //
    {KEY_SEARCH, 0xE5},           // DIK_WEBSEARCH
    {KEY_MEDIA, 0xED},            // DIK_MEDIASELECT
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

static_assert(kTable.codes[KEY_A] == 0x1E && kTable.codes[KEY_KPDOT] == 0x53,
              "evdev codes below KEY_KPDOT are DirectInput's");

} // namespace

uint8_t EvdevToKeyCode(uint32_t evdevCode) {
    return evdevCode < kTableSize ? kTable.codes[evdevCode] : 0;
}

} // namespace frameinput::platform::evdev
