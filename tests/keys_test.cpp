// The key and button names of keys.h, looked up both ways, the keys' labels and the results'
// names.
#include <frameinput/keys.h>

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

// Every code that has a name comes back from its name, and every name is DirectInput's set: 144
// codes of the 256 carry one.
TEST(KeyNamesTest, EveryNamedCodeComesBackFromItsName) {
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const char *name = InputKeyName(static_cast<uint8_t>(code));
        if (name == nullptr) {
            continue;
        }
        ++named;
        EXPECT_EQ(InputKeyFromName(name), code) << name;
    }
    EXPECT_EQ(named, 144);
    EXPECT_EQ(InputKeyName(0), nullptr) << "0 is no key";
}

struct NamedKey {
    const char *label;
    int code;
    const char *name;
};
void PrintTo(const NamedKey &key, std::ostream *out) { *out << key.label; }

class KeyConstantTest : public ::testing::TestWithParam<NamedKey> {};

// The constants a host writes and the names it reads agree, for the main keys and for the second
// names DirectInput gives some of them (a second name resolves, but a code prints its first).
TEST_P(KeyConstantTest, ConstantAndNameAgree) {
    EXPECT_EQ(InputKeyFromName(GetParam().name), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyConstantTest,
    ::testing::Values(NamedKey{"Escape", INPUT_KEY_ESCAPE, "ESCAPE"},
                      NamedKey{"A", INPUT_KEY_A, "A"}, NamedKey{"Digit0", INPUT_KEY_0, "0"},
                      NamedKey{"LeftShift", INPUT_KEY_LSHIFT, "LSHIFT"},
                      NamedKey{"KeypadEnter", INPUT_KEY_NUMPADENTER, "NUMPADENTER"},
                      NamedKey{"RightControl", INPUT_KEY_RCONTROL, "RCONTROL"},
                      NamedKey{"Pause", INPUT_KEY_PAUSE, "PAUSE"},
                      NamedKey{"MediaSelect", INPUT_KEY_MEDIASELECT, "MEDIASELECT"},
                      NamedKey{"LeftAlt", INPUT_KEY_LALT, "LALT"},
                      NamedKey{"PageDown", INPUT_KEY_PGDN, "PGDN"},
                      NamedKey{"Circumflex", INPUT_KEY_CIRCUMFLEX, "CIRCUMFLEX"}),
    [](const ::testing::TestParamInfo<NamedKey> &info) { return info.param.label; });

TEST(KeyNamesTest, ASecondNamePrintsAsTheFirst) {
    EXPECT_STREQ(InputKeyName(INPUT_KEY_LALT), "LMENU");
    EXPECT_STREQ(InputKeyName(INPUT_KEY_BACKSPACE), "BACK");
}

// DirectInput's dinput.h gives these keys a second name by a #define of the first; each resolves
// to its key, and the key still prints its first name.
struct SecondName {
    const char *second;
    const char *first;
};
void PrintTo(const SecondName &name, std::ostream *out) { *out << name.second; }

class SecondNameTest : public ::testing::TestWithParam<SecondName> {};

TEST_P(SecondNameTest, ResolvesToTheKeyOfTheFirstName) {
    const uint8_t code = InputKeyFromName(GetParam().second);
    ASSERT_NE(code, 0) << GetParam().second;
    EXPECT_EQ(code, InputKeyFromName(GetParam().first));
    EXPECT_STREQ(InputKeyName(code), GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(
    DirectInput, SecondNameTest,
    ::testing::Values(SecondName{"BACKSPACE", "BACK"}, SecondName{"NUMPADSTAR", "MULTIPLY"},
                      SecondName{"LALT", "LMENU"}, SecondName{"CAPSLOCK", "CAPITAL"},
                      SecondName{"NUMPADMINUS", "SUBTRACT"}, SecondName{"NUMPADPLUS", "ADD"},
                      SecondName{"NUMPADPERIOD", "DECIMAL"}, SecondName{"NUMPADSLASH", "DIVIDE"},
                      SecondName{"RALT", "RMENU"}, SecondName{"UPARROW", "UP"},
                      SecondName{"PGUP", "PRIOR"}, SecondName{"LEFTARROW", "LEFT"},
                      SecondName{"RIGHTARROW", "RIGHT"}, SecondName{"DOWNARROW", "DOWN"},
                      SecondName{"PGDN", "NEXT"}, SecondName{"CIRCUMFLEX", "PREVTRACK"}),
    [](const ::testing::TestParamInfo<SecondName> &info) { return info.param.second; });

std::string Lowered(const char *name) {
    std::string lowered = name;
    for (char &c : lowered) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered;
}

// A binding file written by hand may spell a key in any case: every name and second name, in
// lower case and mixed, gives the same key.
TEST(KeyNamesTest, CaseIsIgnored) {
    for (int code = 1; code < 256; ++code) {
        if (const char *name = InputKeyName(static_cast<uint8_t>(code))) {
            EXPECT_EQ(InputKeyFromName(Lowered(name).c_str()), code) << name;
        }
    }
    EXPECT_EQ(InputKeyFromName("lalt"), INPUT_KEY_LMENU);
    EXPECT_EQ(InputKeyFromName("PgDn"), INPUT_KEY_NEXT);
    EXPECT_EQ(InputKeyFromName("numpadEnter"), INPUT_KEY_NUMPADENTER);
}

TEST(KeyNamesTest, WhatIsNoNameGivesNoKey) {
    for (const char *name :
         {"", "LSHIFT ", " lshift", "DIK_A", "KEY", "BUTTON4", "LSHIFTX", "LSHIF"}) {
        EXPECT_EQ(InputKeyFromName(name), 0) << '"' << name << '"';
    }
    EXPECT_EQ(InputKeyFromName(nullptr), 0);
}

// A key-binding screen shows a label for every key that has a name, and for no other code; the
// labels tell the keys apart.
TEST(KeyLabelsTest, EveryNamedKeyHasOneLabelOfItsOwn) {
    std::set<std::string> labels;
    for (int code = 0; code < 256; ++code) {
        const uint8_t key = static_cast<uint8_t>(code);
        const char *label = InputKeyLabel(key);
        EXPECT_EQ(label != nullptr, InputKeyName(key) != nullptr) << "code " << code;
        if (label != nullptr) {
            EXPECT_NE(*label, '\0') << "code " << code;
            EXPECT_TRUE(labels.insert(label).second) << "two keys labelled " << label;
        }
    }
    EXPECT_EQ(labels.size(), 144u);
}

struct KeyLabel {
    int code;
    const char *label;
};
void PrintTo(const KeyLabel &key, std::ostream *out) { *out << key.label; }

class KeyLabelTest : public ::testing::TestWithParam<KeyLabel> {};

TEST_P(KeyLabelTest, ShowsWhatAUsKeyboardSays) {
    EXPECT_STREQ(InputKeyLabel(static_cast<uint8_t>(GetParam().code)), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    UsLayout, KeyLabelTest,
    ::testing::Values(KeyLabel{INPUT_KEY_A, "A"}, KeyLabel{INPUT_KEY_1, "1"},
                      KeyLabel{INPUT_KEY_F1, "F1"}, KeyLabel{INPUT_KEY_LSHIFT, "Left Shift"},
                      KeyLabel{INPUT_KEY_LALT, "Left Alt"}, KeyLabel{INPUT_KEY_RALT, "Right Alt"},
                      KeyLabel{INPUT_KEY_PGUP, "Page Up"}, KeyLabel{INPUT_KEY_RETURN, "Enter"},
                      KeyLabel{INPUT_KEY_NUMPADENTER, "Num Enter"},
                      KeyLabel{INPUT_KEY_NUMPAD7, "Num 7"}, KeyLabel{INPUT_KEY_MINUS, "-"},
                      KeyLabel{INPUT_KEY_SUBTRACT, "Num -"}, KeyLabel{INPUT_KEY_BACKSLASH, "\\"},
                      KeyLabel{INPUT_KEY_SYSRQ, "Print Screen"}),
    [](const ::testing::TestParamInfo<KeyLabel> &info) {
        std::string name;
        for (const char *c = InputKeyName(static_cast<uint8_t>(info.param.code)); *c; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

struct ResultName {
    HRESULT result;
    const char *name;
};
void PrintTo(const ResultName &result, std::ostream *out) { *out << result.name; }

class ResultNameTest : public ::testing::TestWithParam<ResultName> {};

// Every result frameinput.h names, by the name it gives it.
TEST_P(ResultNameTest, NamesTheResultAsTheHeaderDoes) {
    EXPECT_STREQ(InputResultName(GetParam().result), GetParam().name);
}

#define FRAMEINPUT_RESULT_CASE(result)                                                             \
    ResultName { result, #result }
INSTANTIATE_TEST_SUITE_P(
    Header, ResultNameTest,
    ::testing::Values(FRAMEINPUT_RESULT_CASE(S_OK), FRAMEINPUT_RESULT_CASE(E_NOINTERFACE),
                      FRAMEINPUT_RESULT_CASE(E_OUTOFMEMORY),
                      FRAMEINPUT_RESULT_CASE(INPUT_E_INVALIDARG),
                      FRAMEINPUT_RESULT_CASE(INPUT_E_NOTSUPPORTED),
                      FRAMEINPUT_RESULT_CASE(INPUT_E_NODEVICE),
                      FRAMEINPUT_RESULT_CASE(INPUT_S_FALSE), FRAMEINPUT_RESULT_CASE(INPUT_E_HANDLE),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_OTHERAPPHASPRIO),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_NOTACQUIRED),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_NOTINITIALIZED),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_INPUTLOST),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_INVALIDPARAM),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_ACQUIRED),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_UNSUPPORTED),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_NOAGGREGATION),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_OLDDIRECTINPUTVERSION),
                      FRAMEINPUT_RESULT_CASE(INPUT_DIERR_BETADIRECTINPUTVERSION)),
    [](const ::testing::TestParamInfo<ResultName> &info) { return info.param.name; });
#undef FRAMEINPUT_RESULT_CASE

TEST(ResultNamesTest, UnknownCodesHaveNoName) {
    const HRESULT unknown[] = {2, -1, static_cast<HRESULT>(0x80004005),
                               static_cast<HRESULT>(0x89400003), static_cast<HRESULT>(0x8007001F)};
    for (HRESULT result : unknown) {
        EXPECT_EQ(InputResultName(result), nullptr) << std::hex << result;
    }
}

TEST(ButtonNamesTest, EveryButtonComesBackFromItsName) {
    for (int button = 0; button < 8; ++button) {
        ASSERT_NE(InputMouseButtonName(button), nullptr) << button;
        EXPECT_EQ(InputMouseButtonFromName(InputMouseButtonName(button)), button);
    }
    EXPECT_STREQ(InputMouseButtonName(INPUT_MOUSE_BUTTON_LEFT), "LEFT");
    EXPECT_STREQ(InputMouseButtonName(INPUT_MOUSE_BUTTON_RIGHT), "RIGHT");
    EXPECT_STREQ(InputMouseButtonName(INPUT_MOUSE_BUTTON_MIDDLE), "MIDDLE");
    EXPECT_STREQ(InputMouseButtonName(INPUT_MOUSE_BUTTON_BACK), "BACK");
    EXPECT_EQ(InputMouseButtonName(-1), nullptr);
    EXPECT_EQ(InputMouseButtonName(8), nullptr);
    EXPECT_EQ(InputMouseButtonFromName("left"), -1);
    EXPECT_EQ(InputMouseButtonFromName(nullptr), -1);
}

} // namespace
