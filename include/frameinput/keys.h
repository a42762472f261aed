/*
 * frameinput key codes: a name for every key code of the keyboard's 256 state bytes, and for the
 * mouse's buttons; the label a key-binding screen shows for each key; the name of every result.
 *
 * The codes are DirectInput's keyboard codes (set 1 scan codes, 0x80 added for the keys that send
 * an E0 prefix), named INPUT_KEY_ and DirectInput's own name for the key, so that a host moving
 * from DirectInput replaces DIK_ with INPUT_KEY_ and nothing else. None of the names clashes with
 * the Windows SDK's, so this header may be included beside dinput.h.
 *
 *     uint8_t keys[256];
 *     keyboard->Update(keys);
 *     if (keys[INPUT_KEY_ESCAPE] & 0x80) { ... }
 *
 * The lookups at the end, and InputResultName for the results of frameinput.h, are defined
 * here, static inline, and add no symbol to the library. This header serves C99 and C++ alike
 * and needs only frameinput.h and the C library's headers.
 */
#ifndef FRAMEINPUT_KEYS_H
#define FRAMEINPUT_KEYS_H

#include <frameinput/frameinput.h>

#include <stdint.h>
#include <string.h>

/* clang-format off */
#define INPUT_KEY_ESCAPE           0x01
#define INPUT_KEY_1                0x02
#define INPUT_KEY_2                0x03
#define INPUT_KEY_3                0x04
#define INPUT_KEY_4                0x05
#define INPUT_KEY_5                0x06
#define INPUT_KEY_6                0x07
#define INPUT_KEY_7                0x08
#define INPUT_KEY_8                0x09
#define INPUT_KEY_9                0x0A
#define INPUT_KEY_0                0x0B
#define INPUT_KEY_MINUS            0x0C
#define INPUT_KEY_EQUALS           0x0D
#define INPUT_KEY_BACK             0x0E
#define INPUT_KEY_TAB              0x0F
#define INPUT_KEY_Q                0x10
#define INPUT_KEY_W                0x11
#define INPUT_KEY_E                0x12
#define INPUT_KEY_R                0x13
#define INPUT_KEY_T                0x14
#define INPUT_KEY_Y                0x15
#define INPUT_KEY_U                0x16
#define INPUT_KEY_I                0x17
#define INPUT_KEY_O                0x18
#define INPUT_KEY_P                0x19
#define INPUT_KEY_LBRACKET         0x1A
#define INPUT_KEY_RBRACKET         0x1B
#define INPUT_KEY_RETURN           0x1C
#define INPUT_KEY_LCONTROL         0x1D
#define INPUT_KEY_A                0x1E
#define INPUT_KEY_S                0x1F
#define INPUT_KEY_D                0x20
#define INPUT_KEY_F                0x21
#define INPUT_KEY_G                0x22
#define INPUT_KEY_H                0x23
#define INPUT_KEY_J                0x24
#define INPUT_KEY_K                0x25
#define INPUT_KEY_L                0x26
#define INPUT_KEY_SEMICOLON        0x27
#define INPUT_KEY_APOSTROPHE       0x28
#define INPUT_KEY_GRAVE            0x29
#define INPUT_KEY_LSHIFT           0x2A
#define INPUT_KEY_BACKSLASH        0x2B
#define INPUT_KEY_Z                0x2C
#define INPUT_KEY_X                0x2D
#define INPUT_KEY_C                0x2E
#define INPUT_KEY_V                0x2F
#define INPUT_KEY_B                0x30
#define INPUT_KEY_N                0x31
#define INPUT_KEY_M                0x32
#define INPUT_KEY_COMMA            0x33
#define INPUT_KEY_PERIOD           0x34
#define INPUT_KEY_SLASH            0x35
#define INPUT_KEY_RSHIFT           0x36
#define INPUT_KEY_MULTIPLY         0x37
#define INPUT_KEY_LMENU            0x38
#define INPUT_KEY_SPACE            0x39
#define INPUT_KEY_CAPITAL          0x3A
#define INPUT_KEY_F1               0x3B
#define INPUT_KEY_F2               0x3C
#define INPUT_KEY_F3               0x3D
#define INPUT_KEY_F4               0x3E
#define INPUT_KEY_F5               0x3F
#define INPUT_KEY_F6               0x40
#define INPUT_KEY_F7               0x41
#define INPUT_KEY_F8               0x42
#define INPUT_KEY_F9               0x43
#define INPUT_KEY_F10              0x44
#define INPUT_KEY_NUMLOCK          0x45
#define INPUT_KEY_SCROLL           0x46
#define INPUT_KEY_NUMPAD7          0x47
#define INPUT_KEY_NUMPAD8          0x48
#define INPUT_KEY_NUMPAD9          0x49
#define INPUT_KEY_SUBTRACT         0x4A
#define INPUT_KEY_NUMPAD4          0x4B
#define INPUT_KEY_NUMPAD5          0x4C
#define INPUT_KEY_NUMPAD6          0x4D
#define INPUT_KEY_ADD              0x4E
#define INPUT_KEY_NUMPAD1          0x4F
#define INPUT_KEY_NUMPAD2          0x50
#define INPUT_KEY_NUMPAD3          0x51
#define INPUT_KEY_NUMPAD0          0x52
#define INPUT_KEY_DECIMAL          0x53
#define INPUT_KEY_OEM_102          0x56
#define INPUT_KEY_F11              0x57
#define INPUT_KEY_F12              0x58
#define INPUT_KEY_F13              0x64
#define INPUT_KEY_F14              0x65
#define INPUT_KEY_F15              0x66
#define INPUT_KEY_KANA             0x70
#define INPUT_KEY_ABNT_C1          0x73
#define INPUT_KEY_CONVERT          0x79
#define INPUT_KEY_NOCONVERT        0x7B
#define INPUT_KEY_YEN              0x7D
#define INPUT_KEY_ABNT_C2          0x7E
#define INPUT_KEY_NUMPADEQUALS     0x8D
#define INPUT_KEY_PREVTRACK        0x90
#define INPUT_KEY_AT               0x91
#define INPUT_KEY_COLON            0x92
#define INPUT_KEY_UNDERLINE        0x93
#define INPUT_KEY_KANJI            0x94
#define INPUT_KEY_STOP             0x95
#define INPUT_KEY_AX               0x96
#define INPUT_KEY_UNLABELED        0x97
#define INPUT_KEY_NEXTTRACK        0x99
#define INPUT_KEY_NUMPADENTER      0x9C
#define INPUT_KEY_RCONTROL         0x9D
#define INPUT_KEY_MUTE             0xA0
#define INPUT_KEY_CALCULATOR       0xA1
#define INPUT_KEY_PLAYPAUSE        0xA2
#define INPUT_KEY_MEDIASTOP        0xA4
#define INPUT_KEY_VOLUMEDOWN       0xAE
#define INPUT_KEY_VOLUMEUP         0xB0
#define INPUT_KEY_WEBHOME          0xB2
#define INPUT_KEY_NUMPADCOMMA      0xB3
#define INPUT_KEY_DIVIDE           0xB5
#define INPUT_KEY_SYSRQ            0xB7
#define INPUT_KEY_RMENU            0xB8
#define INPUT_KEY_PAUSE            0xC5
#define INPUT_KEY_HOME             0xC7
#define INPUT_KEY_UP               0xC8
#define INPUT_KEY_PRIOR            0xC9
#define INPUT_KEY_LEFT             0xCB
#define INPUT_KEY_RIGHT            0xCD
#define INPUT_KEY_END              0xCF
#define INPUT_KEY_DOWN             0xD0
#define INPUT_KEY_NEXT             0xD1
#define INPUT_KEY_INSERT           0xD2
#define INPUT_KEY_DELETE           0xD3
#define INPUT_KEY_LWIN             0xDB
#define INPUT_KEY_RWIN             0xDC
#define INPUT_KEY_APPS             0xDD
#define INPUT_KEY_POWER            0xDE
#define INPUT_KEY_SLEEP            0xDF
#define INPUT_KEY_WAKE             0xE3
#define INPUT_KEY_WEBSEARCH        0xE5
#define INPUT_KEY_WEBFAVORITES     0xE6
#define INPUT_KEY_WEBREFRESH       0xE7
#define INPUT_KEY_WEBSTOP          0xE8
#define INPUT_KEY_WEBFORWARD       0xE9
#define INPUT_KEY_WEBBACK          0xEA
#define INPUT_KEY_MYCOMPUTER       0xEB
#define INPUT_KEY_MAIL             0xEC
#define INPUT_KEY_MEDIASELECT      0xED

/* The other names DirectInput gives the same keys. */
#define INPUT_KEY_CIRCUMFLEX       INPUT_KEY_PREVTRACK
#define INPUT_KEY_BACKSPACE        INPUT_KEY_BACK
#define INPUT_KEY_NUMPADSTAR       INPUT_KEY_MULTIPLY
#define INPUT_KEY_LALT             INPUT_KEY_LMENU
#define INPUT_KEY_CAPSLOCK         INPUT_KEY_CAPITAL
#define INPUT_KEY_NUMPADMINUS      INPUT_KEY_SUBTRACT
#define INPUT_KEY_NUMPADPLUS       INPUT_KEY_ADD
#define INPUT_KEY_NUMPADPERIOD     INPUT_KEY_DECIMAL
#define INPUT_KEY_NUMPADSLASH      INPUT_KEY_DIVIDE
#define INPUT_KEY_RALT             INPUT_KEY_RMENU
#define INPUT_KEY_UPARROW          INPUT_KEY_UP
#define INPUT_KEY_PGUP             INPUT_KEY_PRIOR
#define INPUT_KEY_LEFTARROW        INPUT_KEY_LEFT
#define INPUT_KEY_RIGHTARROW       INPUT_KEY_RIGHT
#define INPUT_KEY_DOWNARROW        INPUT_KEY_DOWN
#define INPUT_KEY_PGDN             INPUT_KEY_NEXT
/* clang-format on */

/* The mouse's button indexes in the eight button bytes and flags; 4 to 7 have no name of their
   own and stay up on every platform today. */
#define INPUT_MOUSE_BUTTON_LEFT 0
#define INPUT_MOUSE_BUTTON_RIGHT 1
#define INPUT_MOUSE_BUTTON_MIDDLE 2
#define INPUT_MOUSE_BUTTON_BACK 3

#ifdef __cplusplus
extern "C" {
#endif

/* The short name of a key code, DirectInput's name without its prefix ("LSHIFT" for 0x2A,
   INPUT_KEY_LSHIFT), or null for a code that names no key. A code with two names gives the one
   defined first above. */
static inline const char *InputKeyName(uint8_t code) {
    switch (code) {
    case INPUT_KEY_ESCAPE:
        return "ESCAPE";
    case INPUT_KEY_1:
        return "1";
    case INPUT_KEY_2:
        return "2";
    case INPUT_KEY_3:
        return "3";
    case INPUT_KEY_4:
        return "4";
    case INPUT_KEY_5:
        return "5";
    case INPUT_KEY_6:
        return "6";
    case INPUT_KEY_7:
        return "7";
    case INPUT_KEY_8:
        return "8";
    case INPUT_KEY_9:
        return "9";
    case INPUT_KEY_0:
        return "0";
    case INPUT_KEY_MINUS:
        return "MINUS";
    case INPUT_KEY_EQUALS:
        return "EQUALS";
    case INPUT_KEY_BACK:
        return "BACK";
    case INPUT_KEY_TAB:
        return "TAB";
    case INPUT_KEY_Q:
        return "Q";
    case INPUT_KEY_W:
        return "W";
    case INPUT_KEY_E:
        return "E";
    case INPUT_KEY_R:
        return "R";
    case INPUT_KEY_T:
        return "T";
    case INPUT_KEY_Y:
        return "Y";
    case INPUT_KEY_U:
        return "U";
    case INPUT_KEY_I:
        return "I";
    case INPUT_KEY_O:
        return "O";
    case INPUT_KEY_P:
        return "P";
    case INPUT_KEY_LBRACKET:
        return "LBRACKET";
    case INPUT_KEY_RBRACKET:
        return "RBRACKET";
    case INPUT_KEY_RETURN:
        return "RETURN";
    case INPUT_KEY_LCONTROL:
        return "LCONTROL";
    case INPUT_KEY_A:
        return "A";
    case INPUT_KEY_S:
        return "S";
    case INPUT_KEY_D:
        return "D";
    case INPUT_KEY_F:
        return "F";
    case INPUT_KEY_G:
        return "G";
    case INPUT_KEY_H:
        return "H";
    case INPUT_KEY_J:
        return "J";
    case INPUT_KEY_K:
        return "K";
    case INPUT_KEY_L:
        return "L";
    case INPUT_KEY_SEMICOLON:
        return "SEMICOLON";
    case INPUT_KEY_APOSTROPHE:
        return "APOSTROPHE";
    case INPUT_KEY_GRAVE:
        return "GRAVE";
    case INPUT_KEY_LSHIFT:
        return "LSHIFT";
    case INPUT_KEY_BACKSLASH:
        return "BACKSLASH";
    case INPUT_KEY_Z:
        return "Z";
    case INPUT_KEY_X:
        return "X";
    case INPUT_KEY_C:
        return "C";
    case INPUT_KEY_V:
        return "V";
    case INPUT_KEY_B:
        return "B";
    case INPUT_KEY_N:
        return "N";
    case INPUT_KEY_M:
        return "M";
    case INPUT_KEY_COMMA:
        return "COMMA";
    case INPUT_KEY_PERIOD:
        return "PERIOD";
    case INPUT_KEY_SLASH:
        return "SLASH";
    case INPUT_KEY_RSHIFT:
        return "RSHIFT";
    case INPUT_KEY_MULTIPLY:
        return "MULTIPLY";
    case INPUT_KEY_LMENU:
        return "LMENU";
    case INPUT_KEY_SPACE:
        return "SPACE";
    case INPUT_KEY_CAPITAL:
        return "CAPITAL";
    case INPUT_KEY_F1:
        return "F1";
    case INPUT_KEY_F2:
        return "F2";
    case INPUT_KEY_F3:
        return "F3";
    case INPUT_KEY_F4:
        return "F4";
    case INPUT_KEY_F5:
        return "F5";
    case INPUT_KEY_F6:
        return "F6";
    case INPUT_KEY_F7:
        return "F7";
    case INPUT_KEY_F8:
        return "F8";
    case INPUT_KEY_F9:
        return "F9";
    case INPUT_KEY_F10:
        return "F10";
    case INPUT_KEY_NUMLOCK:
        return "NUMLOCK";
    case INPUT_KEY_SCROLL:
        return "SCROLL";
    case INPUT_KEY_NUMPAD7:
        return "NUMPAD7";
    case INPUT_KEY_NUMPAD8:
        return "NUMPAD8";
    case INPUT_KEY_NUMPAD9:
        return "NUMPAD9";
    case INPUT_KEY_SUBTRACT:
        return "SUBTRACT";
    case INPUT_KEY_NUMPAD4:
        return "NUMPAD4";
    case INPUT_KEY_NUMPAD5:
        return "NUMPAD5";
    case INPUT_KEY_NUMPAD6:
        return "NUMPAD6";
    case INPUT_KEY_ADD:
        return "ADD";
    case INPUT_KEY_NUMPAD1:
        return "NUMPAD1";
    case INPUT_KEY_NUMPAD2:
        return "NUMPAD2";
    case INPUT_KEY_NUMPAD3:
        return "NUMPAD3";
    case INPUT_KEY_NUMPAD0:
        return "NUMPAD0";
    case INPUT_KEY_DECIMAL:
        return "DECIMAL";
    case INPUT_KEY_OEM_102:
        return "OEM_102";
    case INPUT_KEY_F11:
        return "F11";
    case INPUT_KEY_F12:
        return "F12";
    case INPUT_KEY_F13:
        return "F13";
    case INPUT_KEY_F14:
        return "F14";
    case INPUT_KEY_F15:
        return "F15";
    case INPUT_KEY_KANA:
        return "KANA";
    case INPUT_KEY_ABNT_C1:
        return "ABNT_C1";
    case INPUT_KEY_CONVERT:
        return "CONVERT";
    case INPUT_KEY_NOCONVERT:
        return "NOCONVERT";
    case INPUT_KEY_YEN:
        return "YEN";
    case INPUT_KEY_ABNT_C2:
        return "ABNT_C2";
    case INPUT_KEY_NUMPADEQUALS:
        return "NUMPADEQUALS";
    case INPUT_KEY_PREVTRACK:
        return "PREVTRACK";
    case INPUT_KEY_AT:
        return "AT";
    case INPUT_KEY_COLON:
        return "COLON";
    case INPUT_KEY_UNDERLINE:
        return "UNDERLINE";
    case INPUT_KEY_KANJI:
        return "KANJI";
    case INPUT_KEY_STOP:
        return "STOP";
    case INPUT_KEY_AX:
        return "AX";
    case INPUT_KEY_UNLABELED:
        return "UNLABELED";
    case INPUT_KEY_NEXTTRACK:
        return "NEXTTRACK";
    case INPUT_KEY_NUMPADENTER:
        return "NUMPADENTER";
    case INPUT_KEY_RCONTROL:
        return "RCONTROL";
    case INPUT_KEY_MUTE:
        return "MUTE";
    case INPUT_KEY_CALCULATOR:
        return "CALCULATOR";
    case INPUT_KEY_PLAYPAUSE:
        return "PLAYPAUSE";
    case INPUT_KEY_MEDIASTOP:
        return "MEDIASTOP";
    case INPUT_KEY_VOLUMEDOWN:
        return "VOLUMEDOWN";
    case INPUT_KEY_VOLUMEUP:
        return "VOLUMEUP";
    case INPUT_KEY_WEBHOME:
        return "WEBHOME";
    case INPUT_KEY_NUMPADCOMMA:
        return "NUMPADCOMMA";
    case INPUT_KEY_DIVIDE:
        return "DIVIDE";
    case INPUT_KEY_SYSRQ:
        return "SYSRQ";
    case INPUT_KEY_RMENU:
        return "RMENU";
    case INPUT_KEY_PAUSE:
        return "PAUSE";
    case INPUT_KEY_HOME:
        return "HOME";
    case INPUT_KEY_UP:
        return "UP";
    case INPUT_KEY_PRIOR:
        return "PRIOR";
    case INPUT_KEY_LEFT:
        return "LEFT";
    case INPUT_KEY_RIGHT:
        return "RIGHT";
    case INPUT_KEY_END:
        return "END";
    case INPUT_KEY_DOWN:
        return "DOWN";
    case INPUT_KEY_NEXT:
        return "NEXT";
    case INPUT_KEY_INSERT:
        return "INSERT";
    case INPUT_KEY_DELETE:
        return "DELETE";
    case INPUT_KEY_LWIN:
        return "LWIN";
    case INPUT_KEY_RWIN:
        return "RWIN";
    case INPUT_KEY_APPS:
        return "APPS";
    case INPUT_KEY_POWER:
        return "POWER";
    case INPUT_KEY_SLEEP:
        return "SLEEP";
    case INPUT_KEY_WAKE:
        return "WAKE";
    case INPUT_KEY_WEBSEARCH:
        return "WEBSEARCH";
    case INPUT_KEY_WEBFAVORITES:
        return "WEBFAVORITES";
    case INPUT_KEY_WEBREFRESH:
        return "WEBREFRESH";
    case INPUT_KEY_WEBSTOP:
        return "WEBSTOP";
    case INPUT_KEY_WEBFORWARD:
        return "WEBFORWARD";
    case INPUT_KEY_WEBBACK:
        return "WEBBACK";
    case INPUT_KEY_MYCOMPUTER:
        return "MYCOMPUTER";
    case INPUT_KEY_MAIL:
        return "MAIL";
    case INPUT_KEY_MEDIASELECT:
        return "MEDIASELECT";
    default:
        return NULL;
    }
}

/* Whether two names are the same when ASCII letters are compared without case. */
static inline int InputNamesMatch(const char *a, const char *b) {
    for (;; ++a, ++b) {
        const int x = *a >= 'a' && *a <= 'z' ? *a - 'a' + 'A' : *a;
        const int y = *b >= 'a' && *b <= 'z' ? *b - 'a' + 'A' : *b;
        if (x != y) {
            return 0;
        }
        if (x == 0) {
            return 1;
        }
    }
}

/* The key code of a short name, DirectInput's second names included ("LALT" and "LMENU" both
   give 0x38), case ignored ("lalt" too); 0, which is no key, for null or a name that is none. */
static inline uint8_t InputKeyFromName(const char *name) {
    static const struct {
        const char *name;
        uint8_t code;
    } kOtherNames[] = {
        {"CIRCUMFLEX", INPUT_KEY_CIRCUMFLEX},   {"BACKSPACE", INPUT_KEY_BACKSPACE},
        {"NUMPADSTAR", INPUT_KEY_NUMPADSTAR},   {"LALT", INPUT_KEY_LALT},
        {"CAPSLOCK", INPUT_KEY_CAPSLOCK},       {"NUMPADMINUS", INPUT_KEY_NUMPADMINUS},
        {"NUMPADPLUS", INPUT_KEY_NUMPADPLUS},   {"NUMPADPERIOD", INPUT_KEY_NUMPADPERIOD},
        {"NUMPADSLASH", INPUT_KEY_NUMPADSLASH}, {"RALT", INPUT_KEY_RALT},
        {"UPARROW", INPUT_KEY_UPARROW},         {"PGUP", INPUT_KEY_PGUP},
        {"LEFTARROW", INPUT_KEY_LEFTARROW},     {"RIGHTARROW", INPUT_KEY_RIGHTARROW},
        {"DOWNARROW", INPUT_KEY_DOWNARROW},     {"PGDN", INPUT_KEY_PGDN},
    };
    uint8_t code;
    size_t index;
    if (name == NULL) {
        return 0;
    }
    /* Counts up from 1 and stops where the byte wraps back to 0. */
    for (code = 1; code != 0; ++code) {
        const char *known = InputKeyName(code);
        if (known != NULL && InputNamesMatch(known, name)) {
            return code;
        }
    }
    for (index = 0; index < sizeof kOtherNames / sizeof kOtherNames[0]; ++index) {
        if (InputNamesMatch(kOtherNames[index].name, name)) {
            return kOtherNames[index].code;
        }
    }
    return 0;
}

/* What a key-binding screen shows for a key code: the legend of the key on a US keyboard ("A",
   "1", "-"), or its usual English name ("Left Alt", "Page Up", "Num Enter", "F1"); keypad keys
   start with "Num". Null for a code that names no key, as InputKeyName. */
static inline const char *InputKeyLabel(uint8_t code) {
    /* clang-format off */
    static const struct {
        uint8_t code;
        const char *label;
    } kLabels[] = {
        {INPUT_KEY_ESCAPE,        "Escape"},
        {INPUT_KEY_1,             "1"},
        {INPUT_KEY_2,             "2"},
        {INPUT_KEY_3,             "3"},
        {INPUT_KEY_4,             "4"},
        {INPUT_KEY_5,             "5"},
        {INPUT_KEY_6,             "6"},
        {INPUT_KEY_7,             "7"},
        {INPUT_KEY_8,             "8"},
        {INPUT_KEY_9,             "9"},
        {INPUT_KEY_0,             "0"},
        {INPUT_KEY_MINUS,         "-"},
        {INPUT_KEY_EQUALS,        "="},
        {INPUT_KEY_BACK,          "Backspace"},
        {INPUT_KEY_TAB,           "Tab"},
        {INPUT_KEY_Q,             "Q"},
        {INPUT_KEY_W,             "W"},
        {INPUT_KEY_E,             "E"},
        {INPUT_KEY_R,             "R"},
        {INPUT_KEY_T,             "T"},
        {INPUT_KEY_Y,             "Y"},
        {INPUT_KEY_U,             "U"},
        {INPUT_KEY_I,             "I"},
        {INPUT_KEY_O,             "O"},
        {INPUT_KEY_P,             "P"},
        {INPUT_KEY_LBRACKET,      "["},
        {INPUT_KEY_RBRACKET,      "]"},
        {INPUT_KEY_RETURN,        "Enter"},
        {INPUT_KEY_LCONTROL,      "Left Ctrl"},
        {INPUT_KEY_A,             "A"},
        {INPUT_KEY_S,             "S"},
        {INPUT_KEY_D,             "D"},
        {INPUT_KEY_F,             "F"},
        {INPUT_KEY_G,             "G"},
        {INPUT_KEY_H,             "H"},
        {INPUT_KEY_J,             "J"},
        {INPUT_KEY_K,             "K"},
        {INPUT_KEY_L,             "L"},
        {INPUT_KEY_SEMICOLON,     ";"},
        {INPUT_KEY_APOSTROPHE,    "'"},
        {INPUT_KEY_GRAVE,         "`"},
        {INPUT_KEY_LSHIFT,        "Left Shift"},
        {INPUT_KEY_BACKSLASH,     "\\"},
        {INPUT_KEY_Z,             "Z"},
        {INPUT_KEY_X,             "X"},
        {INPUT_KEY_C,             "C"},
        {INPUT_KEY_V,             "V"},
        {INPUT_KEY_B,             "B"},
        {INPUT_KEY_N,             "N"},
        {INPUT_KEY_M,             "M"},
        {INPUT_KEY_COMMA,         ","},
        {INPUT_KEY_PERIOD,        "."},
        {INPUT_KEY_SLASH,         "/"},
        {INPUT_KEY_RSHIFT,        "Right Shift"},
        {INPUT_KEY_MULTIPLY,      "Num *"},
        {INPUT_KEY_LMENU,         "Left Alt"},
        {INPUT_KEY_SPACE,         "Space"},
        {INPUT_KEY_CAPITAL,       "Caps Lock"},
        {INPUT_KEY_F1,            "F1"},
        {INPUT_KEY_F2,            "F2"},
        {INPUT_KEY_F3,            "F3"},
        {INPUT_KEY_F4,            "F4"},
        {INPUT_KEY_F5,            "F5"},
        {INPUT_KEY_F6,            "F6"},
        {INPUT_KEY_F7,            "F7"},
        {INPUT_KEY_F8,            "F8"},
        {INPUT_KEY_F9,            "F9"},
        {INPUT_KEY_F10,           "F10"},
        {INPUT_KEY_NUMLOCK,       "Num Lock"},
        {INPUT_KEY_SCROLL,        "Scroll Lock"},
        {INPUT_KEY_NUMPAD7,       "Num 7"},
        {INPUT_KEY_NUMPAD8,       "Num 8"},
        {INPUT_KEY_NUMPAD9,       "Num 9"},
        {INPUT_KEY_SUBTRACT,      "Num -"},
        {INPUT_KEY_NUMPAD4,       "Num 4"},
        {INPUT_KEY_NUMPAD5,       "Num 5"},
        {INPUT_KEY_NUMPAD6,       "Num 6"},
        {INPUT_KEY_ADD,           "Num +"},
        {INPUT_KEY_NUMPAD1,       "Num 1"},
        {INPUT_KEY_NUMPAD2,       "Num 2"},
        {INPUT_KEY_NUMPAD3,       "Num 3"},
        {INPUT_KEY_NUMPAD0,       "Num 0"},
        {INPUT_KEY_DECIMAL,       "Num ."},
        {INPUT_KEY_OEM_102,       "Non-US \\"},
        {INPUT_KEY_F11,           "F11"},
        {INPUT_KEY_F12,           "F12"},
        {INPUT_KEY_F13,           "F13"},
        {INPUT_KEY_F14,           "F14"},
        {INPUT_KEY_F15,           "F15"},
        {INPUT_KEY_KANA,          "Kana"},
        {INPUT_KEY_ABNT_C1,       "Brazilian /"},
        {INPUT_KEY_CONVERT,       "Convert"},
        {INPUT_KEY_NOCONVERT,     "No Convert"},
        {INPUT_KEY_YEN,           "Yen"},
        {INPUT_KEY_ABNT_C2,       "Brazilian Num ."},
        {INPUT_KEY_NUMPADEQUALS,  "Num ="},
        {INPUT_KEY_PREVTRACK,     "Previous Track"},
        {INPUT_KEY_AT,            "@"},
        {INPUT_KEY_COLON,         ":"},
        {INPUT_KEY_UNDERLINE,     "_"},
        {INPUT_KEY_KANJI,         "Kanji"},
        {INPUT_KEY_STOP,          "Stop"},
        {INPUT_KEY_AX,            "AX"},
        {INPUT_KEY_UNLABELED,     "Unlabeled"},
        {INPUT_KEY_NEXTTRACK,     "Next Track"},
        {INPUT_KEY_NUMPADENTER,   "Num Enter"},
        {INPUT_KEY_RCONTROL,      "Right Ctrl"},
        {INPUT_KEY_MUTE,          "Mute"},
        {INPUT_KEY_CALCULATOR,    "Calculator"},
        {INPUT_KEY_PLAYPAUSE,     "Play/Pause"},
        {INPUT_KEY_MEDIASTOP,     "Media Stop"},
        {INPUT_KEY_VOLUMEDOWN,    "Volume Down"},
        {INPUT_KEY_VOLUMEUP,      "Volume Up"},
        {INPUT_KEY_WEBHOME,       "Web Home"},
        {INPUT_KEY_NUMPADCOMMA,   "Num ,"},
        {INPUT_KEY_DIVIDE,        "Num /"},
        {INPUT_KEY_SYSRQ,         "Print Screen"},
        {INPUT_KEY_RMENU,         "Right Alt"},
        {INPUT_KEY_PAUSE,         "Pause"},
        {INPUT_KEY_HOME,          "Home"},
        {INPUT_KEY_UP,            "Up"},
        {INPUT_KEY_PRIOR,         "Page Up"},
        {INPUT_KEY_LEFT,          "Left"},
        {INPUT_KEY_RIGHT,         "Right"},
        {INPUT_KEY_END,           "End"},
        {INPUT_KEY_DOWN,          "Down"},
        {INPUT_KEY_NEXT,          "Page Down"},
        {INPUT_KEY_INSERT,        "Insert"},
        {INPUT_KEY_DELETE,        "Delete"},
        {INPUT_KEY_LWIN,          "Left Windows"},
        {INPUT_KEY_RWIN,          "Right Windows"},
        {INPUT_KEY_APPS,          "Menu"},
        {INPUT_KEY_POWER,         "Power"},
        {INPUT_KEY_SLEEP,         "Sleep"},
        {INPUT_KEY_WAKE,          "Wake"},
        {INPUT_KEY_WEBSEARCH,     "Web Search"},
        {INPUT_KEY_WEBFAVORITES,  "Web Favorites"},
        {INPUT_KEY_WEBREFRESH,    "Web Refresh"},
        {INPUT_KEY_WEBSTOP,       "Web Stop"},
        {INPUT_KEY_WEBFORWARD,    "Web Forward"},
        {INPUT_KEY_WEBBACK,       "Web Back"},
        {INPUT_KEY_MYCOMPUTER,    "My Computer"},
        {INPUT_KEY_MAIL,          "Mail"},
        {INPUT_KEY_MEDIASELECT,   "Media Select"},
    };
    /* clang-format on */
    size_t index;
    for (index = 0; index < sizeof kLabels / sizeof kLabels[0]; ++index) {
        if (kLabels[index].code == code) {
            return kLabels[index].label;
        }
    }
    return NULL;
}

/* "LEFT", "RIGHT", "MIDDLE" and "BACK" for buttons 0 to 3, "BUTTON4" to "BUTTON7" for the rest
   of the eight, null for any other index. */
static inline const char *InputMouseButtonName(int button) {
    static const char *const kNames[8] = {"LEFT",    "RIGHT",   "MIDDLE",  "BACK",
                                          "BUTTON4", "BUTTON5", "BUTTON6", "BUTTON7"};
    return button >= 0 && button < 8 ? kNames[button] : NULL;
}

/* The button index of a name above, or -1 for null or a name that is none. */
static inline int InputMouseButtonFromName(const char *name) {
    int button;
    for (button = 0; name != NULL && button < 8; ++button) {
        if (strcmp(InputMouseButtonName(button), name) == 0) {
            return button;
        }
    }
    return -1;
}

/* The name frameinput.h gives a result, for a host's messages: "S_OK", "INPUT_S_FALSE",
   "INPUT_DIERR_INPUTLOST", ...; null for a code that frameinput.h does not name. */
static inline const char *InputResultName(HRESULT result) {
    switch (result) {
    case S_OK:
        return "S_OK";
    case E_NOINTERFACE:
        return "E_NOINTERFACE";
    case E_OUTOFMEMORY:
        return "E_OUTOFMEMORY";
    case INPUT_E_INVALIDARG:
        return "INPUT_E_INVALIDARG";
    case INPUT_E_NOTSUPPORTED:
        return "INPUT_E_NOTSUPPORTED";
    case INPUT_E_NODEVICE:
        return "INPUT_E_NODEVICE";
    case INPUT_S_FALSE:
        return "INPUT_S_FALSE";
    case INPUT_E_HANDLE:
        return "INPUT_E_HANDLE";
    case INPUT_DIERR_OTHERAPPHASPRIO:
        return "INPUT_DIERR_OTHERAPPHASPRIO";
    case INPUT_DIERR_NOTACQUIRED:
        return "INPUT_DIERR_NOTACQUIRED";
    case INPUT_DIERR_NOTINITIALIZED:
        return "INPUT_DIERR_NOTINITIALIZED";
    case INPUT_DIERR_INPUTLOST:
        return "INPUT_DIERR_INPUTLOST";
    case INPUT_DIERR_INVALIDPARAM:
        return "INPUT_DIERR_INVALIDPARAM";
    case INPUT_DIERR_ACQUIRED:
        return "INPUT_DIERR_ACQUIRED";
    case INPUT_DIERR_UNSUPPORTED:
        return "INPUT_DIERR_UNSUPPORTED";
    case INPUT_DIERR_NOAGGREGATION:
        return "INPUT_DIERR_NOAGGREGATION";
    case INPUT_DIERR_OLDDIRECTINPUTVERSION:
        return "INPUT_DIERR_OLDDIRECTINPUTVERSION";
    case INPUT_DIERR_BETADIRECTINPUTVERSION:
        return "INPUT_DIERR_BETADIRECTINPUTVERSION";
    default:
        return NULL;
    }
}

#ifdef __cplusplus
}
#endif

#endif /* FRAMEINPUT_KEYS_H */
